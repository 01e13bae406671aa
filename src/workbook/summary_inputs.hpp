#pragma once
// The inputs of the summary workbook as the sheet builders see them: the two tables, the
// channels A, B, C in key order, their populations, and the sample list.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/channels.hpp"
#include "data/populations.hpp"
#include "table/table.hpp"
#include "workbook/sheet_table.hpp"

namespace vesiq::workbook {

struct ChannelInfo {
  std::string key;   // "0", "1" or "2"
  std::string name;  // e.g. CD81
};

struct PopulationInfo {
  std::vector<std::size_t> members;  // positions among the channels: 0 = A, 1 = B, 2 = C
  std::string name;                  // e.g. CD81 + CD63
};

// Rows that share one key text.
struct TextGroup {
  std::string key;
  Cell label;  // the key as written into the sheet (a number stays a number)
  std::vector<std::size_t> rows;
};

// The rows of a table grouped by the text of one column, groups in character-code order of the
// text (upper case before lower case, "Sample 10" before "Sample 2"). A number column groups by
// its cells' decimal text. Missing cells belong to no group.
std::vector<TextGroup> group_by_text(const table::Column& column);

struct Sample {
  std::string name;
  Cell label;
  std::vector<std::size_t> clusters;  // its rows of the cluster table
  std::vector<std::size_t> datasets;  // its rows of the dataset means table
};

class SummaryInputs {
 public:
  // Throws WorkbookError when a channel of `key_list` is not in the channel map, a population
  // is not in the population map, or "Sample Name" is absent.
  SummaryInputs(const table::Table& data_mean_by_dataset, const table::Table& data,
                const data::PopulationMap& populations, const std::vector<std::string>& key_list,
                const data::ChannelMap& channels, const table::Table& sample_name_csv);

  const table::Table& means;         // one row per dataset
  const table::Table& clusters;      // one row per cluster
  const table::Table& sample_table;  // the sample table after lane exclusion
  std::vector<ChannelInfo> channels;        // A, B, C: `key_list` order
  std::vector<PopulationInfo> populations;  // A; B; C; A + B; A + C; B + C; A + B + C
  std::vector<Sample> samples;              // the sample list: distinct cluster sample names

  // Columns by name; WorkbookError naming the table and the column when absent.
  const table::Column& cluster_column(std::string_view name) const;
  const table::Column& means_column(std::string_view name) const;
};

// The cells of `rows` as numbers, NaN for missing ones. Throws for a text column.
std::vector<double> values_at(const table::Column& column, std::span<const std::size_t> rows);

// Fills the {} of a header format in turn: fill("Channel {} ({})", {"0", "CD81"}).
std::string fill(std::string_view format, std::initializer_list<std::string_view> values);

// The nine shape metrics in the order of the grouped sheets ("Overall Cluster Stats", the
// cluster statistics by biotype and by marker).
const std::vector<std::string>& shape_metrics();

}  // namespace vesiq::workbook
