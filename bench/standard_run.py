#!/usr/bin/python3
"""The standard analysis run written with the Python data stack, as a yardstick for vesiq-batch.

    /usr/bin/python3 bench/standard_run.py <folder> [channel0 channel1 channel2] [--dpi N] [--out DIR]

Same steps as `vesiq-batch FOLDER --channel0 CD81 --channel1 CD63 --channel2 CD9`: read every
*results_batch.csv (pandas.read_csv + concat + sort_values), lanes and fields of view from the
dataset names, join with sample_name.csv, classification (diameter, positivity texts, biotype,
population counts per dataset, dataset means with Merge / Merge % columns), the cluster counts
swarm figure, both biotype distribution stacked-bar figures, the summary workbook (xlsxwriter:
Key Stats, Sample Parameters, Overall Cluster Stats, one sheet per channel, Cluster Stats by
Biotype / by Marker, Dataset Means) and both marker positivity grouped-bar figures, all PNG at
the given dpi (300 by default) in the dark style. Files go to --out (default: a temporary folder
that is removed), so that the folder stays as vesiq left it.

Written for timing: the steps and the sizes of the work match; the look of the figures follows the
same description, not the last pixel.
"""
import os
import re
import shutil
import sys
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import seaborn as sns  # noqa: E402
import xlsxwriter  # noqa: E402

SHAPES = [("Number of localisations", "Number of localizations"), ("Skew", "Skew"),
          ("Circularity", "Circularity"), ("Density (nm^-2)", "Density (nm^-2)"),
          ("Area (nm^2)", "Area (nm^2)"), ("Discretised area (nm^2)", "Discretized area (nm^2)"),
          ("Radius of gyration (nm)", "Radius of gyration (nm)"), ("Length (nm)", "Length (nm)")]
METRICS = ["Number of localizations", "Diameter (nm)", "Skew", "Circularity", "Density (nm^-2)",
           "Area (nm^2)", "Discretized area (nm^2)", "Radius of gyration (nm)", "Length (nm)"]
PALETTE = ["#f6a971", "#a48ad3", "#e995eb", "#bade86", "#2c8aaf", "#624794", "#de757a"]


