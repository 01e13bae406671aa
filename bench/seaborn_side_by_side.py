#!/usr/bin/python3
"""One custom figure of vesiq beside the same figure drawn by seaborn, for
looking at the two side by side (bench only; nothing of it is in the product).

  seaborn_side_by_side.py FOLDER VESIQ_PNG OUT_PNG --figure violin|hist|scatter|heatmap
        [--metric M] [--split S] [--mode White|Black] [--dpi D] [--sample NAME]
        [--channels CD81 CD63 CD9] [--limits XMIN XMAX] [--log]

FOLDER is the results folder vesiq-batch drew VESIQ_PNG from (its
*_results_batch.csv files and sample_name.csv); the seaborn side is drawn from
the same clusters at the same size and resolution, and OUT_PNG is the two
pictures side by side: vesiq on the left, seaborn on the right.

The seaborn side follows the look the figures imitate: violins with the
default area scaling (one scale per figure without a split, one per sample's
row with one), histograms with a density curve and bin width 10, joint plots
of 5 x 5 in, a density heatmap on viridis. Splits: "None", "Lane" and the
positivity splits ("CD81 Positivity").

Needs Debian's /usr/bin/python3 with python3-pandas, python3-seaborn, python3-scipy.
"""

import argparse
import glob
import os
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.image as mpimg  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import seaborn as sns  # noqa: E402
from scipy import stats  # noqa: E402

PALETTE = ["#f6a971", "#a48ad3", "#e995eb", "#bade86", "#2c8aaf", "#624794", "#de757a"]


def load(folder, channels):
    files = sorted(glob.glob(os.path.join(folder, "*_results_batch.csv")))
    df = pd.concat([pd.read_csv(f) for f in files], ignore_index=True)
    df["Diameter (nm)"] = 2 * np.sqrt(df["Area (nm^2)"] / np.pi)
    names = pd.read_csv(os.path.join(folder, "sample_name.csv"))
    key = names.columns[0]
    sample, lane = {}, {}
    for _, row in names.iterrows():
        sample[row[key]] = row["Sample Name"]
        lane[row[key]] = row["Lane"]
    prefix = df["dataset"].str.replace(r"FOV\d+$", "", regex=True)
    df["Sample Name"] = prefix.map(sample)
    df["Lane"] = prefix.map(lane)
    df = df[df["Sample Name"].notna()].copy()
    for k, name in enumerate(channels):
        col = f"Positivity in Channel {k}"
        if col in df:
            df[f"{name} Positivity"] = np.where(df[col].astype(str) == "True", "Positive", "Negative")
    return df


def sample_order(df):
    # Without an order given the figures list the samples alphabetically.
    return sorted(df["Sample Name"].unique())


def violin(df, a, out):
    samples = sample_order(df)
    if a.split == "None":
        fig, ax = plt.subplots(figsize=(8, 1.5 * len(samples)))
        sns.violinplot(data=df, x=a.metric, y="Sample Name", order=samples, orient="h",
                       palette=PALETTE[: len(samples)], scale="area", ax=ax)
        handles = [matplotlib.patches.Patch(facecolor=c, edgecolor="0.25") for c in
                   [sns.desaturate(c, 0.75) for c in PALETTE[: len(samples)]]]
        ax.legend(handles, samples, title="Sample Name", loc="upper left", bbox_to_anchor=(1, 1))
        fig.tight_layout(pad=1.1)
    else:
        levels = sorted(df[a.split].dropna().unique())
        fig, ax = plt.subplots(figsize=(8, len(samples) * len(levels)))
        sns.violinplot(data=df, x=a.metric, y="Sample Name", order=samples, hue=a.split, hue_order=levels,
                       orient="h", palette=PALETTE[: len(levels)], scale="area", ax=ax)
        sns.move_legend(ax, "upper left", bbox_to_anchor=(1, 1), title=a.split)
        fig.tight_layout(pad=2.2)
    ax.set_xlabel(a.metric)
    return fig


