// The three-channel workbook of the fixture (channels 0 CD81, 1 CD63, 2 CD9), read back with
// openpyxl and compared, sheet by sheet and cell by cell, with values worked out by hand.

#include <gtest/gtest.h>

#include "workbook/summary_stats.hpp"
#include "workbook_expect.hpp"

namespace vesiq::workbook::testing {
namespace {

class ThreeChannels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    workbook_ = new WrittenWorkbook({{"0", "CD81"}, {"1", "CD63"}, {"2", "CD9"}}, "three");
  }
  static void TearDownTestSuite() { delete workbook_; }
  const ReadSheet& sheet(const std::string& name) { return workbook_->sheet(name); }
  static WrittenWorkbook* workbook_;
};
WrittenWorkbook* ThreeChannels::workbook_ = nullptr;

TEST_F(ThreeChannels, SheetsInOrder) {
  EXPECT_EQ(sheet_names(workbook_->sheets),
            (std::vector<std::string>{"Key Stats", "Sample Parameters", "Overall Cluster Stats",
                                      "CD81 Stats", "CD63 Stats", "CD9 Stats",
                                      "Cluster Stats by Biotype", "Cluster Stats by Marker",
                                      "Dataset Means"}));
  expect_no_excluded_lane(workbook_->sheets);
}

TEST_F(ThreeChannels, KeyStats) {
  const ReadSheet& s = sheet("Key Stats");
  expect_row(s, 1, 0,
             {E,
              "Median Diameter (nm)",
              "St Dev",
              "EVs/FOV",
              "St Dev",
              "Total EVs",
              "Marker Positivity: Channel 0 (CD81) (N)",
              "Marker Positivity: Channel 0 (CD81) (%)",
              "Marker Positivity: Channel 1 (CD63) (N)",
              "Marker Positivity: Channel 1 (CD63) (%)",
              "Marker Positivity: Channel 2 (CD9) (N)",
              "Marker Positivity: Channel 2 (CD9) (%)",
              "Biotype: Single-Positive Channel 0 (CD81) (N)",
              "Biotype: Single-Positive Channel 1 (CD63) (N)",
              "Biotype: Single-Positive Channel 2 (CD9) (N)",
              "Biotype: Double-Positive Channels 0 + 1 (CD81 + CD63) (N)",
              "Biotype: Double-Positive Channels 0 + 2 (CD81 + CD9) (N)",
              "Biotype: Double-Positive Channels 1 + 2 (CD63 + CD9) (N)",
              "Biotype: Triple-Positive Channels 0 + 1 + 2 (CD81 + CD63 + CD9) (N)",
              "Biotype: Single-Positive Channel 0 (CD81) (%)",
              "Biotype: Single-Positive Channel 1 (CD63) (%)",
              "Biotype: Single-Positive Channel 2 (CD9) (%)",
              "Biotype: Double-Positive Channels 0 + 1 (CD81 + CD63) (%)",
              "Biotype: Double-Positive Channels 0 + 2 (CD81 + CD9) (%)",
              "Biotype: Double-Positive Channels 1 + 2 (CD63 + CD9) (%)",
              "Biotype: Triple-Positive Channels 0 + 1 + 2 (CD81 + CD63 + CD9) (%)"});
  // Sample 10: diameters -, 4, 6 (cluster 11 has no area, so no median); fields of view of 1
  // and 2 clusters: C1_FOV1 holds one CD9 cluster, C1_FOV2 one CD63 cluster of two.
  expect_row(s, 2, 0, {"Sample 10", E, 1, 1.5, 0.5, 3,
                       0, 0, 0.5, 25, 0.5, 50,
                       0, 0.5, 0.5, 0, 0, 0, 0,
                       0, 25, 50, 0, 0, 0, 0});
  // Sample 2: diameters 2 4 6 | 2 4 6 8 10: median 5, population St Dev sqrt(6.9375) = 2.634;
  // 3 and 5 clusters: EVs/FOV 4, St Dev 1, total 8. CD81 positive 2 of 3 and 1 of 5: mean
  // 1.5 and (66.67 + 20) / 2 = 43.33 (not the pooled 37.5).
  expect_row(s, 3, 0, {"Sample 2", 5, 2.63, 4, 1, 8,
                       1.5, 43.33, 2, 46.67, 1.5, 36.67,
                       0.5, 1, 0, 0, 0.5, 0.5, 0.5,
                       16.67, 20, 0, 0, 10, 10, 16.67});
  // sample 1: one field of view: St Dev of EVs/FOV 0; both clusters CD81 + CD63.
  expect_row(s, 4, 0, {"sample 1", 6, 2, 2, 0, 2,
                       2, 100, 2, 100, 0, 0,
                       0, 0, 0, 2, 0, 0, 0,
                       0, 0, 0, 100, 0, 0, 0});
  EXPECT_EQ(extent(s), std::make_pair(4, 25));
  EXPECT_TRUE(s.merges.empty());
  expect_tidy(s, 1, 1);
}

