// "Sample Parameters": the sample table as the run received it (excluded lanes already gone),
// labelled by lane, nothing computed or rounded.

#include "workbook/sheets.hpp"
#include "workbook/workbook_error.hpp"

namespace vesiq::workbook {

SheetTable sample_parameters_sheet(const SummaryInputs& in) {
  const table::Table& t = in.sample_table;
  SheetTable sheet;
  sheet.name = "Sample Parameters";
  sheet.label_titles = {""};
  sheet.headers = {"Lane", "Sample Name", "Chip #"};

  // The table's row labels sit in a column with an empty heading; without one, the lane
  // labels the row.
  const table::Column* label = t.find("");
  std::vector<const table::Column*> columns;
  for (const std::string& h : sheet.headers) {
    const table::Column* c = t.find(h);
    if (!c) {
      throw WorkbookError("summary workbook: the sample table has no column '" + h + "'");
    }
    columns.push_back(c);
  }
  if (!label) label = columns[0];

  for (std::size_t r = 0; r < t.rows(); ++r) {
    sheet.labels.push_back({cell_of(*label, r)});
    std::vector<Cell> row;
    for (const table::Column* c : columns) row.push_back(cell_of(*c, r));
    sheet.values.push_back(std::move(row));
  }
  return sheet;
}

}  // namespace vesiq::workbook
