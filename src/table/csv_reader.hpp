#pragma once
// CSV reading with per-column typing.
//
// Input: UTF-8 (a leading byte-order mark is skipped), LF or CRLF line ends, comma separators,
// RFC 4180 quoting (a quoted cell may hold commas, doubled quotes and line breaks). The first
// line names the columns; a repeated name gets ".1", ".2", ... appended. Lines with no character
// at all are skipped.
//
// Typing, per column (cells that are empty or hold a not-a-number marker such as "NaN", "nan",
// "NA", "N/A", "NULL", "None", "#N/A" are missing and do not decide the type):
//   every cell an integer literal, none missing     -> whole
//   every cell a number                             -> real
//   every cell "true"/"false" in any case mix       -> boolean
//   anything else                                   -> text (cells kept exactly as written)
//   every cell missing                              -> real, all NaN
// Numbers are parsed locale-independently and exactly (fast_float / from_chars).
//
// Errors throw CsvError naming the source and, where it applies, the line and column: ragged
// rows (more or fewer cells than the header), an unterminated quote, invalid UTF-8, a binary file
// (told from its first block, before the rest is read), an empty file, a file that cannot be
// opened or is not a regular file, a file too large for the memory ("out of memory").
//
//   Table t = read_csv(folder / "a_results_batch.csv");
//   Table p = read_csv(folder / "sample_name.csv", {.empty_as_text = true});
//   Table all = read_csv_files(files);   // each file, then concat() with typing across files

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"

namespace vesiq::table {

class CsvError : public TableError {
public:
    using TableError::TableError;
};

struct CsvOptions {
    // Read every empty cell as an empty text, never as missing; not-a-number markers are then
    // ordinary text too. A column with an empty cell is then a text column (its numbers are kept
    // as written).
    bool empty_as_text = false;
    // Read every column as text, cells exactly as written (no typing).
    bool all_text = false;
    // When set, receives one line per surprise that does not stop the reading, each naming the
    // file and line: a repeated column name (the first column of the name is the one read by
    // name), and per number column its first not-a-number marker or number that is not finite
    // ("NA", "inf", 1e999), read as missing or infinite as data-frame libraries read them.
    std::vector<std::string>* warnings = nullptr;
    // read_csv_files: how many files (or chunks of large files) are read at the same time, as
    // tasks of the executor (0: its budget; 1: one after the other on the calling thread). The table, the warnings and the error
    // of a bad file are the same whatever the number.
    unsigned threads = 0;
    // read_csv_files with more than one thread: a file larger than twice this many bytes (0:
    // one mebibyte) is cut at line ends into stretches of about this size, read at the same
    // time and put together as the whole file reads. A file whose data holds a quote (a quoted
    // cell may span a line end), or whose chunks read a column as different kinds, is read in
    // one piece instead.
    std::size_t chunk_bytes = 0;
};

Table read_csv(const std::filesystem::path& file, const CsvOptions& options = {});
// The same on text in memory; `source` names it in error messages.
Table read_csv_text(std::string_view content, std::string_view source = "<text>",
                    const CsvOptions& options = {});
// Where the rows of one file stand: rows first_row .. first_row + rows - 1 of the concatenated
// table; line_of(i) is the line of the file that its i-th row was read from.
struct FileRows {
    std::filesystem::path file;
    std::size_t first_row = 0;
    std::size_t rows = 0;
    // {row, line} where the rows stop following the lines one by one (blank lines, line breaks
    // inside quoted cells); ascending rows.
    std::vector<std::pair<std::size_t, std::size_t>> steps;
    std::size_t line_of(std::size_t row) const;
};

// Reads each file and concatenates them (concat.hpp): column union in first-appearance order,
// a column is whole only when it is whole in every file and present in all of them. A column
// typed number in one file and text in another throws CsvError naming both files and the column.
// With `origins`, also tells for every row its file and line.
Table read_csv_files(std::span<const std::filesystem::path> files, const CsvOptions& options = {},
                     std::vector<FileRows>* origins = nullptr);

}  // namespace vesiq::table
