"""Reads an XLSX workbook with openpyxl and writes what the tests check as JSON.

Usage: dump_workbook.py WORKBOOK.xlsx OUTPUT.json

Output: {"sheets": [{"name", "cells", "merges", "widths", "heights", "freeze"}, ...]} in
workbook order. "cells" maps a cell reference ("B2") to {"t": "n" | "s" | "b", "v": value,
"bold", "border", "align"} for every cell that holds a value; empty cells are absent.
"""

import json
import math
import re
import sys

from openpyxl import load_workbook
import openpyxl.reader.excel
from openpyxl.cell.text import Text
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse


# Characters that XML cannot hold are written as _xHHHH_ (ECMA-376, ST_Xstring); spreadsheet
# programs show the character itself, and "_x005F_" is how a stored text keeps an "_" that
# starts such a run. One pass over the stored text, as a spreadsheet program reads it.
ESCAPED = re.compile(r"_x([0-9A-Fa-f]{4})_")


def unescape(text):
    return ESCAPED.sub(lambda m: chr(int(m.group(1), 16)), text)


def stored_strings(xml_source):
    """The shared strings exactly as stored (openpyxl drops every "x005F_" on its own)."""
    strings = []
    for _, node in iterparse(xml_source):
        if node.tag == "{%s}si" % SHEET_MAIN_NS:
            strings.append(Text.from_tree(node).content)
            node.clear()
    return strings


openpyxl.reader.excel.read_string_table = stored_strings


def cell_entry(cell):
    value = cell.value
    if isinstance(value, bool):
        kind = "b"
    elif isinstance(value, (int, float)):
        kind = "n"
        if isinstance(value, float) and not math.isfinite(value):
            kind, value = "s", repr(value)
    else:
        kind, value = "s", unescape(str(value))
    return {
        "t": kind,
        "v": value,
        "bold": bool(cell.font.b),
        "border": cell.border.left.style or "",
        "align": cell.alignment.horizontal or "",
    }


def main():
    workbook = load_workbook(sys.argv[1])
    sheets = []
    for ws in workbook.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is not None and cell.value != "":
                    cells[cell.coordinate] = cell_entry(cell)
        sheets.append({
            "name": ws.title,
            "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.width},
            "heights": {str(k): d.height for k, d in ws.row_dimensions.items() if d.height},
            "freeze": ws.freeze_panes or "",
        })
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        json.dump({"sheets": sheets}, out, ensure_ascii=False)


if __name__ == "__main__":
    main()
