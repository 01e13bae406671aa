#pragma once
// The prefill table: the rows of an existing "sample_name.csv" of the results folder, saved by
// an earlier analysis, read with every empty cell as an empty text (never missing).
//
//   table::Table p = read_prefill(folder);   // empty (no columns, no rows) when there is no file
//
// Every column is text, cells exactly as written (so a sample named 007 stays "007"), except
// "Chip #", which is a whole-number column when every cell is an integer (else text as written).
//
// The file is read as users save it: UTF-8 with or without a byte-order mark, or
// Windows-1252 when its bytes are not UTF-8 (a spreadsheet's "CSV" on Windows), with ";"
// separators when the header line uses them (a spreadsheet in a European locale). A file that
// still cannot be read (a short row, an unclosed quote, a missing column, no read permission,
// not a regular file) throws LoadError naming the file and, where it applies, the line;
// load_results() keeps that reason in LoadedResults::prefill_problem.

#include <filesystem>
#include <string>
#include <string_view>

#include "table/table.hpp"

namespace vesiq::data {

inline constexpr const char* sample_file_name = "sample_name.csv";
// A few dozen bytes per lane; anything near this is not the program's file.
inline constexpr std::size_t max_sample_file_bytes = 16u << 20;

// chips_as_written: "Chip #" too stays text as written (for writing the file again).
table::Table read_prefill(const std::filesystem::path& folder, bool chips_as_written = false);

// The same on the file's bytes; `source` names the file in messages.
table::Table parse_prefill(std::string_view bytes, std::string_view source, bool chips_as_written = false);

// Windows-1252 bytes as UTF-8 (the five unassigned bytes become the C1 controls).
std::string utf8_from_windows_1252(std::string_view bytes);
// A ";"-separated text as a ","-separated one: every ";" outside quotes becomes ",", and a cell
// that holds a "," or a '"' is quoted. Line breaks stay where they are, so line numbers hold.
std::string commas_for_semicolons(std::string_view text);

}  // namespace vesiq::data
