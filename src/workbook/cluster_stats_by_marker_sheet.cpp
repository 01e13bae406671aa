// "Cluster Stats by Marker": each cluster taken once for every channel it is positive in,
// whatever its other channels, and grouped by sample and channel name (both by character codes).
// A cluster positive in no channel is in no group; a sample without clusters positive in a
// channel has no row for it.

#include <map>
#include <utility>

#include "workbook/cluster_group_stats.hpp"
#include "workbook/sheets.hpp"
#include "workbook/workbook_error.hpp"

namespace vesiq::workbook {

SheetTable cluster_stats_by_marker_sheet(const SummaryInputs& in) {
  std::vector<const table::Column*> positivity;
  for (const ChannelInfo& c : in.channels) {
    const table::Column& p = in.cluster_column("Positivity in Channel " + c.key);
    if (p.type() == table::ColumnType::text) {
      throw WorkbookError("summary workbook: column '" + p.name() + "' holds text, not True/False");
    }
    positivity.push_back(&p);
  }
  std::vector<ClusterGroup> groups;
  for (const Sample& s : in.samples) {
    std::map<std::string, std::vector<std::size_t>> by_marker;
    for (std::size_t r : s.clusters) {
      for (std::size_t c = 0; c < positivity.size(); ++c) {
        if (positivity[c]->number(r) == 1.0) by_marker[in.channels[c].name].push_back(r);
      }
    }
    for (auto& [name, rows] : by_marker) groups.push_back({s.label, name, std::move(rows)});
  }
  return cluster_group_sheet(in, "Cluster Stats by Marker", "Marker List", groups);
}

}  // namespace vesiq::workbook