def natural_key(s):
    return [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", str(s))]


def load(folder):
    names = [n for n in os.listdir(folder) if n.endswith("results_batch.csv") and not n.startswith(".")]
    data = pd.concat([pd.read_csv(os.path.join(folder, n)) for n in names], ignore_index=True)
    data = data.sort_values("dataset", kind="stable", ignore_index=True)
    parts = data["dataset"].str.extract(r"^(.*?)(?:FOV|posXY)(\d+)")
    data["Lane"] = parts[0]
    data["FOV"] = parts[1]
    return data


def populations(names):
    out = [[i] for i in range(len(names))]
    if len(names) == 3:
        out += [[0, 1], [0, 2], [1, 2], [0, 1, 2]]
    elif len(names) == 2:
        out += [[0, 1]]
    return [(" + ".join(names[i] for i in p), p) for p in out]


def pre_process(clusters, samples, names):
    pops = populations(names)
    data = clusters.merge(samples[["Lane", "Sample Name", "Chip #"]], on="Lane", how="inner")
    last = f"Positivity in Channel {len(names) - 1}"
    data = data.sort_values(last, kind="stable", ignore_index=True)
    data["Diameter (nm)"] = 2 * np.sqrt(data["Area (nm^2)"] / np.pi)
    pos = np.stack([data[f"Positivity in Channel {k}"].to_numpy(bool) for k in range(len(names))], axis=1)
    bits = (pos * (1 << np.arange(len(names)))).sum(axis=1)
    code_to_name = {sum(1 << i for i in p): n for n, p in pops}
    data["Biotype"] = pd.Series(bits).map(code_to_name).fillna("")
    for k, n in enumerate(names):
        data[f"{n} Positivity"] = np.where(pos[:, k], "Positive", "Negative")
        data = data.rename(columns={f"Counts in Channel {k}": f"Counts in Channel {k} ({n})"})
    data = data.rename(columns=dict(SHAPES))
    groups = data.groupby("dataset", sort=True)
    evs = groups.size()
    counts = pd.crosstab(data["dataset"], data["Biotype"])
    for n, _ in pops:
        data[n] = data["dataset"].map(counts[n] if n in counts else pd.Series(dtype=int)).fillna(0).astype(int)
    data["EVs"] = data["dataset"].map(evs)
    mean_cols = [s for _, s in SHAPES] + [f"Counts in Channel {k} ({n})" for k, n in enumerate(names)]
    means = groups[mean_cols].mean()
    for n, _ in pops:
        means[n] = counts[n] if n in counts else 0
    means["Diameter (nm)"] = groups["Diameter (nm)"].mean()
    first = groups[["FOV", "Lane", "Chip #", "Sample Name"]].first()
    means = means.join(first)
    means["EVs"] = evs
    means["dataset id"] = groups["dataset id"].first()
    if len(names) > 1:
        for k, n in enumerate(names):
            means[f"{n} Merge"] = sum(means[pn] for pn, p in pops if k in p)
        for n in names:
            means[f"{n} Merge %"] = 100 * means[f"{n} Merge"] / means["EVs"]
    return data, means.reset_index(), pops


def sample_order(means):
    return sorted(means["Sample Name"].dropna().unique(), key=natural_key)


def height(order):
    return 8 if max((len(s) for s in order), default=0) > 15 else 5


def cluster_count(means, out, dpi):
    order = sample_order(means)
    fig, ax = plt.subplots(figsize=(1.5 * len(order) if len(order) > 1 else 2, height(order)))
    sns.swarmplot(data=means, x="Sample Name", y="EVs", hue="Chip #", order=order, size=5, ax=ax,
                  palette=PALETTE[:means["Chip #"].nunique()])
    sns.boxplot(data=means, x="Sample Name", y="EVs", order=order, showmeans=True, meanline=True,
                width=0.2, meanprops={"color": "w", "ls": "-", "lw": 2}, medianprops={"visible": False},
                whiskerprops={"visible": False}, showfliers=False, showbox=False, showcaps=False, ax=ax)
    ax.set_ylim(bottom=0)
    stats = means.groupby("Sample Name")["EVs"].agg(["mean", "std"])
    stats["std"] = means.groupby("Sample Name")["EVs"].std(ddof=0)
    stats = stats.loc[order]
    ax.errorbar(range(len(order)), stats["mean"], yerr=stats["std"], fmt="none", c="w", lw=1, capsize=5)
    ax.set_ylabel("EVs/FOV")
    ax.set_xlabel("")
    ax.tick_params(axis="x", rotation=45)
    ax.legend(title="Chip")
    fig.tight_layout()
    fig.savefig(os.path.join(out, "Cluster Counts by FOV.png"), dpi=dpi)
    plt.close(fig)


def stacked(means, cols, order, ylabel, path, dpi):
    fig, ax = plt.subplots(figsize=(1.5 * len(order) + 5, height(order)))
    g = means.groupby("Sample Name")
    bottom = np.zeros(len(order))
    stack_palette = PALETTE[::-1]
    for c, (name, col) in enumerate(reversed(cols)):
        m = g[col].mean().reindex(order).to_numpy()
        s = g[col].std(ddof=0).reindex(order).to_numpy()
        ax.bar(order, m, 0.5, bottom=bottom, color=stack_palette[c], label=name)
        bottom = bottom + m
        ax.errorbar(order, bottom, yerr=s, fmt="none", c="w", lw=1, capsize=5)
    handles, labels = ax.get_legend_handles_labels()
    ax.legend(handles[::-1], labels[::-1], bbox_to_anchor=(1.1, 1.05))
    ax.set_ylabel(ylabel)
    ax.tick_params(axis="x", rotation=45)
    fig.tight_layout()
    fig.savefig(path, dpi=dpi, bbox_inches="tight")
    plt.close(fig)


def stacked_hists(means, pops, out, dpi):
    order = sample_order(means)
    stacked(means, [(n, n) for n, _ in pops], order, "Number of Clusters",
            os.path.join(out, "Biotype Distribution by Sample.png"), dpi)
    for n, _ in pops:
        means[n + " Norm"] = 100 * means[n] / means["EVs"]
    stacked(means, [(n, n + " Norm") for n, _ in pops], order, "Percentage of Clusters",
            os.path.join(out, "Normalized Biotype Distribution by Sample.png"), dpi)


def grouped(means, names, suffix, order, ylabel, path, dpi):
    fig, ax = plt.subplots(figsize=(1.5 * len(order) + 3, height(order)))
    g = means.groupby("Sample Name")
    x = np.arange(len(order))
    for k, n in enumerate(names):
        m = g[n + suffix].mean().reindex(order).to_numpy()
        s = g[n + suffix].std(ddof=0).reindex(order).to_numpy()
        ax.bar(x + 0.3 * k, m, 0.3, color=PALETTE[k], label=n)
        ax.errorbar(x + 0.3 * k, m, yerr=s, fmt="none", c="w", lw=1, capsize=5)
    ax.set_xticks(x + 0.3, order, rotation=45)
    handles, labels = ax.get_legend_handles_labels()
    ax.legend(handles[::-1], labels[::-1], bbox_to_anchor=(1.1, 1.05))
    ax.set_ylabel(ylabel)
    fig.tight_layout()
    fig.savefig(path, dpi=dpi)
    plt.close(fig)


def merged_hists(means, names, out, dpi):
    order = sample_order(means)
    grouped(means, names, " Merge", order, "Number of Clusters", os.path.join(out, "Marker Positivity by Sample.png"), dpi)
    grouped(means, names, " Merge %", order, "Percentage of Clusters",
            os.path.join(out, "Normalized Marker Positivity by Sample.png"), dpi)


def write_frame(book, name, frame, round2):
    sheet = book.add_worksheet(name)
    head = book.add_format({"bold": True, "border": 1, "align": "center"})
    frame = frame.round(2) if round2 else frame
    sheet.write(0, 0, frame.index.name or "", head)
    for c, col in enumerate(frame.columns):
        sheet.write(0, c + 1, " ".join(map(str, col)) if isinstance(col, tuple) else str(col), head)
    values = frame.to_numpy(dtype=object)
    for r, label in enumerate(frame.index):
        sheet.write(r + 1, 0, " / ".join(map(str, label)) if isinstance(label, tuple) else str(label), head)
        for c, v in enumerate(values[r]):
            if v is None or (isinstance(v, float) and np.isnan(v)) or v == "":
                continue
            if isinstance(v, (int, float, np.integer, np.floating)):
                sheet.write_number(r + 1, c + 1, float(v))
            else:
                sheet.write_string(r + 1, c + 1, str(v))


def cluster_stats(frame, keys):
    return frame.groupby(keys)[METRICS].agg(["mean", "std", "median"])


def summary_stats(means, data, pops, samples, names, out):
    stamp = time.strftime("%Y-%m-%d %H-%M-%S")
    book = xlsxwriter.Workbook(os.path.join(out, f"Summary Statistics {stamp}.xlsx"), {"nan_inf_to_errors": True})
    g = means.groupby("Sample Name")
    key = pd.DataFrame({"Total EVs": data.groupby("Sample Name").size(), "Mean EVs/FOV": g["EVs"].mean(),
                        "St Dev": g["EVs"].std(ddof=0), "FOVs": g.size()})
    for n, _ in pops:
        key[n + " %"] = g[n + " Norm"].mean()
        key[n + " St Dev"] = g[n + " Norm"].std(ddof=0)
    write_frame(book, "Key Stats", key, True)
    write_frame(book, "Sample Parameters", samples.set_index(samples.columns[0]), False)
    overall = data.groupby("Sample Name")[METRICS].agg(["mean", "median", "std"])
    write_frame(book, "Overall Cluster Stats", overall, len(names) == 3)
    for k, n in enumerate(names):
        col = f"Counts in Channel {k} ({n})"
        sel = data[data[f"Positivity in Channel {k}"]]
        per = sel.groupby("Sample Name")[[col] + METRICS].agg(["mean", "median", "std"])
        per["Merge %"] = g[n + " Merge %"].mean() if len(names) > 1 else np.nan
        write_frame(book, f"{n} Stats", per, True)
    if len(names) > 1:
        write_frame(book, "Cluster Stats by Biotype", cluster_stats(data, ["Sample Name", "Biotype"]), len(names) == 3)
        parts = []
        for k, n in enumerate(names):
            sel = data.loc[data[f"Positivity in Channel {k}"], ["Sample Name"] + METRICS].copy()
            sel["Marker List"] = n
            parts.append(sel)
        write_frame(book, "Cluster Stats by Marker", cluster_stats(pd.concat(parts), ["Sample Name", "Marker List"]),
                    len(names) == 3)
    write_frame(book, "Dataset Means", means.set_index("dataset"), len(names) > 1)
    book.close()


def main():
    args = [a for a in sys.argv[1:]]
    dpi = 300
    out = None
    if "--dpi" in args:
        i = args.index("--dpi")
        dpi = int(args[i + 1])
        del args[i:i + 2]
    if "--out" in args:
        i = args.index("--out")
        out = args[i + 1]
        del args[i:i + 2]
    folder = args[0]
    names = args[1:] or ["CD81", "CD63", "CD9"]
    own = out is None
    if own:
        out = tempfile.mkdtemp(prefix="standard_run_")
    try:
        plt.style.use("dark_background")
        clusters = load(folder)
        samples = pd.read_csv(os.path.join(folder, "sample_name.csv"))
        data, means, pops = pre_process(clusters, samples, names)
        del clusters
        cluster_count(means, out, dpi)
        stacked_hists(means, pops, out, dpi)
        summary_stats(means, data, pops, samples, names, out)
        if len(names) > 1:
            merged_hists(means, names, out, dpi)
    finally:
        if own:
            shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
