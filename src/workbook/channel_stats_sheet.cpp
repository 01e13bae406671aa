// "{channel} Stats": per sample, how many of its clusters are positive in the channel (means
// over its fields of view) and the channel's localisation counts in positive, negative and all
// clusters. A cluster whose positivity is missing is neither positive nor negative but counts
// among all. "St Dev" is the population form; a median is missing when its selection holds a
// missing count. Two-place rounding throughout except "Total EVs".

#include <cmath>

#include "stats/descriptive.hpp"
#include "workbook/sheets.hpp"
#include "workbook/workbook_error.hpp"

namespace vesiq::workbook {

SheetTable channel_stats_sheet(const SummaryInputs& in, std::size_t channel,
                               std::string sheet_name) {
  const ChannelInfo& x = in.channels.at(channel);
  SheetTable sheet;
  sheet.name = std::move(sheet_name);
  sheet.label_titles = {""};
  sheet.headers = {
      "Total EVs",
      fill("Marker Positivity: Channel {} ({}) (N)", {x.key, x.name}),
      fill("Marker Positivity: Channel {} ({}) (%)", {x.key, x.name}),
      "St Dev",
      fill("Mean {} Counts in {}-Positive EVs", {x.name, x.name}),
      fill("St Dev {} Counts in {}-Positive EVs", {x.name, x.name}),
      fill("Median {} Counts in {}-Positive EVs", {x.name, x.name}),
      fill("Mean {} Counts in {}-Negative EVs", {x.name, x.name}),
      fill("St Dev {} Counts in {}-Negative EVs", {x.name, x.name}),
      fill("Median {} Counts in {}-Negative EVs", {x.name, x.name}),
      fill("Mean {} Counts in All EVs", {x.name}),
      fill("St Dev {} Counts in All EVs", {x.name}),
      fill("Median {} Counts in All EVs", {x.name}),
  };

  const table::Column& evs = in.means_column("EVs");
  const table::Column& merge = in.means_column(x.name + " Merge");
  const table::Column& merge_percent = in.means_column(x.name + " Merge %");
  const table::Column& counts = in.cluster_column(fill("Counts in Channel {} ({})", {x.key, x.name}));
  const table::Column& positivity = in.cluster_column("Positivity in Channel " + x.key);
  if (positivity.type() == table::ColumnType::text) {
    throw WorkbookError("summary workbook: column '" + positivity.name() +
                        "' holds text, not True/False");
  }

  const auto spread = [](std::vector<Cell>& row, const std::vector<double>& v) {
    row.push_back(number_cell(stats::mean(v)));
    row.push_back(number_cell(stats::std_population(v)));
    row.push_back(number_cell(stats::median(v, stats::Missing::propagate)));
  };
  for (const Sample& s : in.samples) {
    std::vector<double> positive, negative;
    for (std::size_t r : s.clusters) {
      const double flag = positivity.number(r);
      if (std::isnan(flag)) continue;
      (flag == 1.0 ? positive : negative).push_back(counts.number(r));
    }
    const std::vector<double> percent = values_at(merge_percent, s.datasets);
    std::vector<Cell> row = {
        number_cell(stats::sum(values_at(evs, s.datasets))),
        number_cell(stats::mean(values_at(merge, s.datasets))),
        number_cell(stats::mean(percent)),
        number_cell(stats::std_population(percent)),
    };
    spread(row, positive);
    spread(row, negative);
    spread(row, values_at(counts, s.clusters));
    sheet.labels.push_back({s.label});
    sheet.values.push_back(std::move(row));
  }
  round_values(sheet, {0});  // "Total EVs" stays exact
  return sheet;
}

}  // namespace vesiq::workbook
