// The one- and two-channel workbooks of the fixture, read back with openpyxl. One channel:
// channel 1 named CD63. Two channels: channel 0 named CD81 and channel 2 named CD63, so that the
// headers carry the keys 0 and 2 and the biotypes sort as empty, CD63, CD81, CD81 + CD63.

#include <gtest/gtest.h>

#include "workbook_expect.hpp"

namespace vesiq::workbook::testing {
namespace {

// The workbook is written once for the whole suite, in SetUpTestSuite, and every test of the suite
// reads the same sheets. The static pointer is null before that call and after TearDownTestSuite,
// so sheet() and workbook_ are only usable inside a test.
class OneChannel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { workbook_ = new WrittenWorkbook({{"1", "CD63"}}, "one"); }
  static void TearDownTestSuite() { delete workbook_; }
  const ReadSheet& sheet(const std::string& name) { return workbook_->sheet(name); }
  static WrittenWorkbook* workbook_;
};
WrittenWorkbook* OneChannel::workbook_ = nullptr;

// Uses channel keys 0 and 2 rather than 0 and 1, so any header that printed a position instead of
// the key would show 1 and fail.
class TwoChannels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    workbook_ = new WrittenWorkbook({{"0", "CD81"}, {"2", "CD63"}}, "two");
  }
  static void TearDownTestSuite() { delete workbook_; }
  const ReadSheet& sheet(const std::string& name) { return workbook_->sheet(name); }
  static WrittenWorkbook* workbook_;
};
WrittenWorkbook* TwoChannels::workbook_ = nullptr;

TEST_F(OneChannel, FourSheets) {
  EXPECT_EQ(sheet_names(workbook_->sheets),
            (std::vector<std::string>{"Key Stats", "Sample Parameters", "Overall Cluster Stats",
                                      "Dataset Means"}));
  expect_no_excluded_lane(workbook_->sheets);
  expect_sample_parameters(sheet("Sample Parameters"));
}

TEST_F(OneChannel, KeyStats) {
  const ReadSheet& s = sheet("Key Stats");
  expect_row(s, 1, 0, {E, "Median Diameter (nm)", "St Dev", "EVs/FOV", "St Dev", "Total EVs",
                       "Counts in Channel 1 (CD63)", "St Dev"});
  // Channel 1 counts are 8v: Sample 10 8, 16, 24; Sample 2 8v for v = 1 2 3 1 2 3 4 5
  // (mean 21, population St Dev 8 * 1.3170 = 10.54); sample 1 16, 32.
  expect_row(s, 2, 0, {"Sample 10", E, 1, 1.5, 0.5, 3, 16, 6.53});
  // Sample 2 gathers A1_FOV1 and A2_FOV1, so EVs/FOV is the mean of 3 and 5, which is 4 with St
  // Dev 1, and Total EVs is 8.
  expect_row(s, 3, 0, {"Sample 2", 5, 2.63, 4, 1, 8, 21, 10.54});
  expect_row(s, 4, 0, {"sample 1", 6, 2, 2, 0, 2, 24, 8});
  // The extent is the last row and last column filled, counted as expect_row counts them. Eight
  // header cells from column 0 end at column 7.
  EXPECT_EQ(extent(s), std::make_pair(4, 7));
  expect_tidy(s, 1, 1);
}

TEST_F(OneChannel, OverallClusterStatsAtFullPrecision) {
  expect_overall(sheet("Overall Cluster Stats"), false);
}

// Only the per-dataset EV count and the shape columns appear here, because one channel yields no
// positivity or biotype columns.
TEST_F(OneChannel, DatasetMeansElevenColumnsAtFullPrecision) {
  const ReadSheet& s = sheet("Dataset Means");
  expect_row(s, 1, 1, {"dataset id", "EVs", "Diameter (nm)", "Number of localizations", "Skew",
                       "Circularity", "Density (nm^-2)", "Area (nm^2)", "Discretized area (nm^2)",
                       "Radius of gyration (nm)", "Length (nm)"});
  expect_dataset_labels(s);
  const int evs[] = {3, 5, 2, 1, 2};
  for (int r = 0; r < 5; ++r) expect_row(s, r + 2, 1, {r + 1, evs[r]});
  // The shape columns start at column 3, right after dataset id (column 1) and EVs (column 2).
  expect_dataset_shapes(s, 3, false);
  EXPECT_EQ(extent(s), std::make_pair(6, 11));
  expect_tidy(s, 1, 1);
}

