#pragma once
// Writes sheets into an XLSX workbook through libxlsxwriter: headings bold, thinly bordered and
// centred, row labels likewise, numbers as numbers, texts as texts, empty cells left empty,
// column widths from sheet_layout.hpp, header rows and label columns frozen.
//
// The workbook goes to a temporary file in the target's folder and replaces the target only
// when it is complete: a failure leaves no partial workbook under the final name.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "workbook/sheet_table.hpp"

namespace vesiq::workbook {

// Throws WorkbookError naming the file, or the sheet and cell, when something cannot be written
// (an unwritable folder, a sheet name the format refuses, a text over 32767 characters).
void write_workbook(const std::filesystem::path& target, const std::vector<SheetTable>& sheets);

// The same for large sheets of one header row and no merged cells: each row
// goes to disk as it is written instead of being held until the end (texts
// are then stored in their cells rather than shared).
void write_workbook_row_by_row(const std::filesystem::path& target, const std::vector<SheetTable>& sheets);

// The longest text a cell holds, in characters.
inline constexpr std::size_t max_cell_text = 32767;
// Characters (code points) of a UTF-8 text, as the cell limit counts them.
using base::utf8_length;

// A text as the cell stores it so that a spreadsheet shows it as typed: the
// format reads "_xHHHH_" as an escaped character, so the "_" that starts such
// a run is itself escaped ("_x0042_" is stored as "_x005F_x0042_").
std::string excel_cell_text(std::string_view text);

}  // namespace vesiq::workbook
