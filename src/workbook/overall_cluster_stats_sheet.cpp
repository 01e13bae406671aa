// "Overall Cluster Stats": per sample, the spread of the per-field-of-view values across its
// fields of view (the dataset means table grouped by "Sample Name"). "std" is the sample form
// (divisor N - 1), medians leave missing values out. Full precision with one or two channels,
// two-place rounding with three.

#include "stats/descriptive.hpp"
#include "stats/distinct.hpp"
#include "workbook/sheets.hpp"

namespace vesiq::workbook {

namespace {

// Distinct non-missing values of the cells at `rows`.
double count_distinct(const table::Column& column, std::span<const std::size_t> rows) {
  if (column.type() == table::ColumnType::text) {
    std::vector<std::string> texts;
    for (std::size_t r : rows) {
      if (!column.is_missing(r)) texts.push_back(column.texts()[r]);
    }
    return static_cast<double>(stats::distinct_sorted(std::span<const std::string>(texts)).size());
  }
  const std::vector<double> v = values_at(column, rows);
  return static_cast<double>(stats::distinct_sorted(std::span<const double>(v)).size());
}

}  // namespace

SheetTable overall_cluster_stats_sheet(const SummaryInputs& in) {
  SheetTable sheet;
  sheet.name = "Overall Cluster Stats";
  sheet.label_titles = {"Sample Name"};
  sheet.groups = {{"EVs", {"sum", "mean", "std", "median"}},
                  {"Lane", {"nunique"}},
                  {"dataset id", {"nunique"}},
                  {"Chip #", {"nunique"}}};
  for (const std::string& m : shape_metrics()) sheet.groups.push_back({m, {"mean", "std", "median"}});

  const table::Column& evs = in.means_column("EVs");
  const table::Column* distinct[] = {&in.means_column("Lane"), &in.means_column("dataset id"),
                                     &in.means_column("Chip #")};
  std::vector<const table::Column*> metrics;
  for (const std::string& m : shape_metrics()) metrics.push_back(&in.means_column(m));

  for (const TextGroup& g : group_by_text(in.means_column("Sample Name"))) {
    const std::vector<double> e = values_at(evs, g.rows);
    std::vector<Cell> row = {number_cell(stats::sum(e)), number_cell(stats::mean(e)),
                             number_cell(stats::std_sample(e)), number_cell(stats::median(e))};
    for (const table::Column* c : distinct) row.push_back(count_distinct(*c, g.rows));
    for (const table::Column* c : metrics) {
      const std::vector<double> v = values_at(*c, g.rows);
      row.push_back(number_cell(stats::mean(v)));
      row.push_back(number_cell(stats::std_sample(v)));
      row.push_back(number_cell(stats::median(v)));
    }
    sheet.labels.push_back({g.label});
    sheet.values.push_back(std::move(row));
  }
  if (in.channels.size() == 3) round_values(sheet);
  return sheet;
}

}  // namespace vesiq::workbook
