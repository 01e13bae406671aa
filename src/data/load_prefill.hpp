#pragma once
// The prefill table: the rows of an existing "sample_name.csv" of the results folder, saved by
// an earlier analysis, read with every empty cell as an empty text (never missing).
//
//   table::Table p = read_prefill(folder);   // empty (no columns, no rows) when there is no file
//
// Every column is text, cells exactly as written (so a sample named 007 stays "007"), except
// "Chip #", which is a whole-number column when every cell is an integer (else text as written).
// A file that cannot be read as CSV or lacks one of "Lane", "Sample Name", "Chip #"
// throws LoadError naming the file; load_results() reports that on standard error and
// goes on with an empty prefill.

#include <filesystem>

#include "table/table.hpp"

namespace vesiq::data {

inline constexpr const char* sample_file_name = "sample_name.csv";

table::Table read_prefill(const std::filesystem::path& folder);

}  // namespace vesiq::data
