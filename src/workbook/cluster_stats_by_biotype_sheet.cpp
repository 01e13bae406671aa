// "Cluster Stats by Biotype": each sample's clusters grouped by their biotype, groups ordered by
// sample name, then biotype, both by character codes, so that the clusters positive in no
// channel (empty biotype) come first within their sample. Only groups with clusters appear.

#include <algorithm>
#include <utility>

#include "workbook/cluster_group_stats.hpp"
#include "workbook/sheets.hpp"

namespace vesiq::workbook {

SheetTable cluster_stats_by_biotype_sheet(const SummaryInputs& in) {
  const table::Column& biotype = in.cluster_column("Biotype");
  const bool text = biotype.type() == table::ColumnType::text;
  std::vector<ClusterGroup> groups;
  for (const Sample& s : in.samples) {
    // A sample has at most eight biotypes: a short list beats a map.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> by_biotype;
    for (std::size_t r : s.clusters) {
      // A missing biotype is a cluster positive in no channel, like the empty text.
      std::string formatted;
      const std::string* key = &formatted;
      if (!biotype.is_missing(r)) {
        if (text) {
          key = &biotype.texts()[r];
        } else {
          formatted = biotype.format(r);
        }
      }
      auto it = std::find_if(by_biotype.begin(), by_biotype.end(),
                             [&](const auto& g) { return g.first == *key; });
      if (it == by_biotype.end()) it = by_biotype.insert(by_biotype.end(), {*key, {}});
      it->second.push_back(r);
    }
    std::sort(by_biotype.begin(), by_biotype.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [name, rows] : by_biotype) groups.push_back({s.label, name, std::move(rows)});
  }
  return cluster_group_sheet(in, "Cluster Stats by Biotype", "Biotype", groups);
}

}  // namespace vesiq::workbook
