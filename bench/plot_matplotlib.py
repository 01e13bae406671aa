#!/usr/bin/python3
"""The matplotlib counterpart of bench_plot and plot_gallery.

  plot_matplotlib.py [--repeat N] [--out FOLDER]   time the benchmark chart
      (8 x 5 in, 300 dpi, 20 categories, stacked bars with error bars, legend)
      saved as PNG and as SVG; prints one line per format: "<format> <ms>"
      (median of N runs, figure creation to file written).
  plot_matplotlib.py --gallery FOLDER               draw the gallery figures
      of plot_gallery with matplotlib (Agg) for side-by-side comparison.
  plot_matplotlib.py --compare BUILD/bench/bench_plot
      time both in one run and print the speed ratio per file format
      (wall-clock and CPU time; CPU time is the steadier on a busy machine).

Runs with Debian's /usr/bin/python3 and python3-matplotlib.
"""

import argparse
import math
import os
import statistics
import sys
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

PALETTE = ["#f6a971", "#a48ad3", "#e995eb", "#bade86", "#2c8aaf", "#624794", "#de757a"]


def categories(n):
    return [f"Sample {i}" for i in range(1, n + 1)]


def bench_series(n):
    out = [["A + B", "#de757a", [], []], ["B", "#624794", [], []], ["A", "#2c8aaf", [], []]]
    for k in range(3):
        for i in range(n):
            out[k][2].append(20 + 10 * k + 8 * math.sin(0.7 * i + k) + 5 * math.cos(1.9 * i))
            out[k][3].append(2 + 1.5 * abs(math.cos(1.1 * i + 0.5 * k)))
    return out


def contrast():
    return "white" if plt.rcParams["figure.facecolor"] == "black" else "black"


def bench_chart(width, height, dpi, n=20):
    fig = plt.figure(figsize=(width, height), dpi=dpi)
    ax = fig.add_subplot()
    names = categories(n)
    running = [0.0] * n
    for name, color, mean, sd in bench_series(n):
        ax.bar(names, mean, width=0.5, bottom=running, color=color, label=name)
        tops = [r + m for r, m in zip(running, mean)]
        ax.errorbar(names, tops, yerr=sd, fmt="none", ecolor=contrast(), linewidth=1, capsize=5)
        running = tops
    ax.tick_params(axis="x", labelrotation=45)
    ax.set_ylabel("Number of Clusters")
    handles, labels = ax.get_legend_handles_labels()
    ax.legend(handles[::-1], labels[::-1], bbox_to_anchor=(1.1, 1.05))
    fig.tight_layout()
    return fig


def stacked(path):
    n = 5
    fig = plt.figure(figsize=(1.5 * n + 5, 5), dpi=100)
    ax = fig.add_subplot()
    x = list(range(n))
    running = [0.0] * n
    pops = ["CD81", "CD63", "CD81 + CD63"]
    for c in range(3):
        p = 2 - c
        mean = [30 + 12 * p + 9 * math.sin(1.3 * i + p) for i in range(n)]
        sd = [3 + 2 * abs(math.cos(0.9 * i + p)) for i in range(n)]
        ax.bar(categories(n), mean, width=0.5, bottom=running, color=PALETTE[6 - c], label=pops[p])
        tops = [r + m for r, m in zip(running, mean)]
        ax.errorbar(x, tops, yerr=sd, fmt="none", ecolor=contrast(), linewidth=1, capsize=5)
        running = tops
    ax.tick_params(axis="x", labelrotation=45)
    ax.set_ylabel("Number of Clusters")
    handles, labels = ax.get_legend_handles_labels()
    ax.legend(handles[::-1], labels[::-1], bbox_to_anchor=(1.1, 1.05))
    fig.tight_layout()
    fig.savefig(path, bbox_inches="tight")
    plt.close(fig)


