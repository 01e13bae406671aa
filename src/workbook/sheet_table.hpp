#pragma once
// What one sheet of the summary workbook holds, before it is written: a table with one or two
// header rows and one or two row-label columns, laid into the sheet from A1.
//
// One header row (groups empty):
//   row 1: the label titles, then `headers` (one per value column)
//   rows 2..: the labels, then the values
// Two header rows (groups given):
//   row 1: each group's title over its columns, merged when it spans more than one
//   row 2: each group's statistic names
//   row 3: the label titles only
//   rows 4..: the labels, then the values; with `merge_first_label`, the first label column of
//   consecutive rows that show the same label is merged into one cell.
//
// Cells: a number, a text, a truth value or nothing. A missing number (NaN) and an empty text
// are both written as an empty cell.

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "table/column.hpp"

namespace vesiq::workbook {

using Cell = std::variant<std::monostate, double, std::string, bool>;

// A number cell; NaN (missing) gives an empty cell.
Cell number_cell(double value);
// A text cell; the empty text gives an empty cell.
Cell text_cell(std::string value);
// One cell of a table column as it holds it: numbers stay numbers, texts texts, truth values
// truth values, missing cells and empty texts empty.
Cell cell_of(const table::Column& column, std::size_t row);

struct ColumnGroup {
  std::string title;
  std::vector<std::string> statistics;
};

struct SheetTable {
  std::string name;
  std::vector<std::string> label_titles;  // one per label column; "" leaves the cell empty
  std::vector<std::string> headers;       // one header row: one per value column
  std::vector<ColumnGroup> groups;        // two header rows: the groups, in column order
  bool merge_first_label = false;
  std::vector<std::vector<Cell>> labels;  // per data row: one cell per label column
  std::vector<std::vector<Cell>> values;  // per data row: one cell per value column

  bool two_row_header() const { return !groups.empty(); }
  std::size_t label_columns() const { return label_titles.size(); }
  std::size_t value_columns() const;
  // Header rows above the data: 1, or 3 with two header rows (the label-title row included).
  std::size_t header_rows() const { return two_row_header() ? 3 : 1; }
};

// Two-place rounding (halves to even) of every number cell of the value columns, except the
// value columns listed in `exact_columns` (counted from 0).
void round_values(SheetTable& sheet, const std::vector<std::size_t>& exact_columns = {});

}  // namespace vesiq::workbook
