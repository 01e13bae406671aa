#pragma once
// The summary workbook of one analysis run: "Summary Statistics {date time}.xlsx" in the
// results folder, the numbers a scientist copies into a paper.
//
//   std::filesystem::path written = workbook::summaryStats(
//       r.data_mean_by_dataset, r.data, r.populations, folder, r.key_list, channels, samples);
//
// Inputs, as the analysis run hands them over: the dataset means table (with the " Norm"
// columns that the biotype distribution figure adds), the classified cluster table, the
// population map, the results folder, `key_list`, the channel map and the sample table after
// lane exclusion. None of them is changed.
//
// Sheets, in order, by the number of channels:
//   1: Key Stats, Sample Parameters, Overall Cluster Stats, Dataset Means
//   2: Key Stats, Sample Parameters, Overall Cluster Stats, {A} Stats, {B} Stats,
//      Cluster Stats by Biotype, Cluster Stats by Marker, Dataset Means
//   3: as 2, with {C} Stats after {B} Stats
// A channel name that cannot make a sheet name gets a derived one (sheet_names.hpp).
//
// All tables are computed first; the file is then written to a temporary file in the folder and
// renamed into place, replacing a file of the same name. Returns the path written, or an empty
// path when the channel map holds no channel or more than three (nothing is written then).
// Throws WorkbookError (or the table facility's TableError) naming what is missing or cannot be
// written; no file appears under the final name then.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "data/channels.hpp"
#include "data/populations.hpp"
#include "table/table.hpp"
#include "workbook/sheet_table.hpp"
#include "workbook/workbook_error.hpp"

namespace vesiq::workbook {

std::filesystem::path summaryStats(const table::Table& data_mean_by_dataset,
                                   const table::Table& data,
                                   const data::PopulationMap& populations,
                                   const std::string& file_path,
                                   const std::vector<std::string>& key_list,
                                   const data::ChannelMap& channels,
                                   const table::Table& sample_name_csv);

// The same with the time of the run given (it names the file).
std::filesystem::path summaryStats(const table::Table& data_mean_by_dataset,
                                   const table::Table& data,
                                   const data::PopulationMap& populations,
                                   const std::string& file_path,
                                   const std::vector<std::string>& key_list,
                                   const data::ChannelMap& channels,
                                   const table::Table& sample_name_csv,
                                   std::chrono::system_clock::time_point when);

// The same in two halves, so that the tables can be computed on another
// thread while the run goes on and the file written later in its turn:
// summary_sheets computes every sheet (as two tasks of the executor where it
// has two threads; none when the channel map holds no channel or more than
// three), write_summary writes them as the workbook of
// the run's time into the folder and returns its path (an empty path, and no
// file, for no sheets).
std::vector<SheetTable> summary_sheets(const table::Table& data_mean_by_dataset,
                                       const table::Table& data,
                                       const data::PopulationMap& populations,
                                       const std::vector<std::string>& key_list,
                                       const data::ChannelMap& channels,
                                       const table::Table& sample_name_csv);
// The columns of the classified cluster table that summary_sheets reads: a table holding only
// these gives the same sheets.
std::vector<std::string> summary_cluster_columns(const data::ChannelMap& channels);

std::filesystem::path write_summary(const std::vector<SheetTable>& sheets,
                                    const std::string& file_path,
                                    std::chrono::system_clock::time_point when);

}  // namespace vesiq::workbook
