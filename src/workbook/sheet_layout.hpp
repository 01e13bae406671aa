#pragma once
// Column widths and header row heights that keep a sheet readable: each column as wide as its
// widest value, long one-row headers wrapped over up to about three lines, group titles fitted
// over their columns. Widths are in characters of the default font, heights in points.

#include <vector>

#include "workbook/sheet_table.hpp"

namespace vesiq::workbook {

struct SheetLayout {
  std::vector<double> widths;          // one per sheet column, labels first
  std::vector<double> header_heights;  // one per header row (the label-title row included)
};

SheetLayout layout_of(const SheetTable& sheet);

// Lines that `text` takes when wrapped at spaces into lines of `width` characters.
int wrapped_lines(std::string_view text, double width);

}  // namespace vesiq::workbook
