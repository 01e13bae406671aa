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

// Writes the table to folder + "/sample_name.csv" through a temporary file
// in the same folder, so a failed write leaves an earlier file as it was.
// Throws table::TableError naming the file when it cannot be written.
void write_sample_file(const table::Table& samples, std::string_view folder);

// The rows whose "Lane" is not among `excluded`, in their order.
table::Table without_lanes(const table::Table& t, std::span<const std::string> excluded);

}  // namespace vesiq::data
