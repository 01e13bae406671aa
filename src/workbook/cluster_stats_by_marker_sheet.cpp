// "Cluster Stats by Marker": each cluster taken once for every channel it is positive in,
// whatever its other channels, and grouped by sample and channel name (both by character codes).
// A cluster positive in no channel is in no group; a sample without clusters positive in a
// channel has no row for it.

#include <algorithm>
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
    std::vector<std::vector<std::size_t>> by_channel(positivity.size());
    for (std::size_t r : s.clusters) {
      for (std::size_t c = 0; c < positivity.size(); ++c) {
        if (positivity[c]->number(r) == 1.0) by_channel[c].push_back(r);
      }
    }
    // Groups by channel name in character-code order, not channel order.
    std::vector<std::size_t> order(positivity.size());
    for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return in.channels[a].name < in.channels[b].name;
    });
    for (std::size_t c : order) {
      if (!by_channel[c].empty()) groups.push_back({s.label, in.channels[c].name, std::move(by_channel[c])});
    }
  }
  return cluster_group_sheet(in, "Cluster Stats by Marker", "Marker List", groups);
}

}  // namespace vesiq::workbook
