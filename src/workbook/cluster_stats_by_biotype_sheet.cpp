// "Cluster Stats by Biotype": each sample's clusters grouped by their biotype, groups ordered by
// sample name, then biotype, both by character codes, so that the clusters positive in no
// channel (empty biotype) come first within their sample. Only groups with clusters appear.

#include <map>
#include <utility>

#include "workbook/cluster_group_stats.hpp"
#include "workbook/sheets.hpp"

namespace vesiq::workbook {

SheetTable cluster_stats_by_biotype_sheet(const SummaryInputs& in) {
  const table::Column& biotype = in.cluster_column("Biotype");
  std::vector<ClusterGroup> groups;
  for (const Sample& s : in.samples) {
    std::map<std::string, std::vector<std::size_t>> by_biotype;
    for (std::size_t r : s.clusters) {
      // A missing biotype is a cluster positive in no channel, like the empty text.
      by_biotype[biotype.is_missing(r) ? std::string() : biotype.format(r)].push_back(r);
    }
    for (auto& [name, rows] : by_biotype) groups.push_back({s.label, name, std::move(rows)});
  }
  return cluster_group_sheet(in, "Cluster Stats by Biotype", "Biotype", groups);
}

}  // namespace vesiq::workbook
