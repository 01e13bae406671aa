/*
 * Builds a sheet with one row per cluster group, in the given order. For each shape metric there
 * is a header group of mean, sample standard deviation and median over the group's clusters. The
 * sample and the group name are the row's two labels.
 */
#include "workbook/cluster_group_stats.hpp"

#include "stats/descriptive.hpp"

namespace vesiq::workbook {

SheetTable cluster_group_sheet(const SummaryInputs& in, std::string sheet_name,
                               std::string group_title, const std::vector<ClusterGroup>& groups) {
  SheetTable sheet;
  sheet.name = std::move(sheet_name);
  sheet.label_titles = {"Sample Name", std::move(group_title)};
  sheet.merge_first_label = true;
  std::vector<const table::Column*> metrics;
  for (const std::string& m : shape_metrics()) {
    sheet.groups.push_back({m, {"mean", "std", "median"}});
    metrics.push_back(&in.cluster_column(m));
  }
  for (const ClusterGroup& g : groups) {
    std::vector<Cell> row;
    for (const table::Column* c : metrics) {
      const std::vector<double> v = values_at(*c, g.clusters);
      row.push_back(number_cell(stats::mean(v)));
      row.push_back(number_cell(stats::std_sample(v)));
      row.push_back(number_cell(stats::median(v)));
    }
    sheet.labels.push_back({g.sample, text_cell(g.name)});
    sheet.values.push_back(std::move(row));
  }
  // Rounding applies only with exactly three channels; any other count keeps full precision.
  if (in.channels.size() == 3) round_values(sheet);
  return sheet;
}

}  // namespace vesiq::workbook