def grouped(path):
    n = 4
    names = ["Plasma sample one", "Plasma sample two", "Urine sample three", "Control"]
    channels = ["CD81", "CD63", "CD9"]
    fig = plt.figure(figsize=(1.5 * n + 3, 8), dpi=100)
    ax = fig.add_subplot()
    for k in range(3):
        x = [s + 0.3 * k for s in range(n)]
        mean = [40 + 15 * math.sin(0.8 * s + 1.7 * k) + 10 * k for s in range(n)]
        sd = [4 + 3 * abs(math.sin(1.1 * s + k)) for s in range(n)]
        ax.bar(x, mean, width=0.3, color=PALETTE[k], label=channels[k])
        ax.errorbar(x, mean, yerr=sd, fmt="none", ecolor=contrast(), linewidth=1, capsize=5)
    ax.set_xticks([s + 0.3 for s in range(n)], names, rotation=90)
    ax.set_ylabel("Percentage of Clusters")
    handles, labels = ax.get_legend_handles_labels()
    ax.legend(handles[::-1], labels[::-1], bbox_to_anchor=(1.1, 1.05))
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def beeswarm_offsets(values, radius):
    """The same placement as plot::beeswarm_offsets (values in display units, y up)."""
    order = sorted(range(len(values)), key=lambda i: values[i])
    result = [0.0] * len(values)
    swarm = []
    sep = 2 * radius
    for k in order:
        y = values[k]
        neighbours = []
        for px, py in reversed(swarm):
            if y - py < sep:
                neighbours.append((px, py))
            else:
                break
        candidates = [0.0]
        left_first = True
        for px, py in neighbours:
            dx = math.sqrt(max(sep * sep - (y - py) ** 2, 0)) * 1.05
            candidates += [px - dx, px + dx] if left_first else [px + dx, px - dx]
            left_first = not left_first
        candidates.sort(key=abs)
        chosen = candidates[-1]
        for c in candidates:
            if all((px - c) ** 2 + (py - y) ** 2 >= sep * sep for px, py in neighbours):
                chosen = c
                break
        swarm.append((chosen, y))
        result[k] = chosen
    return result


def swarm(path):
    n = 4
    fig = plt.figure(figsize=(1.5 * n, 5), dpi=100)
    ax = fig.add_subplot()
    xs, ys, colors, means, sds = [], [], [], [], []
    for s in range(n):
        count = 8 + 3 * s
        vals = [round(110 + 35 * s * math.sin(0.3 * s) + 30 * math.sin(2.1 * i + s) + 12 * math.cos(3.7 * i))
                for i in range(count)]
        xs.append([s] * count)
        ys.append(vals)
        colors.append([PALETTE[i % 3] for i in range(count)])
        m = sum(vals) / count
        means.append(m)
        sds.append(math.sqrt(max(0, sum(v * v for v in vals) / count - m * m)))
    flat_y = [v for vals in ys for v in vals]
    coll = ax.scatter([x for xx in xs for x in xx], flat_y, s=25, linewidth=0,
                      c=[c for cc in colors for c in cc], zorder=3)
    for s in range(n):
        ax.plot([s - 0.1, s + 0.1], [means[s]] * 2, color=contrast(), linewidth=2, zorder=10,
                solid_capstyle="projecting")
    from matplotlib.lines import Line2D
    handles = [Line2D([], [], marker="o", linestyle="none", markersize=5, markeredgewidth=0, color=PALETTE[k])
               for k in range(3)]
    ax.legend(handles, ["1", "2", "3"], title="Chip")
    ax.set_xlim(-0.5, n - 0.5)
    ax.set_xticks(range(n), categories(n), rotation=45)
    ax.set_ylabel("EVs/FOV")
    ax.set_ylim(bottom=0)
    ax.errorbar(range(n), means, yerr=sds, fmt="none", ecolor=contrast(), linewidth=1, capsize=5)
    fig.tight_layout()

    # Lay the points out as swarms at the final plot size (as plot_gallery does at draw time).
    fig.canvas.draw()
    offsets = []
    for s in range(n):
        disp = ax.transData.transform([(s, v) for v in ys[s]])
        dx = beeswarm_offsets([p[1] for p in disp], (5 * fig.dpi / 72) / 2)
        data = ax.transData.inverted().transform([(p[0] + d, p[1]) for p, d in zip(disp, dx)])
        offsets += [(min(max(px, s - 0.4), s + 0.4), v) for (px, _), v in zip(data, ys[s])]
    coll.set_offsets(offsets)
    fig.savefig(path)
    plt.close(fig)


