#!/usr/bin/python3
"""The seaborn/matplotlib counterpart of bench_stat_figures: four statistical
figures drawn from the same generated points and saved as PNG at 300 dpi.

  stat_figures.py --out FOLDER [--repeat N]
      draw them; prints one line per figure: "<name> <ms>" (median of N runs,
      figure creation to file written; data generation not counted).
  stat_figures.py --compare BUILD/bench/bench_stat_figures [--repeat N]
      run both, alternating, in one run and print the ratio per figure.

The figures: "hist" (8 stacked panels, two layers each, percent, bin width 10,
density curves, legends), "violin" (6 samples x 2 hue levels = 12 dodged
horizontal violins), "joint" (20,000 points in three hue groups with filled
density marginals), "heatmap" (20,000 points coloured by their 2-D Gaussian
density on viridis, with a brief colour legend).

Needs Debian's /usr/bin/python3 with python3-matplotlib, python3-seaborn and
python3-scipy (bench only: apt-get install python3-seaborn python3-scipy).
"""

import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import seaborn as sns  # noqa: E402
from scipy import stats  # noqa: E402

PALETTE = ["#f6a971", "#a48ad3", "#e995eb", "#bade86", "#2c8aaf", "#624794", "#de757a"]
DPI = 300


def uniform(n, stream):
    """splitmix64 of (index + stream * 2^32), mapped to (0, 1): the same numbers in bench_stat_figures."""
    with np.errstate(over="ignore"):
        z = np.arange(n, dtype=np.uint64) + np.uint64(stream << 32)
        z = z * np.uint64(0x9E3779B97F4A7C15)
        z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
        z = z ^ (z >> np.uint64(31))
    return ((z >> np.uint64(11)).astype(float) + 0.5) * 2.0**-53


def points(n):
    """Diameter-like and circularity-like values, the same formula as bench_stat_figures."""
    u, v = uniform(n, 1), uniform(n, 2)
    r = np.sqrt(-2.0 * np.log(u))
    z1, z2 = r * np.cos(2 * math.pi * v), r * np.sin(2 * math.pi * v)
    diameter = np.exp(4.3 + 0.35 * z1)
    circularity = np.clip(0.75 + 0.08 * z2 + 0.05 * z1, 0.0, 1.0)
    return diameter, circularity


def frame(n, samples, groups):
    d, c = points(n)
    idx = np.arange(n)
    return pd.DataFrame({
        "Diameter (nm)": d,
        "Circularity": c,
        "Sample Name": [f"S{k % samples + 1}" for k in idx],
        "Group": [groups[(k // samples) % len(groups)] for k in idx],
    })


def hist(out):
    df = frame(20000, 8, ["Negative", "Positive"])
    fig, axes = plt.subplots(8, 1, figsize=(8, 2.2 * 8))
    for k, ax in enumerate(axes):
        part = df[df["Sample Name"] == f"S{k + 1}"]
        sns.histplot(data=part, x="Diameter (nm)", hue="Group", hue_order=["Negative", "Positive"],
                     palette=PALETTE[:2], stat="percent", binwidth=10, kde=True, alpha=0.5,
                     common_norm=True, ax=ax)
        ax.set_title(f"S{k + 1}")
        ax.set_xlim(0, 300)
    fig.tight_layout(pad=2.2)
    fig.savefig(out, dpi=DPI)
    plt.close(fig)


def violin(out):
    df = frame(20000, 6, ["Negative", "Positive"])
    fig, ax = plt.subplots(figsize=(8, 12))
    sns.violinplot(data=df, x="Diameter (nm)", y="Sample Name", hue="Group",
                   hue_order=["Negative", "Positive"], palette=PALETTE[:2],
                   order=[f"S{k + 1}" for k in range(6)], orient="h", ax=ax)
    sns.move_legend(ax, "upper left", bbox_to_anchor=(1, 1))
    fig.tight_layout(pad=2.2)
    fig.savefig(out, dpi=DPI)
    plt.close(fig)


def joint(out):
    df = frame(20000, 1, ["A", "B", "C"])
    g = sns.jointplot(data=df, x="Diameter (nm)", y="Circularity", hue="Group",
                      hue_order=["A", "B", "C"], palette=PALETTE[:3], alpha=0.5, height=5)
    g.figure.suptitle("S1")
    g.figure.savefig(out, dpi=DPI)
    plt.close(g.figure)


def heatmap(out):
    d, c = points(20000)
    density = stats.gaussian_kde(np.vstack([d, c]))(np.vstack([d, c]))
    density = density / density.sum()
    fig, ax = plt.subplots(figsize=(5, 5))
    sns.scatterplot(x=d, y=c, hue=density, palette="viridis", alpha=0.5, ax=ax)
    ax.set_xlabel("Diameter (nm)")
    ax.set_ylabel("Circularity")
    ax.set_title("S1")
    fig.tight_layout()
    fig.savefig(out, dpi=DPI)
    plt.close(fig)


FIGURES = {"hist": hist, "violin": violin, "joint": joint, "heatmap": heatmap}


def time_figures(folder, repeat):
    out = {}
    for name, draw in FIGURES.items():
        times = []
        for _ in range(repeat):
            t0 = time.perf_counter()
            draw(os.path.join(folder, f"{name}_seaborn.png"))
            times.append((time.perf_counter() - t0) * 1000)
        out[name] = statistics.median(times)
    return out


def run_vesiq(binary, folder, repeat):
    text = subprocess.run([binary, folder, str(repeat)], check=True, capture_output=True, text=True).stdout
    out = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] in FIGURES:
            out[parts[0]] = float(parts[1])
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out")
    p.add_argument("--compare")
    p.add_argument("--repeat", type=int, default=3)
    a = p.parse_args()
    if a.compare:
        folder = a.out or tempfile.mkdtemp(prefix="stat_figures_")
        ours, theirs = {}, {}
        for _ in range(a.repeat):  # alternate the two, one round each
            for k, v in run_vesiq(a.compare, folder, 1).items():
                ours.setdefault(k, []).append(v)
            for k, v in time_figures(folder, 1).items():
                theirs.setdefault(k, []).append(v)
        print(f"{'figure':8} {'vesiq ms':>10} {'seaborn ms':>11} {'ratio':>7}")
        for name in FIGURES:
            if name not in ours:
                print(f"{name:8} {'-':>10} {statistics.median(theirs[name]):11.0f} {'-':>7}")
                continue
            o, t = statistics.median(ours[name]), statistics.median(theirs[name])
            print(f"{name:8} {o:10.0f} {t:11.0f} {t / o:7.1f}x")
        print(f"figures in {folder}")
        return
    if not a.out:
        p.error("--out FOLDER or --compare BINARY")
    os.makedirs(a.out, exist_ok=True)
    for name, ms in time_figures(a.out, a.repeat).items():
        print(f"{name} {ms:.0f}")


if __name__ == "__main__":
    sys.exit(main())
