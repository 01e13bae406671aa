#!/usr/bin/python3
"""The 2-D density at every point: vesiq's bench_kde2d beside scipy.stats.gaussian_kde.

    /usr/bin/python3 bench/kde2d_vs_scipy.py [--bench PATH] [N ...]      (default N: 20000)

For each N, bench_kde2d generates the points, times its own evaluation and writes the points
with its densities; scipy then builds gaussian_kde on the same points and evaluates it at every
one of them (construction and evaluation timed together, as bench_kde2d does). Printed per N:
both times, the largest relative difference of the densities and the speed ratio.

Needs Debian's python3-scipy (apt-get install python3-scipy); it is a benchmark-only
dependency, not installed by scripts/install-deps. scipy's evaluation is O(N^2) with one
exponential per pair: 200,000 points take it many minutes.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.stats import gaussian_kde


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", default=os.path.join(here, "..", "build", "bench", "bench_kde2d"))
    parser.add_argument("sizes", nargs="*", type=int, default=[20000])
    args = parser.parse_args()
    for n in args.sizes:
        with tempfile.TemporaryDirectory() as tmp:
            points = os.path.join(tmp, "points.csv")
            out = subprocess.run([args.bench, str(n), "--points", points], check=True,
                                 capture_output=True, text=True).stdout.strip().splitlines()
            ours = float(out[-1].split(":")[1].split()[0])
            ours_cpu = float(out[-2].split(":")[1].split()[0])
            data = np.loadtxt(points, delimiter=",")
        xy = data[:, :2].T
        start, cpu_start = time.perf_counter(), time.process_time()
        reference = gaussian_kde(xy)(xy)
        theirs, theirs_cpu = time.perf_counter() - start, time.process_time() - cpu_start
        worst = np.max(np.abs(data[:, 2] - reference) / reference)
        print(out[-2])
        print(out[-1])
        print(f"scipy processor time {n} points: {theirs_cpu:.4f} seconds")
        print(f"scipy {n} points: {theirs:.4f} seconds")
        print(f"largest relative difference: {worst:.3g}")
        print(f"ratio of processor times at {n} points: {theirs_cpu / ours_cpu:.1f}x")
        print(f"ratio at {n} points: {theirs / ours:.1f}x faster than scipy")
    return 0


if __name__ == "__main__":
    sys.exit(main())
