#!/usr/bin/python3
"""The pandas + seaborn counterpart of bench_custom_figures: the custom figures
of a generated results folder (every lane its own sample), drawn the way the
Python stack would draw them, PNG at 300 dpi.

  custom_figures.py FOLDER OUT [--samples K] [NAME...]
      loads FOLDER's result files (read_csv + concat, not counted), then draws
      each named figure (default: all) into OUT and prints "<name> <ms>".
      --samples K draws the per-sample figures (scatter, heatmap) for the first
      K samples only and scales the time to all samples (printed as such);
      the Python heatmap of 50 samples of 20,000 points takes many minutes.

The figures, as bench_custom_figures draws them:
  scatter   jointplot of Circularity against Diameter (nm), 5 x 5 in, per sample
  heatmap   scipy gaussian_kde at every point, scatterplot coloured on viridis, per sample
  violin    horizontal violins of Diameter (nm), one per sample, in one figure
  hist      one panel per sample (bin width 10, density curve) and an overlay panel

Needs Debian's /usr/bin/python3 with python3-pandas, python3-seaborn, python3-scipy
(bench only).
"""

import argparse
import glob
import os
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import seaborn as sns  # noqa: E402
from scipy import stats  # noqa: E402

DPI = 300
PALETTE = ["#f6a971", "#a48ad3", "#e995eb", "#bade86", "#2c8aaf", "#624794", "#de757a"]


def colours(n):
    """The sample palette repeated to n colours, as the samples cycle through it."""
    return (PALETTE * (n // len(PALETTE) + 1))[:n]


def load(folder):
    files = sorted(glob.glob(os.path.join(folder, "*_results_batch.csv")))
    df = pd.concat([pd.read_csv(f) for f in files], ignore_index=True)
    df["Diameter (nm)"] = 2 * np.sqrt(df["Area (nm^2)"] / np.pi)
    df["Sample Name"] = df["dataset"].str.replace(r"FOV\d+$", "", regex=True)
    return df


def samples_of(df):
    return sorted(df["Sample Name"].unique())


def scatter(df, out, samples):
    for i, s in enumerate(samples):
        part = df[df["Sample Name"] == s]
        g = sns.jointplot(data=part, x="Diameter (nm)", y="Circularity", color=PALETTE[i % len(PALETTE)],
                          alpha=0.5, height=5)
        g.figure.suptitle(s)
        g.figure.savefig(os.path.join(out, f"scatter_{i}.png"), dpi=DPI)
        plt.close(g.figure)


def heatmap(df, out, samples):
    for i, s in enumerate(samples):
        part = df[df["Sample Name"] == s]
        xy = np.vstack([part["Diameter (nm)"].to_numpy(), part["Circularity"].to_numpy()])
        density = stats.gaussian_kde(xy)(xy)
        density = density / density.sum()
        fig, ax = plt.subplots(figsize=(5, 5))
        sns.scatterplot(x=xy[0], y=xy[1], hue=density, palette="viridis", alpha=0.5, ax=ax)
        ax.set_xlabel("Diameter (nm)")
        ax.set_ylabel("Circularity")
        ax.set_title(s)
        fig.tight_layout()
        fig.savefig(os.path.join(out, f"heatmap_{i}.png"), dpi=DPI)
        plt.close(fig)


def violin(df, out, samples):
    fig, ax = plt.subplots(figsize=(8, 1.5 * len(samples)))
    sns.violinplot(data=df, x="Diameter (nm)", y="Sample Name", order=samples, orient="h",
                   palette=colours(len(samples)), hue="Sample Name", legend=False, ax=ax)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "violin.png"), dpi=DPI)
    plt.close(fig)


def hist(df, out, samples):
    fig, axes = plt.subplots(len(samples) + 1, 1, figsize=(8, 2 * (len(samples) + 1)))
    for i, s in enumerate(samples):
        part = df[df["Sample Name"] == s]
        sns.histplot(data=part, x="Diameter (nm)", binwidth=10, kde=True, alpha=0.5,
                     color=PALETTE[i % len(PALETTE)], ax=axes[i])
        axes[i].set_title(s)
    sns.histplot(data=df, x="Diameter (nm)", hue="Sample Name", hue_order=samples, binwidth=10, kde=True,
                 alpha=0.5, palette=colours(len(samples)), ax=axes[-1], legend=False)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "hist.png"), dpi=DPI)
    plt.close(fig)


FIGURES = {"scatter": (scatter, True), "heatmap": (heatmap, True), "violin": (violin, False), "hist": (hist, False)}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("out")
    p.add_argument("--samples", type=int, default=0)
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    t0 = time.perf_counter()
    df = load(a.folder)
    every = samples_of(df)
    print(f"loaded {len(df)} clusters, {len(every)} samples in {time.perf_counter() - t0:.1f} s", file=sys.stderr)
    for name in a.names or FIGURES:
        draw, per_sample = FIGURES[name]
        drawn = every[: a.samples] if per_sample and a.samples else every
        t = time.perf_counter()
        draw(df, a.out, drawn)
        ms = (time.perf_counter() - t) * 1000 * len(every) / len(drawn)
        note = f" (scaled from {len(drawn)} of {len(every)} samples)" if len(drawn) < len(every) else ""
        print(f"{name} {ms:.0f}{note}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
