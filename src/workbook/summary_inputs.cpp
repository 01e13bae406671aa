/*
 * Gathers what every sheet builder reads. The constructor resolves each channel key to its name
 * and builds the single, pair and, with three channels, triple populations in a fixed order,
 * finding each in the population map. It then groups the cluster table by sample name and attaches
 * the matching dataset means rows. Column lookups throw WorkbookError naming the table and the
 * column. Free helpers turn columns into number vectors, fill "{}" templates and list the shape
 * metrics.
 */
#include "workbook/summary_inputs.hpp"

#include <map>

#include "stats/descriptive.hpp"

#include "workbook/workbook_error.hpp"

namespace vesiq::workbook {

namespace {

const table::Column& column_of(const table::Table& table, std::string_view name,
                               std::string_view table_name) {
  if (const table::Column* c = table.find(name)) return *c;
  std::string message = "summary workbook: the " + std::string(table_name) + " has no column '" +
                        std::string(name) + "'";
  // The Norm columns are added to the dataset means table by another step, so their absence points
  // at the order of the steps.
  if (name.ends_with(" Norm")) {
    message += " (the biotype distribution figure adds the Norm columns; it runs first)";
  }
  throw WorkbookError(message);
}

}  // namespace

std::vector<TextGroup> group_by_text(const table::Column& column) {
  // std::map orders groups by key, so groups come out in ascending byte order of their text, not
  // in order of first appearance.
  std::map<std::string, TextGroup> groups;
  const bool text = column.type() == table::ColumnType::text;
  for (std::size_t r = 0; r < column.size(); ++r) {
    if (column.is_missing(r)) continue;
    // Non-text columns are grouped by the text that column.format gives for the cell.
    std::string key = text ? column.texts()[r] : column.format(r);
    auto [it, added] = groups.try_emplace(key);
    // The label comes from the first row of each group; later rows only add their indices.
    if (added) {
      it->second.key = key;
      it->second.label = cell_of(column, r);
    }
    it->second.rows.push_back(r);
  }
  std::vector<TextGroup> out;
  out.reserve(groups.size());
  for (auto& [key, group] : groups) out.push_back(std::move(group));
  return out;
}

SummaryInputs::SummaryInputs(const table::Table& data_mean_by_dataset, const table::Table& data,
                             const data::PopulationMap& population_map,
                             const std::vector<std::string>& key_list,
                             const data::ChannelMap& channel_map,
                             const table::Table& sample_name_csv)
    : means(data_mean_by_dataset), clusters(data), sample_table(sample_name_csv) {
  for (const std::string& key : key_list) {
    const std::string* name = data::channel_name(channel_map, key);
    if (!name) {
      throw WorkbookError("summary workbook: channel key '" + key + "' is not in the channel map");
    }
    channels.push_back({key, *name});
  }

  std::vector<std::vector<std::size_t>> sets;
  const std::size_t n = channels.size();
  // Order for three channels: {0}, {1}, {2}, {0,1}, {0,2}, {1,2}, {0,1,2}; for two: {0}, {1},
  // {0,1}; for one: {0}.
  for (std::size_t a = 0; a < n; ++a) sets.push_back({a});
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = a + 1; b < n; ++b) sets.push_back({a, b});
  }
  if (n == 3) sets.push_back({0, 1, 2});
  for (auto& members : sets) {
    std::string key;
    for (std::size_t m : members) {
      // For {0, 2} the key is the first and third channel keys joined by population_separator.
      if (!key.empty()) key += data::population_separator;
      key += channels[m].key;
    }
    const data::Population* found = nullptr;
    for (const data::Population& p : population_map) {
      // There is no break, so when the map holds a key more than once the last entry is used.
      if (p.key == key) found = &p;
    }
    if (!found) {
      throw WorkbookError("summary workbook: population '" + key +
                          "' is not in the population map");
    }
    populations.push_back({std::move(members), found->name});
  }

  std::map<std::string, std::vector<std::size_t>> datasets_of;
  // Dataset rows are matched by the sample-name key; a sample with clusters but no dataset rows
  // keeps an empty datasets list.
  for (TextGroup& g : group_by_text(means_column("Sample Name"))) {
    datasets_of[g.key] = std::move(g.rows);
  }
  // samples follows the cluster table's groups, so samples appear in sorted key order.
  for (TextGroup& g : group_by_text(cluster_column("Sample Name"))) {
    Sample s{g.key, std::move(g.label), std::move(g.rows), {}};
    if (auto it = datasets_of.find(s.name); it != datasets_of.end()) s.datasets = it->second;
    samples.push_back(std::move(s));
  }
}

const table::Column& SummaryInputs::cluster_column(std::string_view name) const {
  return column_of(clusters, name, "cluster table");
}

const table::Column& SummaryInputs::means_column(std::string_view name) const {
  return column_of(means, name, "dataset means table");
}

std::vector<double> values_at(const table::Column& column, std::span<const std::size_t> rows) {
  std::vector<double> out;
  out.reserve(rows.size());
  switch (column.type()) {
    case table::ColumnType::real: {
      const auto& v = column.reals();
      for (std::size_t r : rows) out.push_back(v.at(r));
      break;
    }
    case table::ColumnType::whole: {
      const table::WholeCells v = column.wholes();
      for (std::size_t r : rows) {
        // Whole columns track missing cells separately, so those become stats::missing rather than
        // a number.
        out.push_back(v.missing(r) ? stats::missing : static_cast<double>(v.at(r)));
      }
      break;
    }
    default:
      // Every other type goes through column.number for each row.
      for (std::size_t r : rows) out.push_back(column.number(r));
  }
  return out;
}

std::string fill(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Placeholders beyond the supplied values stay as a literal "{}", and values beyond the
    // placeholders are ignored. Example: fill("Channel {} ({})", {"0", "CD81"}) gives "Channel 0
    // (CD81)".
    if (format[i] == '{' && i + 1 < format.size() && format[i + 1] == '}' && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

const std::vector<std::string>& shape_metrics() {
  // A function-local static, built once on the first call. Its order fixes the order of the metric
  // columns in sheets that use it.
  static const std::vector<std::string> metrics = {
      "Number of localizations", "Diameter (nm)",          "Skew",
      "Circularity",             "Density (nm^-2)",        "Area (nm^2)",
      "Discretized area (nm^2)", "Radius of gyration (nm)", "Length (nm)"};
  return metrics;
}

}  // namespace vesiq::workbook