// The channel sheets come in the channel map's order (CD81, then CD63), not alphabetical order.
// They sit between the overall sheet and the group sheets.
TEST_F(TwoChannels, SheetsInOrder) {
  EXPECT_EQ(sheet_names(workbook_->sheets),
            (std::vector<std::string>{"Key Stats", "Sample Parameters", "Overall Cluster Stats",
                                      "CD81 Stats", "CD63 Stats", "Cluster Stats by Biotype",
                                      "Cluster Stats by Marker", "Dataset Means"}));
  expect_no_excluded_lane(workbook_->sheets);
  expect_sample_parameters(sheet("Sample Parameters"));
}

TEST_F(TwoChannels, KeyStats) {
  const ReadSheet& s = sheet("Key Stats");
  expect_row(s, 1, 0,
             {E, "Median Diameter (nm)", "St Dev", "EVs/FOV", "St Dev", "Total EVs",
              "Marker Positivity: Channel 0 (CD81) (N)", "Marker Positivity: Channel 0 (CD81) (%)",
              "Marker Positivity: Channel 2 (CD63) (N)", "Marker Positivity: Channel 2 (CD63) (%)",
              "Biotype: Single-Positive Channel 0 (CD81) (N)",
              "Biotype: Single-Positive Channel 2 (CD63) (N)",
              "Biotype: Double-Positive Channels 0 + 2 (CD81 + CD63) (N)",
              "Biotype: Single-Positive Channel 0 (CD81) (%)",
              "Biotype: Single-Positive Channel 2 (CD63) (%)",
              "Biotype: Double-Positive Channels 0 + 2 (CD81 + CD63) (%)"});
  // Per field of view (CD81, CD63, both; EVs): A1_FOV1 1 0 1 of 3, A2_FOV1 0 1 1 of 5,
  // B1_FOV1 2 0 0 of 2, C1_FOV1 0 1 0 of 1, C1_FOV2 0 0 0 of 2.
  expect_row(s, 2, 0, {"Sample 10", E, 1, 1.5, 0.5, 3, 0, 0, 0.5, 50, 0, 0.5, 0, 0, 50, 0});
  // Worked from the per-FOV comment: CD81 counts include the double-positive, so A1 has 2 of 3 and
  // A2 has 1 of 5. That gives N (2+1)/2 = 1.5 and % (66.67+20)/2 = 43.33. Double-positive is 1 in
  // each, so N is 1 and % is (33.33+20)/2 = 26.67.
  expect_row(s, 3, 0,
             {"Sample 2", 5, 2.63, 4, 1, 8, 1.5, 43.33, 1.5, 36.67, 0.5, 0.5, 1, 16.67, 10, 26.67});
  // sample 1 is B1_FOV1 alone, with both EVs single CD81-positive, so its St Devs are 0 and CD81
  // is 100%.
  expect_row(s, 4, 0, {"sample 1", 6, 2, 2, 0, 2, 2, 100, 0, 0, 2, 0, 0, 100, 0, 0});
  EXPECT_EQ(extent(s), std::make_pair(4, 15));
  expect_tidy(s, 1, 1);
}

TEST_F(TwoChannels, OverallClusterStatsAtFullPrecision) {
  expect_overall(sheet("Overall Cluster Stats"), false);
}

TEST_F(TwoChannels, ChannelSheetsCarryTheChannelKeys) {
  // Channel 2 here is named CD63; its sheet shows channel 2's flags and counts.
  expect_channel_sheet(sheet("CD81 Stats"), "0", "CD81", channel0_rows());
  expect_channel_sheet(sheet("CD63 Stats"), "2", "CD63", channel2_rows());
}

