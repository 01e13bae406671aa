/*
 * Groups the means table's rows by sample, then summarises one column per group. sample_rows maps
 * each name to its first position in the list, scans the Sample Name cells once, then copies the
 * rows to repeated names; sample_stats gathers the column's numbers at each group's rows into one
 * reused buffer and takes their mean and population deviation.
 */
#include "figures/sample_stats.hpp"

#include <map>

#include "figures/sample_order.hpp"
#include "stats/descriptive.hpp"

namespace vesiq::figures {

std::vector<std::vector<std::size_t>> sample_rows(const table::Table& table, std::span<const std::string> samples) {
  std::map<std::string, std::size_t, std::less<>> position;
  // With {"A", "B", "A"}, A maps to 0, so A's rows fill only rows[0] until the loop below copies
  // them to rows[2].
  for (std::size_t i = 0; i < samples.size(); ++i) position.emplace(samples[i], i);  // first wins on repeats
  std::vector<std::vector<std::size_t>> rows(samples.size());
  const auto names = cell_texts(table.col(sample_name_column));
  for (std::size_t r = 0; r < names.size(); ++r) {
    if (!names[r]) continue;
    if (auto it = position.find(*names[r]); it != position.end()) rows[it->second].push_back(r);
  }
  // A name listed twice in an order list stands twice on the axis with the same rows.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // at cannot throw here: every listed name was added to position above.
    const std::size_t first = position.at(samples[i]);
    if (first != i) rows[i] = rows[first];
  }
  return rows;
}

SampleStats sample_stats(const table::Table& table, std::string_view column,
                         const std::vector<std::vector<std::size_t>>& rows) {
  const std::vector<double> values = table.col(column).numbers();
  SampleStats out;
  out.mean.reserve(rows.size());
  out.std.reserve(rows.size());
  std::vector<double> picked;
  for (const auto& sample : rows) {
    picked.clear();
    for (std::size_t r : sample) picked.push_back(values[r]);
    out.mean.push_back(stats::mean(picked));
    out.std.push_back(stats::std_population(picked));
  }
  return out;
}

SampleStats sample_stats(const table::Table& table, std::string_view column, std::span<const std::string> samples) {
  return sample_stats(table, column, sample_rows(table, samples));
}

}  // namespace vesiq::figures