TEST_F(ThreeChannels, SampleParameters) {
  const ReadSheet& s = sheet("Sample Parameters");
  expect_sample_parameters(s);
  expect_tidy(s, 1, 1);
}

TEST_F(ThreeChannels, OverallClusterStatsRoundedToTwoPlaces) {
  const ReadSheet& s = sheet("Overall Cluster Stats");
  expect_overall(s, true);
  expect_tidy(s, 3, 1);
}

TEST_F(ThreeChannels, ChannelSheets) {
  struct Case {
    std::string sheet, key, name;
    std::vector<std::vector<Want>> rows;  // Sample 10, Sample 2, sample 1
  };
  // Counts in channel 0/1/2 are 4v/8v/16v. Empty: no positive (or negative) cluster, or a
  // median over a selection with a missing count (cluster 12, channel 2).
  const std::vector<Case> cases = {
      {"CD81 Stats", "0", "CD81", channel0_rows()},
      {"CD63 Stats", "1", "CD63",
       {{3, 0.5, 25, 25, 24, 0, 24, 12, 4, 12, 16, 6.53, 16},
        {8, 2, 46.67, 13.33, 18, 13.11, 12, 24, 5.66, 24, 21, 10.54, 20},
        {2, 2, 100, 0, 24, 8, 24, E, E, E, 24, 8, 24}}},
      {"CD9 Stats", "2", "CD9", channel2_rows()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    expect_channel_sheet(sheet(c.sheet), c.key, c.name, c.rows);
  }
  // Columns C and D repeat Key Stats' marker positivity of the channel.
  const ReadSheet& key = sheet("Key Stats");
  for (int r = 2; r <= 4; ++r) {
    EXPECT_EQ(sheet("CD63 Stats").cell(ref(r, 2))->at("v"), key.cell(ref(r, 8))->at("v"));
    EXPECT_EQ(sheet("CD63 Stats").cell(ref(r, 3))->at("v"), key.cell(ref(r, 9))->at("v"));
  }
}

TEST_F(ThreeChannels, ClusterStatsByBiotype) {
  const ReadSheet& s = sheet("Cluster Stats by Biotype");
  // Character-code order within each sample, the empty biotype first.
  expect_group_sheet(s, "Biotype",
                     {{"Sample 10", E, {12}},
                      {E, "CD63", {13}},
                      {E, "CD9", {11}},
                      {"Sample 2", E, {3, 7}},
                      {E, "CD63", {4, 8}},
                      {E, "CD63 + CD9", {5}},
                      {E, "CD81", {2}},
                      {E, "CD81 + CD63 + CD9", {1}},
                      {E, "CD81 + CD9", {6}},
                      {"sample 1", "CD81 + CD63", {9, 10}}},
                     {"A4:A6", "A7:A12"}, true);
  // By hand: the single cluster 13 (v = 3) has mean and median but no std; cluster 11 has no
  // area, so its diameter and area cells are all empty; clusters 3 and 7 (v = 3, 4) have
  // Skew mean 0.4375 -> 0.44 and std 0.0884 -> 0.09.
  expect_row(s, 5, 2, {30, E, 30});
  expect_row(s, 6, 5, {E, E, E});
  expect_row(s, 6, 17, {E, E, E});
  expect_row(s, 7, 8, {0.44, 0.09, 0.44});
}

TEST_F(ThreeChannels, ClusterStatsByMarker) {
  const ReadSheet& s = sheet("Cluster Stats by Marker");
  // Cluster 1 (all three channels) counts in each of Sample 2's three groups; cluster 8 has a
  // missing channel 2 flag and counts only for CD63; cluster 3, 7 and 12 (no channel) nowhere.
  expect_group_sheet(s, "Marker List",
                     {{"Sample 10", "CD63", {13}},
                      {E, "CD9", {11}},
                      {"Sample 2", "CD63", {1, 4, 5, 8}},
                      {E, "CD81", {1, 2, 6}},
                      {E, "CD9", {1, 5, 6}},
                      {"sample 1", "CD63", {9, 10}},
                      {E, "CD81", {9, 10}}},
                     {"A4:A5", "A6:A8", "A9:A10"}, true);
  // CD63 of Sample 2: localisations 10, 10, 20, 50: mean 22.5, std 18.93, median 15.
  expect_row(s, 6, 2, {22.5, 18.93, 15});
}

TEST_F(ThreeChannels, DatasetMeans) {
  const ReadSheet& s = sheet("Dataset Means");
  expect_row(s, 1, 1,
             {"dataset id",
              "EVs",
              "Total Channel 0 Positivity (N) (CD81)",
              "Total Channel 0 Positivity (%) (CD81)",
              "Total Channel 1 Positivity (N) (CD63)",
              "Total Channel 1 Positivity (%) (CD63)",
              "Total Channel 2 Positivity (N) (CD9)",
              "Total Channel 2 Positivity (%) (CD9)",
              "Channel 0 Single-Positive (N) (CD81)",
              "Channel 1 Single-Positive (N) (CD63)",
              "Channel 2 Single-Positive (N) (CD9)",
              "Channels 0 + 1 Double-Positive (N) (CD81 + CD63)",
              "Channels 0 + 2 Double-Positive (N) (CD81 + CD9)",
              "Channels 1 + 2 Double-Positive (N) (CD63 + CD9)",
              "Channels 0 + 1 + 2 Triple-Positive (N) (CD81 + CD63 + CD9)",
              "Channel 0 Single-Positive (%) (CD81)",
              "Channel 1 Single-Positive (%) (CD63)",
              "Channel 2 Single-Positive (%) (CD9)",
              "Channels 0 + 1 Double-Positive (%) (CD81 + CD63)",
              "Channels 0 + 2 Double-Positive (%) (CD81 + CD9)",
              "Channels 1 + 2 Double-Positive (%) (CD63 + CD9)",
              "Channels 0 + 1 + 2 Triple-Positive (%) (CD81 + CD63 + CD9)",
              "Diameter (nm)",
              "Number of localizations",
              "Skew",
              "Circularity",
              "Density (nm^-2)",
              "Area (nm^2)",
              "Discretized area (nm^2)",
              "Radius of gyration (nm)",
              "Length (nm)"});
  expect_dataset_labels(s);
  // id, EVs, merges (N, %) per channel, populations (N), populations (%).
  expect_row(s, 2, 1, {1, 3, 2, 66.67, 1, 33.33, 1, 33.33,
                       1, 0, 0, 0, 0, 0, 1, 33.33, 0, 0, 0, 0, 0, 33.33});
  expect_row(s, 3, 1, {2, 5, 1, 20, 3, 60, 2, 40,
                       0, 2, 0, 0, 1, 1, 0, 0, 40, 0, 0, 20, 20, 0});
  expect_row(s, 4, 1, {3, 2, 2, 100, 2, 100, 0, 0,
                       0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0});
  expect_row(s, 5, 1, {4, 1, 0, 0, 0, 0, 1, 100,
                       0, 0, 1, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0});
  expect_row(s, 6, 1, {5, 2, 0, 0, 1, 50, 0, 0,
                       0, 1, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0});
  // Skew 0.125 (C1_FOV1) -> 0.12 and 0.375 (A2_FOV1, B1_FOV1) -> 0.38: halves to even.
  expect_dataset_shapes(s, 23, true);
  EXPECT_EQ(extent(s), std::make_pair(6, 31));
  expect_tidy(s, 1, 1);
}

}  // namespace
}  // namespace vesiq::workbook::testing
