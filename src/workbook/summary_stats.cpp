#include "workbook/summary_stats.hpp"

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
  if (n < 1 || n > 3) return {};
  if (key_list.size() != n) {
    throw WorkbookError("summary workbook: key_list holds " + std::to_string(key_list.size()) +
                        " keys for " + std::to_string(n) + " channels");
  }
  const SummaryInputs in(data_mean_by_dataset, data, populations, key_list, channels,
                         sample_name_csv);

  std::vector<SheetTable> sheets;
  sheets.push_back(key_stats_sheet(in));
  sheets.push_back(sample_parameters_sheet(in));
  sheets.push_back(overall_cluster_stats_sheet(in));
  if (n > 1) {
    std::vector<std::string> taken = {"Key Stats", "Sample Parameters", "Overall Cluster Stats",
                                      "Cluster Stats by Biotype", "Cluster Stats by Marker",
                                      "Dataset Means"};
    for (std::size_t c = 0; c < n; ++c) {
      std::string name = channel_sheet_name(in.channels[c].name, taken);
      taken.push_back(name);
      sheets.push_back(channel_stats_sheet(in, c, std::move(name)));
    }
    sheets.push_back(cluster_stats_by_biotype_sheet(in));
    sheets.push_back(cluster_stats_by_marker_sheet(in));
  }
  sheets.push_back(dataset_means_sheet(in));
  return sheets;
}

std::filesystem::path write_summary(const std::vector<SheetTable>& sheets,
                                    const std::string& file_path,
                                    std::chrono::system_clock::time_point when) {
  if (sheets.empty()) return {};
  const std::filesystem::path target = std::filesystem::path(file_path) / workbook_file_name(when);
  write_workbook(target, sheets);
  return target;
}

}  // namespace vesiq::workbook
