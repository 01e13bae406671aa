// The workbook's tables from a cluster table that holds only the columns the workbook names as
// read (what a run that keeps no cluster table classifies) are those of the whole table, for
// one, two and three channels.

#include <gtest/gtest.h>

#include "workbook/summary_stats.hpp"
#include "workbook_fixture.hpp"

namespace vesiq::workbook::testing {
namespace {

TEST(SummaryClusterColumns, SheetsFromTheNamedColumnsOnly) {
  const std::vector<data::ChannelMap> maps = {
      {{"1", "CD63"}}, {{"0", "CD81"}, {"2", "CD63"}}, {{"0", "CD81"}, {"1", "CD63"}, {"2", "CD9"}}};
  for (const data::ChannelMap& channels : maps) {
    SCOPED_TRACE(channels.size());
    const Classified whole = classify(channels);
    data::PreProcessResult some = data::preProcess(
        loaded_clusters(), sample_table(), channels, data::ClassifiedColumns{summary_cluster_columns(channels)});
    add_norm_columns(some.data_mean_by_dataset, some.populations);
    EXPECT_LT(some.data.column_count(), whole.result.data.column_count());

    const auto sheets_of = [&](const data::PreProcessResult& r) {
      return summary_sheets(r.data_mean_by_dataset, r.data, r.populations, r.key_list, channels, sample_table());
    };
    const std::vector<SheetTable> expected = sheets_of(whole.result);
    const std::vector<SheetTable> got = sheets_of(some);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(got[i].name, expected[i].name);
      EXPECT_EQ(got[i].labels, expected[i].labels);
      EXPECT_EQ(got[i].values, expected[i].values);
    }
  }
}

}  // namespace
}  // namespace vesiq::workbook::testing