def lines(path):
    fig = plt.figure()
    ax = fig.add_subplot()
    t = [i / 6 for i in range(61)]
    ax.plot(t, [math.sin(v) for v in t], label="sin t")
    ax.plot(t, [0.6 * math.cos(i / 4) - 0.2 for i in range(61)], label="0.6 cos(1.5 t) \u2212 0.2")
    px = [0.4 * i for i in range(25)]
    py = [math.sin(0.4 * i) + 0.3 * math.cos(2.3 * i) for i in range(25)]
    ax.scatter(px, py, s=64, c=[PALETTE[i % 7] for i in range(25)], alpha=0.7, label="samples")
    ax.plot([1, 9], [-1, -1], color="grey", linewidth=3, zorder=0.5)
    ax.set_xlabel("Time (s)")
    ax.set_ylabel("Signal")
    ax.set_title("Lines, segments and points")
    ax.legend()
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def ticks(path):
    fig = plt.figure(figsize=(6.4, 4.8), dpi=100)
    ax = fig.add_subplot()
    x = [-2 + 0.1 * i for i in range(41)]
    ax.plot(x, [1.2e6 * math.exp(-0.5 * v * v) + 2e5 for v in x], color="#2c8aaf")
    ax.bar([-1, 0, 1], [4e5, 9e5, 6e5], width=0.4, color="#f6a971", alpha=0.8)
    ax.set_xlabel("Offset")
    ax.set_ylabel("Count")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def gallery(folder):
    os.makedirs(folder, exist_ok=True)
    for dark in (False, True):
        style = "dark_background" if dark else "default"
        suffix = "_dark" if dark else "_light"
        with plt.style.context(style):
            stacked(os.path.join(folder, f"stacked{suffix}.png"))
            grouped(os.path.join(folder, f"grouped{suffix}.png"))
            swarm(os.path.join(folder, f"swarm{suffix}.png"))
            lines(os.path.join(folder, f"lines{suffix}.png"))
            ticks(os.path.join(folder, f"ticks{suffix}.png"))
            fig = bench_chart(8, 5, 100)
            fig.savefig(os.path.join(folder, f"bench_chart{suffix}.png"), bbox_inches="tight")
            fig.savefig(os.path.join(folder, f"bench_chart{suffix}.svg"), bbox_inches="tight")
            plt.close(fig)


def bench(repeat, folder, quiet=False):
    """Median wall-clock and CPU milliseconds per file, by format."""
    results = {}
    for ext in ("png", "svg"):
        path = os.path.join(folder, f"bench_chart_matplotlib.{ext}")
        wall, cpu = [], []
        for _ in range(repeat):
            start, start_cpu = time.perf_counter(), time.process_time()
            fig = bench_chart(8, 5, 300)
            fig.savefig(path, dpi=300, bbox_inches="tight")
            plt.close(fig)
            wall.append((time.perf_counter() - start) * 1000)
            cpu.append((time.process_time() - start_cpu) * 1000)
        results[ext] = (statistics.median(wall), statistics.median(cpu))
        if not quiet:
            print(f"{ext} {results[ext][0]:.2f}")
    return results


def compare(binary, repeat):
    import json
    import subprocess
    with tempfile.TemporaryDirectory() as folder:
        ours_run = subprocess.run(
            [binary, "--benchmark_filter=BM_BarChart(Png|Svg)$", "--benchmark_format=json",
             f"--benchmark_repetitions={repeat}", "--benchmark_report_aggregates_only=true"],
            check=True, capture_output=True, text=True)
        theirs = bench(repeat, folder, quiet=True)
    ours = {}
    for b in json.loads(ours_run.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            ext = "png" if "Png" in b["run_name"] else "svg"
            ours[ext] = (b["real_time"], b["cpu_time"])  # milliseconds (the benchmarks' unit)
    print("8 x 5 in, 300 dpi, 20-category stacked bar chart, error bars, legend (median ms per file)")
    print(f"{'format':8}{'vesiq wall':>12}{'mpl wall':>12}{'ratio':>8}{'vesiq cpu':>12}{'mpl cpu':>12}{'ratio':>8}")
    for ext in ("png", "svg"):
        (ow, oc), (tw, tc) = ours[ext], theirs[ext]
        print(f"{ext:8}{ow:12.1f}{tw:12.1f}{tw / ow:8.1f}{oc:12.1f}{tc:12.1f}{tc / oc:8.1f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gallery")
    parser.add_argument("--compare")
    parser.add_argument("--repeat", type=int, default=10)
    parser.add_argument("--out", default=None)
    args = parser.parse_args()
    if args.gallery:
        gallery(args.gallery)
        return 0
    if args.compare:
        compare(args.compare, args.repeat)
        return 0
    if args.out:
        bench(args.repeat, args.out)
    else:
        with tempfile.TemporaryDirectory() as folder:
            bench(args.repeat, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