// Sample 10 has two biotype rows, the empty biotype and CD63, because one of its FOVs holds a CD63
// cluster. The merged ranges cover only samples spanning more than one row.
TEST_F(TwoChannels, ClusterStatsByBiotypeAtFullPrecision) {
  expect_group_sheet(sheet("Cluster Stats by Biotype"), "Biotype",
                     {{"Sample 10", E, {12, 13}},
                      {E, "CD63", {11}},
                      {"Sample 2", E, {3, 4, 7, 8}},
                      {E, "CD63", {5}},
                      {E, "CD81", {2}},
                      {E, "CD81 + CD63", {1, 6}},
                      {"sample 1", "CD81", {9, 10}}},
                     {"A4:A5", "A6:A9"}, false);
  // Clusters 1 and 6 (v = 1, 3): Skew 0.125 and 0.375, std 0.1767766952966369 unrounded.
  expect_row(sheet("Cluster Stats by Biotype"), 9, 8, {0.25, 0.1767766952966369, 0.25});
}

// Marker groups count a double-positive cluster under each of its markers, so clusters 1 and 6
// appear under both CD63 and CD81.
TEST_F(TwoChannels, ClusterStatsByMarkerAtFullPrecision) {
  // A sample with a single group (Sample 10, sample 1) has an unmerged cell.
  expect_group_sheet(sheet("Cluster Stats by Marker"), "Marker List",
                     {{"Sample 10", "CD63", {11}},
                      {"Sample 2", "CD63", {1, 5, 6}},
                      {E, "CD81", {1, 2, 6}},
                      {"sample 1", "CD81", {9, 10}}},
                     {"A5:A6"}, false);
}

TEST_F(TwoChannels, DatasetMeansRoundedToTwoPlaces) {
  const ReadSheet& s = sheet("Dataset Means");
  expect_row(s, 1, 1,
             {"dataset id", "EVs", "Total Channel 0 Positivity (N) (CD81)",
              "Total Channel 0 Positivity (%) (CD81)", "Total Channel 2 Positivity (N) (CD63)",
              "Total Channel 2 Positivity (%) (CD63)", "Channel 0 Single-Positive (N) (CD81)",
              "Channel 2 Single-Positive (N) (CD63)",
              "Channels 0 + 2 Double-Positive (N) (CD81 + CD63)",
              "Channel 0 Single-Positive (%) (CD81)", "Channel 2 Single-Positive (%) (CD63)",
              "Channels 0 + 2 Double-Positive (%) (CD81 + CD63)", "Diameter (nm)",
              "Number of localizations", "Skew", "Circularity", "Density (nm^-2)", "Area (nm^2)",
              "Discretized area (nm^2)", "Radius of gyration (nm)", "Length (nm)"});
  expect_dataset_labels(s);
  // Dataset 1 is A1_FOV1, with 3 EVs: CD81 2 (66.67%), CD63 1 (33.33%), and one each of single
  // CD81 and double.
  expect_row(s, 2, 1, {1, 3, 2, 66.67, 1, 33.33, 1, 0, 1, 33.33, 0, 33.33});
  expect_row(s, 3, 1, {2, 5, 1, 20, 2, 40, 0, 1, 1, 0, 20, 20});
  expect_row(s, 4, 1, {3, 2, 2, 100, 0, 0, 2, 0, 0, 100, 0, 0});
  expect_row(s, 5, 1, {4, 1, 0, 0, 1, 100, 0, 1, 0, 0, 100, 0});
  // Dataset 5 has EVs but no positive cluster, so every count and percentage is 0.
  expect_row(s, 6, 1, {5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // With ten positivity and biotype columns inserted after EVs, the shape columns now start at
  // column 13, and this sheet is checked as rounded.
  expect_dataset_shapes(s, 13, true);
  EXPECT_EQ(extent(s), std::make_pair(6, 21));
  expect_tidy(s, 1, 1);
}

}  // namespace
}  // namespace vesiq::workbook::testing
