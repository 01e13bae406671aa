#pragma once
// The sample table of the Experiment Details window and its file
// "sample_name.csv": one row per lane with its sample name and chip number.
// The headless command builds and writes it the same way.
//
//   std::vector<LaneEntry> lanes = {{"A1_", true, "x/y:z", "2.7"}, {"B1_", false, "ctrl", "1"}};
//   table::Table samples = make_sample_table(lanes, false);   // "", Lane, Sample Name, Chip #
//   write_sample_file(samples, "/data/run1");                  // /data/run1/sample_name.csv
//   // samples: {"A1_", "A1_", "x-y-z", 2}, {"B1_", "B1_", "ctrl", 1}
//
// The first column is the row label (the lane) under an empty heading, so the
// file's header line starts with an empty field:
//   ,Lane,Sample Name,Chip #
//   A1_,A1_,x-y-z,2

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"

namespace vesiq::data {

// One lane row of the window as the user left it.
struct LaneEntry {
    std::string lane;
    bool include = true;
    std::string sample_name;  // the field's text
    std::string chip;         // the field's text
};

// The rows as they start: every lane ticked, with the sample name and chip of
// the first prefill row whose "Lane" is the lane name (cells as written), when
// the prefill has rows; an empty name and chip "1" for a lane it lacks, and
// for every lane without a prefill.
std::vector<LaneEntry> prefilled_entries(std::span<const std::string> lanes, const table::Table& prefill);

// The sample name as stored: every ":" and "/" becomes "-".
std::string clean_sample_name(std::string_view name);

// One row per entry, in their order: the label column "" and "Lane" (both
// the lane), "Sample Name" (the lane itself when keep_lane_names, else the
// field, cleaned) and "Chip #" (whole number, a decimal cut toward zero).
// Throws EntryError naming the lane when a chip field holds no number.
table::Table make_sample_table(std::span<const LaneEntry> lanes, bool keep_lane_names);

// The table to write over an earlier "sample_name.csv" (its prefill table),
// losing nothing the user typed there: the current rows first, each with the
// cells of the earlier file's extra columns (any beyond "", "Lane", "Sample
// Name" and "Chip #") from the earlier first row of its lane; then, unchanged
// and in their order, the earlier rows not used for a current lane: those of
// lanes not in the results (a result file moved away for a while) and the
// later rows of a lane written twice. With neither kept rows nor extra
// columns, the current table as it is; else every column is text.
struct MergedSamples {
    table::Table table;
    std::size_t absent_lanes = 0;  // rows kept of lanes not in the current table
    std::size_t repeated = 0;      // rows kept that repeat a lane of the current table
};
MergedSamples merge_sample_rows(const table::Table& current, const table::Table& earlier);

// Writes the table to folder + "/sample_name.csv" through a temporary file
// in the same folder, so a failed write leaves an earlier file as it was.
// An earlier file's rows and columns are kept (merge_sample_rows), and a
// warning tells how many rows were kept after the current ones. Throws
// table::TableError naming the file when it cannot be written, or when the
// earlier file cannot be read (it is then left as it is).
void write_sample_file(const table::Table& samples, std::string_view folder);

// The rows whose "Lane" is not among `excluded`, in their order.
table::Table without_lanes(const table::Table& t, std::span<const std::string> excluded);

}  // namespace vesiq::data
