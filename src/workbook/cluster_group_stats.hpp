#pragma once
// The shared rule of "Cluster Stats by Biotype" and "Cluster Stats by Marker": groups of a
// sample's clusters, each described by mean, std (sample form) and median of the nine shape
// metrics over its clusters, missing values left out. Two header rows from column C, the sample
// name in column A (merged over the sample's rows) and the group's name in column B. Full
// precision with two channels, two-place rounding with three.

#include <cstddef>
#include <string>
#include <vector>

#include "workbook/sheet_table.hpp"
#include "workbook/summary_inputs.hpp"

namespace vesiq::workbook {

struct ClusterGroup {
  Cell sample;                        // column A
  std::string name;                   // column B; "" leaves it empty
  std::vector<std::size_t> clusters;  // rows of the cluster table
};

// `groups` must already stand in sheet order.
SheetTable cluster_group_sheet(const SummaryInputs& in, std::string sheet_name,
                               std::string group_title, const std::vector<ClusterGroup>& groups);

}  // namespace vesiq::workbook
