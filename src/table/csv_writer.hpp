#pragma once
// CSV writing: UTF-8, comma separators, "\n" line ends, header line of the column names. A field
// holding a comma, a double quote or a line break (CR or LF) is enclosed in double quotes with
// each inner double quote doubled; every other field is written plain. Missing cells are empty,
// whole numbers decimal, reals in shortest round-trip form (integral values get ".0"), booleans
// "True"/"False".
//
//   write_csv(t, folder / "sample_name.csv");   // temp file in the same folder, then renamed
//
// A row-label column with an empty heading is just a column named "".
//
// For files meant to be opened in a spreadsheet (the figures' "_data.csv"), guard_formulas
// puts an apostrophe before every text field that begins with "=", "+", "-", "@", a tab or a
// carriage return, so that a name taken from the input (a dataset named "=HYPERLINK(...)") is
// shown as text, never run as a formula. Numbers are left alone: cells of number columns, and
// texts that are a plain number ("-5", "-1e3"). Files that are read back (sample_name.csv) are
// written without it, exactly as typed.

#include <filesystem>
#include <string>

#include "table/table.hpp"

namespace vesiq::table {

struct CsvWriteOptions {
    bool guard_formulas = false;
};

// One field, quoted when it needs to be.
std::string csv_field(std::string_view text);
std::string to_csv_text(const Table& table, const CsvWriteOptions& options = {});
// Writes atomically: a temporary file in the target's folder renamed into place. Throws
// TableError naming the file when it cannot be written.
void write_csv(const Table& table, const std::filesystem::path& file, const CsvWriteOptions& options = {});

}  // namespace vesiq::table
