/*
 * Builds the summary workbook's sheets and writes them into a timestamped file. The overload
 * without a time takes the system clock's current time and calls the timed one, which feeds
 * summary_sheets straight into write_summary. summary_sheets checks the channel count against
 * `key_list`, builds one SummaryInputs that every sheet maker reads, lists the makers in workbook
 * order, and runs them as up to two executor tasks that take positions from a shared atomic
 * counter, with the two cluster-wide sheets handed out first. Each failure is caught for its own
 * sheet and rethrown after all tasks end, in workbook order.
 */
#include "workbook/summary_stats.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>

#include "base/executor.hpp"
#include "workbook/file_name.hpp"
#include "workbook/sheet_names.hpp"
#include "workbook/sheets.hpp"
#include "workbook/summary_inputs.hpp"
#include "workbook/workbook_writer.hpp"

namespace vesiq::workbook {

std::filesystem::path summaryStats(const table::Table& data_mean_by_dataset,
                                   const table::Table& data,
                                   const data::PopulationMap& populations,
                                   const std::string& file_path,
                                   const std::vector<std::string>& key_list,
                                   const data::ChannelMap& channels,
                                   const table::Table& sample_name_csv) {
  return summaryStats(data_mean_by_dataset, data, populations, file_path, key_list, channels,
                      sample_name_csv, std::chrono::system_clock::now());
}

std::filesystem::path summaryStats(const table::Table& data_mean_by_dataset,
                                   const table::Table& data,
                                   const data::PopulationMap& populations,
                                   const std::string& file_path,
                                   const std::vector<std::string>& key_list,
                                   const data::ChannelMap& channels,
                                   const table::Table& sample_name_csv,
                                   std::chrono::system_clock::time_point when) {
  return write_summary(
      summary_sheets(data_mean_by_dataset, data, populations, key_list, channels, sample_name_csv),
      file_path, when);
}

std::vector<SheetTable> summary_sheets(const table::Table& data_mean_by_dataset,
                                       const table::Table& data,
                                       const data::PopulationMap& populations,
                                       const std::vector<std::string>& key_list,
                                       const data::ChannelMap& channels,
                                       const table::Table& sample_name_csv) {
  const std::size_t n = channels.size();
  // No channel or more than three gives an empty list, which write_summary turns into an empty
  // path with no file.
  if (n < 1 || n > 3) return {};
  // The keys must pair one to one with the channels: three channels with two keys throws "key_list
  // holds 2 keys for 3 channels".
  if (key_list.size() != n) {
    throw WorkbookError("summary workbook: key_list holds " + std::to_string(key_list.size()) +
                        " keys for " + std::to_string(n) + " channels");
  }
  const SummaryInputs in(data_mean_by_dataset, data, populations, key_list, channels,
                         sample_name_csv);

  // Each sheet is made from `in` alone, so they are made side by side, the ones that go
  // through every cluster first; the workbook keeps their order.
  std::vector<std::function<SheetTable()>> makers;
  // `in` is captured by reference, so every maker has to run before this function returns.
  makers.emplace_back([&] { return key_stats_sheet(in); });
  makers.emplace_back([&] { return sample_parameters_sheet(in); });
  makers.emplace_back([&] { return overall_cluster_stats_sheet(in); });
  std::vector<std::size_t> heavy_first;  // positions in `makers`
  if (n > 1) {
    // Starts with the fixed sheet names, and each channel sheet's name is added as it is chosen,
    // so a later channel cannot get a name that is already used.
    std::vector<std::string> taken = {"Key Stats", "Sample Parameters", "Overall Cluster Stats",
                                      "Cluster Stats by Biotype", "Cluster Stats by Marker",
                                      "Dataset Means"};
    for (std::size_t c = 0; c < n; ++c) {
      std::string name = channel_sheet_name(in.channels[c].name, taken);
      taken.push_back(name);
      // `c` and `name` are captured by value because the loop moves on before the maker runs.
      makers.emplace_back([&in, c, name = std::move(name)] { return channel_stats_sheet(in, c, name); });
    }
    // Records the positions the next two makers are about to get: with two channels `makers` holds
    // 5 entries here, so the biotype and marker sheets land at 5 and 6.
    heavy_first = {makers.size(), makers.size() + 1};
    makers.emplace_back([&] { return cluster_stats_by_biotype_sheet(in); });
    makers.emplace_back([&] { return cluster_stats_by_marker_sheet(in); });
  }
  makers.emplace_back([&] { return dataset_means_sheet(in); });
  // Appends every other position in order, so each maker appears exactly once: with two channels
  // the order is 5, 6, 0, 1, 2, 3, 4, 7. With one channel the list starts empty and becomes 0 to
  // 3.
  for (std::size_t i = 0; i < makers.size(); ++i) {
    if (std::find(heavy_first.begin(), heavy_first.end(), i) == heavy_first.end()) heavy_first.push_back(i);
  }

  std::vector<SheetTable> sheets(makers.size());
  std::vector<std::exception_ptr> errors(makers.size());
  // Each fetch-and-increment hands out one entry of `heavy_first`, so no sheet is made twice, and
  // a task stops once the counter passes the end.
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t k; (k = next++) < heavy_first.size();) {
      const std::size_t i = heavy_first[k];
      try {
        // Each slot of `sheets` and `errors` is written by one task only, at the maker's own
        // index, so the workbook order holds whichever task makes the sheet.
        sheets[i] = makers[i]();
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  // Two tasks where the executor has more than one thread: the sheets are few.
  base::parallel_for(base::Executor::current().concurrency() > 1 ? 2 : 1, [&](std::size_t) { work(); });
  // The failure of the first sheet that failed, as when they are made one after another.
  for (const std::exception_ptr& e : errors) {
    // `errors` is in sheet order, so the rethrown failure belongs to the earliest failing sheet,
    // not the one that failed first in time.
    if (e) std::rethrow_exception(e);
  }
  return sheets;
}

std::vector<std::string> summary_cluster_columns(const data::ChannelMap& channels) {
  std::vector<std::string> names = shape_metrics();
  names.emplace_back("Sample Name");
  names.emplace_back("Biotype");
  for (const data::Channel& c : channels) {
    // A channel with key "0" and name "CD81" gives "Counts in Channel 0 (CD81)" and "Positivity in
    // Channel 0".
    names.push_back("Counts in Channel " + c.key + " (" + c.name + ")");
    names.push_back("Positivity in Channel " + c.key);
  }
  return names;
}

std::filesystem::path write_summary(const std::vector<SheetTable>& sheets,
                                    const std::string& file_path,
                                    std::chrono::system_clock::time_point when) {
  if (sheets.empty()) return {};
  // The file name comes from `when` alone, so two writes with the same time target the same path.
  const std::filesystem::path target = std::filesystem::path(file_path) / workbook_file_name(when);
  write_workbook(target, sheets);
  return target;
}

}  // namespace vesiq::workbook
