#!/usr/bin/python3
"""Reference timing with pandas: read_csv of each result file, concat, sort_values("dataset").

    /usr/bin/python3 bench/pandas_load.py <folder> [repeats=5]

Files are taken as the folder listing yields them, like the loader does. Prints the best and
the median wall time and CPU time, and the peak resident memory of the process.
"""
import os
import resource
import statistics
import sys
import time

import pandas as pd


def load(folder):
    names = [n for n in os.listdir(folder) if n.endswith("results_batch.csv") and not n.startswith(".")]
    frames = [pd.read_csv(folder + "/" + n) for n in names]
    data = pd.concat(frames)
    return data.sort_values("dataset")


def main():
    folder = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    times = []
    cpu = []
    rows = 0
    for _ in range(repeats):
        start = time.perf_counter()
        start_cpu = time.process_time()
        data = load(folder)
        times.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
        rows = len(data)
        del data
    peak_mib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(f"pandas {pd.__version__}: {rows} rows, best {min(times) * 1000:.0f} ms, "
          f"median {statistics.median(times) * 1000:.0f} ms over {repeats} runs (CPU time: best "
          f"{min(cpu) * 1000:.0f} ms, median {statistics.median(cpu) * 1000:.0f} ms), peak RSS {peak_mib:.1f} MiB")


if __name__ == "__main__":
    main()
