#!/usr/bin/python3
"""Are the outputs of two vesiq-batch builds the same? For changes that must not change a byte.

    /usr/bin/python3 bench/compare_outputs.py BEFORE_BATCH AFTER_BATCH FOLDER [--dpi N] [-- batch options]

Runs each vesiq-batch on its own copy of FOLDER (result files linked, small files copied; default
options --channel0 CD81 --channel1 CD63 --channel2 CD9), then compares every figure's pixels
(PNG decoded: size, mode and every pixel), every workbook cell (openpyxl: every sheet, its name
and order, every value and the merged ranges; a run with --no-standard writes no workbook), every
figure's _data.csv and the rewritten sample_name.csv byte for byte. The statistics between
samples ("Sample Statistics {date time}.xlsx") are compared cell by cell when both builds write
them; when only one does (a build from before they existed, or --no-stats on one side) the file
is named and left out of the comparison.
Prints one line per output and exits 1 when anything differs.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
from PIL import Image


def copy_folder(src, dst):
    os.makedirs(dst)
    for name in os.listdir(src):
        path = os.path.join(src, name)
        if not os.path.isfile(path) or name.endswith(".png") or name.endswith(".xlsx") or name.endswith(".svg"):
            continue
        if name.endswith("results_batch.csv"):
            os.symlink(os.path.abspath(path), os.path.join(dst, name))
        else:
            shutil.copy(path, os.path.join(dst, name))


def run(batch, folder, options):
    subprocess.run([batch, folder] + options, check=True, stdout=subprocess.DEVNULL)


def outputs(folder):
    names = sorted(os.listdir(folder))
    return ([n for n in names if n.endswith(".png")],
            [n for n in names if n.endswith(".xlsx") and not n.startswith("Sample Statistics ")],
            [n for n in names if n.endswith("_data.csv")])


def statistics_books(folder):
    return [n for n in sorted(os.listdir(folder)) if n.startswith("Sample Statistics ") and n.endswith(".xlsx")]


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def cells(path):
    book = openpyxl.load_workbook(path)
    out = []
    for sheet in book.worksheets:
        rows = [tuple(c.value for c in row) for row in sheet.iter_rows()]
        out.append((sheet.title, rows, sorted(str(r) for r in sheet.merged_cells.ranges)))
    return out


def main():
    args = sys.argv[1:]
    options = ["--channel0", "CD81", "--channel1", "CD63", "--channel2", "CD9"]
    if "--" in args:
        i = args.index("--")
        options = args[i + 1:]
        args = args[:i]
    if "--dpi" in args:
        i = args.index("--dpi")
        options += ["--dpi", args[i + 1]]
        del args[i:i + 2]
    before, after, folder = args
    work = tempfile.mkdtemp(prefix="compare_outputs_")
    same = True
    try:
        a, b = os.path.join(work, "before"), os.path.join(work, "after")
        copy_folder(folder, a)
        copy_folder(folder, b)
        run(before, a, options)
        run(after, b, options)
        pngs_a, books_a, data_a = outputs(a)
        pngs_b, books_b, data_b = outputs(b)
        if pngs_a != pngs_b or data_a != data_b or len(books_a) > 1 or len(books_a) != len(books_b):
            print(f"different files: {pngs_a + books_a + data_a} / {pngs_b + books_b + data_b}")
            return 1
        for name in pngs_a:
            ia, ib = Image.open(os.path.join(a, name)), Image.open(os.path.join(b, name))
            equal = ia.size == ib.size and ia.mode == ib.mode and ia.tobytes() == ib.tobytes()
            same &= equal
            print(f"{'same' if equal else 'DIFFERENT'} pixels: {name} ({ia.size[0]} x {ia.size[1]})")
        for name in data_a:
            equal = same_bytes(os.path.join(a, name), os.path.join(b, name))
            same &= equal
            print(f"{'same' if equal else 'DIFFERENT'} bytes: {name}")
        if books_a:
            ca, cb = cells(os.path.join(a, books_a[0])), cells(os.path.join(b, books_b[0]))
            equal = ca == cb
            same &= equal
            print(f"{'same' if equal else 'DIFFERENT'} cells: workbook ({len(ca)} sheets, "
                  f"{sum(len(rows) for _, rows, _ in ca)} rows)")
            if not equal:
                for (ta, ra, ma), (tb, rb, mb) in zip(ca, cb):
                    if (ta, ra, ma) != (tb, rb, mb):
                        print(f"  first difference in sheet {ta!r} / {tb!r}")
                        break
        stats_a, stats_b = statistics_books(a), statistics_books(b)
        if stats_a and stats_b:
            ca, cb = cells(os.path.join(a, stats_a[0])), cells(os.path.join(b, stats_b[0]))
            equal = ca == cb
            same &= equal
            print(f"{'same' if equal else 'DIFFERENT'} cells: sample statistics ({len(ca)} sheets, "
                  f"{sum(len(rows) for _, rows, _ in ca)} rows)")
        elif stats_a or stats_b:
            print(f"not compared, written by one build only: {(stats_a or stats_b)[0]} "
                  f"({'before' if stats_a else 'after'})")
        equal = same_bytes(os.path.join(a, "sample_name.csv"), os.path.join(b, "sample_name.csv"))
        same &= equal
        print(f"{'same' if equal else 'DIFFERENT'} bytes: sample_name.csv")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