def hist(df, a, out):
    samples = sample_order(df)
    if a.split == "None":  # a panel per sample in its colour, then all of them overlaid
        panels = samples + ["All Data Combined"]
        fig, axes = plt.subplots(len(panels), 1, figsize=(8, 2 * len(panels)), squeeze=False)
        axes = axes[:, 0]
        for i, s in enumerate(panels):
            part = df if i == len(samples) else df[df["Sample Name"] == s]
            levels = samples if i == len(samples) else [s]
            sns.histplot(data=part, x=a.metric, hue="Sample Name", hue_order=levels, binwidth=10, kde=True,
                         alpha=0.5, palette=PALETTE[: len(samples)] if i == len(samples) else [PALETTE[i]],
                         ax=axes[i])
            axes[i].set_xlim(*a.limits)
        axes[-1].set_title(panels[-1])
        a.split = "Sample Name"
    else:
        fig, axes = plt.subplots(len(samples), 1, figsize=(8, 2.2 * len(samples)), squeeze=False)
        axes = axes[:, 0]
    walk = 0  # lanes take the palette's colours one after the other, in sample order
    for i, s in enumerate(samples if a.split != "Sample Name" else []):
        part = df[df["Sample Name"] == s]
        if a.split == "Lane":
            levels = sorted(part["Lane"].unique())
            palette = [PALETTE[(walk + k) % len(PALETTE)] for k in range(len(levels))]
            walk += len(levels)
        else:
            levels = sorted(df[a.split].unique())
            palette = PALETTE[: len(levels)]
        span = (np.log10(part[a.metric].min()), np.log10(part[a.metric].max()))
        bins = dict(bins=30, binrange=span, log_scale=True) if a.log else dict(binwidth=10)
        sns.histplot(data=part, x=a.metric, hue=a.split, hue_order=levels, kde=True, alpha=0.5,
                     palette=palette, ax=axes[i], **bins)
        axes[i].set_title(s)
        low, high = a.limits
        axes[i].set_xlim(low if low > 0 or not a.log else None, high)
    fig.tight_layout(pad=2.2)
    # A legend taller than its panel goes beside the panel, as vesiq places it.
    fig.canvas.draw()
    for ax in axes:
        leg = ax.get_legend()
        if leg is not None and leg.get_window_extent().height > ax.get_window_extent().height:
            sns.move_legend(ax, "upper left", bbox_to_anchor=(1, 1), title=a.split)
    fig.canvas.draw()
    fig.tight_layout(pad=2.2)
    return fig


def scatter(df, a, out):
    part = df[df["Sample Name"] == a.sample]
    levels = sorted(part[a.split].unique())
    g = sns.jointplot(data=part, x=a.metric, y="Circularity", hue=a.split, hue_order=levels,
                      palette=PALETTE[: len(levels)], alpha=0.5, height=5)
    g.ax_joint.legend_.set_title(a.split)
    g.figure.suptitle(a.sample)
    return g.figure


def heatmap(df, a, out):
    part = df[df["Sample Name"] == a.sample]
    xy = np.vstack([part[a.metric].to_numpy(), part["Circularity"].to_numpy()])
    density = stats.gaussian_kde(xy)(xy)
    density = density / density.sum()
    fig, ax = plt.subplots(figsize=(5, 5))
    sns.scatterplot(x=xy[0], y=xy[1], hue=density, palette="viridis", alpha=0.5, ax=ax)
    ax.set_xlabel(a.metric)
    ax.set_ylabel("Circularity")
    ax.set_title(a.sample)
    fig.tight_layout()
    return fig


FIGURES = {"violin": violin, "hist": hist, "scatter": scatter, "heatmap": heatmap}


def side_by_side(left_png, right_png, out_png, face):
    left, right = mpimg.imread(left_png), mpimg.imread(right_png)
    h = max(left.shape[0], right.shape[0])
    gap = max(8, left.shape[1] // 100)

    def padded(im):
        rgba = np.ones((h, im.shape[1], 4), dtype=np.float32)
        rgba[..., :3] = face
        rgba[: im.shape[0], :, : im.shape[2]] = im
        if im.shape[2] == 3:
            rgba[: im.shape[0], :, 3] = 1
        return rgba

    rule = np.ones((h, gap, 4), dtype=np.float32)
    rule[..., :3] = 0.5
    plt.imsave(out_png, np.concatenate([padded(left), rule, padded(right)], axis=1))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("vesiq_png")
    p.add_argument("out_png")
    p.add_argument("--figure", choices=FIGURES, required=True)
    p.add_argument("--metric", default="Diameter (nm)")
    p.add_argument("--split", default="None")
    p.add_argument("--mode", choices=["White", "Black"], default="White")
    p.add_argument("--dpi", type=int, default=100)
    p.add_argument("--sample")
    p.add_argument("--channels", nargs="*", default=["CD81", "CD63", "CD9"])
    p.add_argument("--limits", nargs=2, type=float, default=[0, 100])
    p.add_argument("--log", action="store_true", help="histogram: log scale, 30 bins")
    a = p.parse_args()
    if a.mode == "Black":
        plt.style.use("dark_background")
    df = load(a.folder, a.channels)
    fig = FIGURES[a.figure](df, a, a.out_png)
    with tempfile.TemporaryDirectory() as tmp:
        right = os.path.join(tmp, "seaborn.png")
        fig.savefig(right, dpi=a.dpi, facecolor=fig.get_facecolor())
        side_by_side(a.vesiq_png, right, a.out_png, 0.0 if a.mode == "Black" else 1.0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
