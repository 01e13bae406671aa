#pragma once
// The builders of the summary workbook's sheets, one per sheet (one file each). Each computes
// its table from the inputs, rounded as the sheet and the channel count require, and names the
// sheet; sheet_writer.hpp lays it into the workbook.
//
//   sheet                      channels  file
//   "Key Stats"                1, 2, 3   key_stats_sheet.cpp
//   "Sample Parameters"        1, 2, 3   sample_parameters_sheet.cpp
//   "Overall Cluster Stats"    1, 2, 3   overall_cluster_stats_sheet.cpp
//   "{channel} Stats"          2, 3      channel_stats_sheet.cpp
//   "Cluster Stats by Biotype" 2, 3      cluster_stats_by_biotype_sheet.cpp
//   "Cluster Stats by Marker"  2, 3      cluster_stats_by_marker_sheet.cpp
//   "Dataset Means"            1, 2, 3   dataset_means_sheet.cpp

#include <cstddef>
#include <string>

#include "workbook/sheet_table.hpp"
#include "workbook/summary_inputs.hpp"

namespace vesiq::workbook {

SheetTable key_stats_sheet(const SummaryInputs& in);
SheetTable sample_parameters_sheet(const SummaryInputs& in);
SheetTable overall_cluster_stats_sheet(const SummaryInputs& in);
// The statistics of channel `channel` (0 = A, 1 = B, 2 = C) under the given sheet name.
SheetTable channel_stats_sheet(const SummaryInputs& in, std::size_t channel,
                               std::string sheet_name);
SheetTable cluster_stats_by_biotype_sheet(const SummaryInputs& in);
SheetTable cluster_stats_by_marker_sheet(const SummaryInputs& in);
SheetTable dataset_means_sheet(const SummaryInputs& in);

}  // namespace vesiq::workbook
