#pragma once
// Writes sheets into an XLSX workbook through libxlsxwriter: headings bold, thinly bordered and
// centred, row labels likewise, numbers as numbers, texts as texts, empty cells left empty,
// column widths from sheet_layout.hpp, header rows and label columns frozen.
//
// The workbook goes to a temporary file in the target's folder and replaces the target only
// when it is complete: a failure leaves no partial workbook under the final name.

#include <filesystem>
#include <vector>

#include "workbook/sheet_table.hpp"

namespace vesiq::workbook {

// Throws WorkbookError naming the file, or the sheet and cell, when something cannot be written
// (an unwritable folder, a sheet name the format refuses, a text over 32767 characters).
void write_workbook(const std::filesystem::path& target, const std::vector<SheetTable>& sheets);

}  // namespace vesiq::workbook
