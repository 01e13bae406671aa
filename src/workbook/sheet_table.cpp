/*
 * Converts table cells into sheet cells and rounds finished sheets. Missing cells, NaN and empty
 * texts all become the empty cell, whole numbers become doubles and truth values become bool, so
 * every builder works with the same four cell kinds.
 */
#include "workbook/sheet_table.hpp"

#include <algorithm>
#include <cmath>

#include "stats/rounding.hpp"

namespace vesiq::workbook {

Cell number_cell(double value) {
  if (std::isnan(value)) return std::monostate{};
  return value;
}

Cell text_cell(std::string value) {
  if (value.empty()) return std::monostate{};
  return value;
}

Cell cell_of(const table::Column& column, std::size_t row) {
  if (column.is_missing(row)) return std::monostate{};
  switch (column.type()) {
    case table::ColumnType::real:
      return number_cell(column.reals()[row]);
    case table::ColumnType::whole:
      return static_cast<double>(column.wholes()[row]);
    case table::ColumnType::boolean:
      // Only Truth::yes gives true; every other Truth value is written as false.
      return column.bools()[row] == table::Truth::yes;
    case table::ColumnType::text:
      return text_cell(column.texts()[row]);
  }
  // Reached only if type() returns a value outside the four handled cases.
  return std::monostate{};
}

std::size_t SheetTable::value_columns() const {
  // With groups, headers is not consulted; the count is the total number of statistic names.
  if (!two_row_header()) return headers.size();
  std::size_t n = 0;
  for (const ColumnGroup& g : groups) n += g.statistics.size();
  return n;
}

void round_values(SheetTable& sheet, const std::vector<std::size_t>& exact_columns) {
  for (auto& row : sheet.values) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Listed columns are skipped. Text, bool and empty cells in the other columns are left as
      // they are.
      if (std::find(exact_columns.begin(), exact_columns.end(), c) != exact_columns.end()) continue;
      if (auto* x = std::get_if<double>(&row[c])) *x = stats::round2(*x);
    }
  }
}

}  // namespace vesiq::workbook
