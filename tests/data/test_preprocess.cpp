/*
 * Tests the classification step by building cluster tables with cluster_table and a sample table
 * with sample_table, then running preProcess with channel maps of one to three channels. Each test
 * checks the classified per-cluster table (data) or the per-dataset means table
 * (data_mean_by_dataset): column names, order and types, population keys, Biotype texts,
 * per-dataset counts, merge columns, diameters, row order, the lane join, a chosen column subset
 * and a handed-over input table. Classification regroups rows, so tests find a cluster again
 * through its "cluster" id with row_of rather than by input position.
 */
#include "data/preprocess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "data/preprocess_tables.hpp"

namespace vesiq::data {
namespace {

using namespace vesiq::data::testing;

// Channel maps pair a channel key with a name. With kOne and kTwo, channel 2 has no name, so its
// counts keep their input column name and its positivity takes no part in the populations.
const ChannelMap kOne = {{"0", "A"}};
const ChannelMap kTwo = {{"0", "A"}, {"1", "B"}};
const ChannelMap kThree = {{"0", "A"}, {"1", "B"}, {"2", "C"}};

// The single sample row has lane "L_", which is what lane_of gives for every "L_FOV…" dataset.
// Every such cluster therefore survives the inner join and gets Sample Name "Sample 1" and Chip #
// 3.
Table one_lane_samples() { return sample_table({{"L_", "Sample 1", 3}}); }

// The .at lookup throws on a row past the end, so a lost row fails the test instead of reading out
// of range.
const std::string& text_at(const Table& t, std::string_view column, std::size_t row) {
  return t.col(column).texts().at(row);
}
// The value is checked to be present first, because wholes() also holds some number for missing
// cells. A failure names the column and row.
std::int64_t whole_at(const Table& t, std::string_view column, std::size_t row) {
  EXPECT_FALSE(t.col(column).is_missing(row)) << column << " row " << row;
  return t.col(column).wholes().at(row);
}

// Expected means order: "dataset", the eight shape metrics (with the "-ized" spellings), counts
// renamed with channel names, the populations, the first-value columns, and then merge columns.
// Merge columns appear only when there are two or more channels.
TEST(PreProcess, DatasetMeansColumnOrderForEachChannelMap) {
  const std::vector<std::string> shapes = {
      "Number of localizations", "Skew", "Circularity", "Density (nm^-2)", "Area (nm^2)",
      "Discretized area (nm^2)", "Radius of gyration (nm)", "Length (nm)"};
  const std::vector<std::string> firsts = {"Diameter (nm)", "FOV",  "Lane",      "Chip #",
                                           "Sample Name",   "EVs", "dataset id"};
  // Concatenates the name groups in the order given.
  const auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    ChannelMap channels;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {kOne, join({{"dataset"}, shapes, {"Counts in Channel 0 (A)", "A"}, firsts})},
      {kTwo, join({{"dataset"}, shapes,
                   {"Counts in Channel 0 (A)", "Counts in Channel 1 (B)", "A", "B", "A + B"},
                   firsts, {"A Merge", "B Merge", "A Merge %", "B Merge %"}})},
      {kThree,
       join({{"dataset"}, shapes,
             {"Counts in Channel 0 (A)", "Counts in Channel 1 (B)", "Counts in Channel 2 (C)", "A",
              "B", "C", "A + B", "A + C", "B + C", "A + B + C"},
             firsts,
             {"A Merge", "B Merge", "C Merge", "A Merge %", "B Merge %", "C Merge %"}})},
      {{{"1", "TetTrio"}, {"2", "Pan-EV"}},
       join({{"dataset"}, shapes,
             {"Counts in Channel 1 (TetTrio)", "Counts in Channel 2 (Pan-EV)", "TetTrio",
              "Pan-EV", "TetTrio + Pan-EV"},
             firsts, {"TetTrio Merge", "Pan-EV Merge", "TetTrio Merge %", "Pan-EV Merge %"}})},
      {{{"0", "CD81"}, {"2", "CD9"}},
       join({{"dataset"}, shapes,
             {"Counts in Channel 0 (CD81)", "Counts in Channel 2 (CD9)", "CD81", "CD9",
              "CD81 + CD9"},
             firsts, {"CD81 Merge", "CD9 Merge", "CD81 Merge %", "CD9 Merge %"}})},
  };
  // Only column names are compared, so one cluster is enough for every case.
  const Table clusters = cluster_table({{.dataset = "L_FOV1"}});
  for (const Case& c : cases) {
    const auto r = preProcess(clusters, one_lane_samples(), c.channels);
    // Index 9 is the first counts column: "dataset" is 0 and the eight shapes are 1 to 8. Printing
    // it on failure tells which channel map failed.
    EXPECT_EQ(r.data_mean_by_dataset.names(), c.expected) << c.expected[9];
  }
}

// key_list follows the map's keys in order. Populations list the single channels first, then the
// combinations, with both keys and names joined by " + ".
TEST(PreProcess, KeysAndPopulationsFollowTheChannelKeys) {
  const Table clusters = cluster_table({{.dataset = "L_FOV1"}});
  {
    const auto r = preProcess(clusters, one_lane_samples(), {{"1", "TetTrio"}, {"2", "Pan-EV"}});
    EXPECT_EQ(r.key_list, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(r.populations.size(), 3U);
    EXPECT_EQ(r.populations[2].key, "1 + 2");
    EXPECT_EQ(r.populations[2].name, "TetTrio + Pan-EV");
    // Counts of the unnamed channel keep their input name; the named ones are renamed.
    EXPECT_TRUE(r.data.has("Counts in Channel 0"));
    // Named channels get their name appended in parentheses. Channel 1 is named TetTrio here, so
    // channel 0's counts must not take that name.
    EXPECT_TRUE(r.data.has("Counts in Channel 1 (TetTrio)"));
    EXPECT_FALSE(r.data.has("Counts in Channel 1"));
    EXPECT_TRUE(r.data.has("Pan-EV Positivity"));
    EXPECT_FALSE(r.data.has("Counts in Channel 0 (TetTrio)"));
  }
  {
    // Three channels give seven populations: three singles, three pairs in key order, then the
    // triple.
    const auto r = preProcess(clusters, one_lane_samples(), kThree);
    std::vector<std::string> keys, names;
    for (const auto& p : r.populations) {
      keys.push_back(p.key);
      names.push_back(p.name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1", "2", "0 + 1", "0 + 2", "1 + 2",
                                              "0 + 1 + 2"}));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "A + B", "A + C", "B + C",
                                               "A + B + C"}));
  }
}

// The classified table keeps the input columns (with shape names respelled and named counts
// renamed) and the carried "cluster", "Lane" and "FOV". Then come Diameter, the joined Sample Name
// and Chip #, the population counts, text positivity per named channel, Biotype and EVs.
TEST(PreProcess, ClassifiedTableColumns) {
  const Table clusters = cluster_table({{.dataset = "L_FOV1"}});
  const auto r = preProcess(clusters, one_lane_samples(), kTwo);
  EXPECT_EQ(r.data.names(),
            (std::vector<std::string>{
                "dataset", "dataset id", "Number of localizations", "Skew", "Circularity",
                "Density (nm^-2)", "Area (nm^2)", "Discretized area (nm^2)",
                "Radius of gyration (nm)", "Length (nm)", "Counts in Channel 0 (A)",
                "Counts in Channel 1 (B)", "Counts in Channel 2", "Positivity in Channel 0",
                "Positivity in Channel 1", "Positivity in Channel 2", "cluster", "Lane", "FOV",
                "Diameter (nm)", "Sample Name", "Chip #", "A", "B", "A + B", "A Positivity",
                "B Positivity", "Biotype", "EVs"}));
  // The input boolean positivity column keeps its boolean type alongside the new text columns.
  EXPECT_EQ(r.data.col("Positivity in Channel 0").type(), table::ColumnType::boolean);
  EXPECT_EQ(r.data.col("Chip #").type(), table::ColumnType::whole);
  EXPECT_EQ(r.data.col("EVs").type(), table::ColumnType::whole);
  EXPECT_EQ(r.data.col("A + B").type(), table::ColumnType::whole);
  // In the means table, counts, EVs, Chip # and merge counts stay whole numbers. Merge percentages
  // and averaged metrics such as Number of localizations are real, even though localisations are
  // whole in the input.
  const Table& m = r.data_mean_by_dataset;
  EXPECT_EQ(m.col("A + B").type(), table::ColumnType::whole);
  EXPECT_EQ(m.col("EVs").type(), table::ColumnType::whole);
  EXPECT_EQ(m.col("Chip #").type(), table::ColumnType::whole);
  EXPECT_EQ(m.col("A Merge").type(), table::ColumnType::whole);
  EXPECT_EQ(m.col("A Merge %").type(), table::ColumnType::real);
  EXPECT_EQ(m.col("Number of localizations").type(), table::ColumnType::real);
}

TEST(PreProcess, BiotypeTableRowByRow) {
  // Every combination of the three positivity columns, one cluster each (id = bit pattern).
  std::vector<Cluster> clusters;
  // Bit 0 sets channel 0, bit 1 channel 1 and bit 2 channel 2. The id equals the bit pattern, so
  // row_of(r.data, bits) finds each combination.
  for (std::int64_t bits = 0; bits < 8; ++bits) {
    clusters.push_back({.dataset = "L_FOV1",
                        .positive = {bits & 1 ? Y : N, bits & 2 ? Y : N, bits & 4 ? Y : N},
                        .id = bits});
  }
  const Table table = cluster_table(clusters);
  struct Case {
    const ChannelMap* channels;
    std::vector<std::string> biotype_by_bits;  // index: bits of channels 0, 1, 2
  };
  const ChannelMap a_c = {{"0", "A"}, {"2", "C"}};
  // Biotype is the population name of the mapped channels that are positive; unmapped channels are
  // ignored. For example, with a_c and bits 6 (channels 1 and 2 positive) only channel 2 counts,
  // giving "C". No positive mapped channel gives an empty text, and the check before the
  // comparison makes sure it is not missing.
  const std::vector<Case> cases = {
      {&kOne, {"", "A", "", "A", "", "A", "", "A"}},
      {&kTwo, {"", "A", "B", "A + B", "", "A", "B", "A + B"}},
      {&kThree, {"", "A", "B", "A + B", "C", "A + C", "B + C", "A + B + C"}},
      {&a_c, {"", "A", "", "A", "C", "A + C", "C", "A + C"}},
  };
  for (const Case& c : cases) {
    const auto r = preProcess(table, one_lane_samples(), *c.channels);
    for (std::int64_t bits = 0; bits < 8; ++bits) {
      const std::size_t row = row_of(r.data, bits);
      EXPECT_FALSE(r.data.col("Biotype").is_missing(row));
      EXPECT_EQ(text_at(r.data, "Biotype", row), c.biotype_by_bits[bits])
          << c.channels->size() << " channels, positive bits " << bits;
    }
  }
}

TEST(PreProcess, PositivityTextsAndMissingValues) {
  const Table table = cluster_table({
      {.dataset = "L_FOV1", .positive = {Y, N, N}, .id = 1},
      {.dataset = "L_FOV1", .positive = {M, Y, N}, .id = 2},  // missing channel 0
      {.dataset = "L_FOV1", .positive = {M, M, N}, .id = 3},  // missing: counts as negative
  });
  // Cluster 2 has channel 0 missing and channel 1 positive. Its A Positivity is missing while its
  // Biotype is still "B", so a missing truth is left out of the positivity text but treated as
  // negative in the Biotype.
  const auto r = preProcess(table, one_lane_samples(), kTwo);
  const Column& a = r.data.col("A Positivity");
  const Column& b = r.data.col("B Positivity");
  EXPECT_EQ(text_at(r.data, "A Positivity", row_of(r.data, 1)), "Positive");
  EXPECT_EQ(text_at(r.data, "B Positivity", row_of(r.data, 1)), "Negative");
  EXPECT_TRUE(a.is_missing(row_of(r.data, 2)));
  EXPECT_EQ(text_at(r.data, "Biotype", row_of(r.data, 2)), "B");
  EXPECT_TRUE(a.is_missing(row_of(r.data, 3)));
  EXPECT_TRUE(b.is_missing(row_of(r.data, 3)));
  EXPECT_EQ(text_at(r.data, "Biotype", row_of(r.data, 3)), "");
  // The input booleans stay as they were.
  EXPECT_EQ(r.data.col("Positivity in Channel 0").bools()[row_of(r.data, 2)], Truth::missing);
}

TEST(PreProcess, PositivityColumnWithoutAnyValue) {
  // A positivity column whose cells are all empty is read as a number column of NaN.
  Table table = cluster_table({
      {.dataset = "L_FOV1", .positive = {Y, N, N}, .id = 1},
      {.dataset = "L_FOV1", .positive = {N, N, N}, .id = 2},
  });
  // The channel 1 positivity column is replaced by a real column of NaN, the form an all-empty
  // column takes when read. Every B Positivity cell becomes missing, and the Biotype is decided by
  // channel 0 alone.
  table.set(Column::real("Positivity in Channel 1", {nan, nan}));
  const auto r = preProcess(table, one_lane_samples(), kTwo);
  EXPECT_EQ(r.data.col("B Positivity").count_missing(), 2U);
  EXPECT_EQ(text_at(r.data, "Biotype", row_of(r.data, 1)), "A");
  EXPECT_EQ(text_at(r.data, "Biotype", row_of(r.data, 2)), "");
}

TEST(PreProcess, RowsGroupedByLastChannelPositivity) {
  // Last channel is key 1 here; the rows keep their input order inside each group.
  const Table table = cluster_table({
      {.dataset = "L_FOV1", .positive = {N, M, N}, .id = 0},
      {.dataset = "L_FOV1", .positive = {N, Y, N}, .id = 1},
      {.dataset = "L_FOV1", .positive = {Y, N, N}, .id = 2},
      {.dataset = "L_FOV2", .positive = {N, Y, N}, .id = 3},
      {.dataset = "L_FOV2", .positive = {N, N, Y}, .id = 4},
      {.dataset = "L_FOV1", .positive = {N, M, N}, .id = 5},
  });
  const auto r = preProcess(table, one_lane_samples(), kTwo);
  // Channel 1 is the last key in kTwo. The expected order puts negatives first (ids 2, 4), then
  // positives (1, 3), then missing (0, 5), each group in input order. Channel 2's positivity (id
  // 4) has no effect because it is not in the map.
  EXPECT_EQ(r.data.col("cluster").wholes(), (std::vector<std::int64_t>{2, 4, 1, 3, 0, 5}));
}

TEST(PreProcess, CountsPerDatasetAndNoChannelCluster) {
  const Table table = cluster_table({
      {.dataset = "L_FOV1", .positive = {Y, N, N}, .id = 0},
      {.dataset = "L_FOV1", .positive = {Y, Y, N}, .id = 1},
      {.dataset = "L_FOV1", .positive = {N, N, N}, .id = 2},  // positive for no channel
      {.dataset = "L_FOV2", .positive = {N, Y, N}, .id = 3},
  });
  // L_FOV1 has three clusters, so EVs is 3 for each of them. A counts clusters positive for A
  // alone (id 0) and A + B those positive for both (id 1); no L_FOV1 cluster is B alone. These
  // per-dataset numbers repeat on every row of that dataset.
  const auto r = preProcess(table, one_lane_samples(), kTwo);
  for (std::int64_t id : {0, 1, 2}) {
    const std::size_t row = row_of(r.data, id);
    EXPECT_EQ(whole_at(r.data, "EVs", row), 3);
    EXPECT_EQ(whole_at(r.data, "A", row), 1);
    EXPECT_EQ(whole_at(r.data, "B", row), 0);
    EXPECT_EQ(whole_at(r.data, "A + B", row), 1);
  }
  const std::size_t other = row_of(r.data, 3);
  EXPECT_EQ(whole_at(r.data, "EVs", other), 1);
  EXPECT_EQ(whole_at(r.data, "B", other), 1);

  const Table& m = r.data_mean_by_dataset;
  const std::size_t fov1 = row_of(m, std::string("L_FOV1"));
  EXPECT_EQ(whole_at(m, "EVs", fov1), 3);
  // The populations add up to less than EVs: the no-channel cluster is in none of them.
  EXPECT_EQ(whole_at(m, "A", fov1) + whole_at(m, "B", fov1) + whole_at(m, "A + B", fov1), 2);
  // A Merge counts every cluster positive for A in any population: A (1) plus A + B (1) gives 2. A
  // Merge % is 100 × 2 / 3. B Merge is 0 + 1 = 1.
  EXPECT_EQ(whole_at(m, "A Merge", fov1), 2);
  EXPECT_EQ(whole_at(m, "B Merge", fov1), 1);
  EXPECT_DOUBLE_EQ(m.col("A Merge %").reals()[fov1], 200.0 / 3.0);
}

TEST(PreProcess, MergeColumnsTwoChannels) {
  // 10 clusters: 3 A only, 2 A + B, 5 B only.
  std::vector<Cluster> clusters;
  for (int i = 0; i < 3; ++i) clusters.push_back({.dataset = "L_FOV1", .positive = {Y, N, N}});
  for (int i = 0; i < 2; ++i) clusters.push_back({.dataset = "L_FOV1", .positive = {Y, Y, N}});
  for (int i = 0; i < 5; ++i) clusters.push_back({.dataset = "L_FOV1", .positive = {N, Y, N}});
  // A Merge = 3 + 2 = 5, which is 50% of 10 EVs. B Merge = 5 + 2 = 7, which is 70%.
  const auto r = preProcess(cluster_table(clusters), one_lane_samples(), kTwo);
  const Table& m = r.data_mean_by_dataset;
  ASSERT_EQ(m.rows(), 1U);
  EXPECT_EQ(whole_at(m, "EVs", 0), 10);
  EXPECT_EQ(whole_at(m, "A Merge", 0), 5);
  EXPECT_EQ(m.col("A Merge %").reals()[0], 50.0);
  EXPECT_EQ(whole_at(m, "B Merge", 0), 7);
  EXPECT_EQ(m.col("B Merge %").reals()[0], 70.0);
}

TEST(PreProcess, MergeColumnsThreeChannels) {
  // One cluster per combination, plus two more A + B + C: every channel is in 4 + 2 of them.
  std::vector<Cluster> clusters;
  for (int bits = 0; bits < 8; ++bits) {
    clusters.push_back(
        {.dataset = "L_FOV1", .positive = {bits & 1 ? Y : N, bits & 2 ? Y : N, bits & 4 ? Y : N}});
  }
  // These three extra clusters make A + B + C = 1 + 2 = 3 and C only = 1 + 1 = 2. The merge counts
  // become A = 4 + 2 = 6, B = 6 and C = 4 + 2 + 1 = 7, so C Merge % = 700 / 11.
  clusters.push_back({.dataset = "L_FOV1", .positive = {Y, Y, Y}});
  clusters.push_back({.dataset = "L_FOV1", .positive = {Y, Y, Y}});
  clusters.push_back({.dataset = "L_FOV1", .positive = {N, N, Y}});  // one more C only
  const auto r = preProcess(cluster_table(clusters), one_lane_samples(), kThree);
  const Table& m = r.data_mean_by_dataset;
  EXPECT_EQ(whole_at(m, "EVs", 0), 11);
  EXPECT_EQ(whole_at(m, "A + B + C", 0), 3);
  EXPECT_EQ(whole_at(m, "C", 0), 2);
  EXPECT_EQ(whole_at(m, "A Merge", 0), 6);
  EXPECT_EQ(whole_at(m, "B Merge", 0), 6);
  EXPECT_EQ(whole_at(m, "C Merge", 0), 7);
  EXPECT_DOUBLE_EQ(m.col("C Merge %").reals()[0], 700.0 / 11.0);
}

TEST(PreProcess, DiameterFromArea) {
  const double pi = std::numbers::pi;
  // Diameter is 2·sqrt(area/π). Area 100π gives 20 and 400π gives 40; a NaN area gives a NaN
  // diameter. The means skip that NaN, so the mean area is (100π + 400π) / 2 = 250π.
  const Table table = cluster_table({
      {.dataset = "L_FOV1", .area = 100 * pi, .id = 0},
      {.dataset = "L_FOV1", .area = 400 * pi, .id = 1},
      {.dataset = "L_FOV1", .area = nan, .id = 2},
  });
  const auto r = preProcess(table, one_lane_samples(), kOne);
  const auto& d = r.data.col("Diameter (nm)").reals();
  EXPECT_DOUBLE_EQ(d[row_of(r.data, 0)], 20.0);
  EXPECT_DOUBLE_EQ(d[row_of(r.data, 1)], 40.0);
  EXPECT_TRUE(std::isnan(d[row_of(r.data, 2)]));
  // The mean of the diameters (30), not the diameter of the mean area (31.6...).
  EXPECT_DOUBLE_EQ(r.data_mean_by_dataset.col("Diameter (nm)").reals()[0], 30.0);
  EXPECT_DOUBLE_EQ(r.data_mean_by_dataset.col("Area (nm^2)").reals()[0], 250 * pi);
}

TEST(PreProcess, DatasetRowsInCharacterCodeOrder) {
  const Table table = cluster_table({
      {.dataset = "L_FOV2"}, {.dataset = "L_FOV10"}, {.dataset = "L_FOV1"}, {.dataset = "L_FOV10"},
  });
  const auto r = preProcess(table, one_lane_samples(), kOne);
  // Datasets are sorted by plain character comparison, not numerically. "L_FOV1" comes before
  // "L_FOV10", which comes before "L_FOV2", because the shorter prefix sorts first and '1' < '2'.
  // L_FOV10 has two clusters, so its EVs is 2.
  EXPECT_EQ(r.data_mean_by_dataset.col("dataset").texts(),
            (std::vector<std::string>{"L_FOV1", "L_FOV10", "L_FOV2"}));
  EXPECT_EQ(r.data_mean_by_dataset.col("EVs").wholes(), (std::vector<std::int64_t>{1, 2, 1}));
  EXPECT_EQ(r.data_mean_by_dataset.col("FOV").texts(),
            (std::vector<std::string>{"1", "10", "2"}));
}

TEST(PreProcess, MeansSkipMissingAndFirstTakesFirstPresent) {
  // Cluster 0 has an empty FOV, so cluster_table marks its FOV missing. Cluster 1 has a NaN skew.
  // L_FOV4's only cluster has both a NaN skew and a missing FOV.
  const Table table = cluster_table({
      {.dataset = "L_FOV1", .skew = 1.0, .id = 0, .fov = ""},  // FOV missing in the first row
      {.dataset = "L_FOV1", .skew = nan, .id = 1},
      {.dataset = "L_FOV1", .skew = 4.0, .id = 2},
      {.dataset = "L_FOV3", .area = 9.0, .skew = -2.5, .id = 7, .counts = {5, 6, 7}},
      {.dataset = "L_FOV4", .skew = nan, .id = 8, .fov = ""},
  });
  const auto r = preProcess(table, one_lane_samples(), kOne);
  const Table& m = r.data_mean_by_dataset;
  const std::size_t fov1 = row_of(m, std::string("L_FOV1"));
  // The skew mean skips the NaN: (1 + 4) / 2 = 2.5. FOV takes the first present value, "1" from
  // cluster 1, because cluster 0's FOV is missing. The dataset id is 100 because L_FOV1 is the
  // first dataset to appear.
  EXPECT_DOUBLE_EQ(m.col("Skew").reals()[fov1], 2.5);
  EXPECT_EQ(text_at(m, "FOV", fov1), "1");
  EXPECT_EQ(whole_at(m, "dataset id", fov1), 100);
  EXPECT_EQ(text_at(m, "Lane", fov1), "L_");
  EXPECT_EQ(text_at(m, "Sample Name", fov1), "Sample 1");
  EXPECT_EQ(whole_at(m, "Chip #", fov1), 3);
  // A single cluster: the means are its own values.
  const std::size_t fov3 = row_of(m, std::string("L_FOV3"));
  EXPECT_EQ(m.col("Skew").reals()[fov3], -2.5);
  EXPECT_EQ(m.col("Area (nm^2)").reals()[fov3], 9.0);
  EXPECT_EQ(m.col("Discretized area (nm^2)").reals()[fov3], 18.0);
  // cluster_table sets localisations to 10 × (id + 1), so id 7 gives 80. The discretised area is 2
  // × 9 = 18.
  EXPECT_EQ(m.col("Number of localizations").reals()[fov3], 80.0);
  EXPECT_EQ(m.col("Counts in Channel 0 (A)").reals()[fov3], 5.0);
  // Nothing present at all: the mean and the first value are missing.
  const std::size_t fov4 = row_of(m, std::string("L_FOV4"));
  EXPECT_TRUE(std::isnan(m.col("Skew").reals()[fov4]));
  EXPECT_TRUE(m.col("FOV").is_missing(fov4));
}

TEST(PreProcess, InnerJoinOnLane) {
  const Table table = cluster_table({
      {.dataset = "B_FOV1", .id = 0},
      {.dataset = "A_FOV1", .id = 1},
      {.dataset = "X_FOV1", .id = 2},  // lane without a sample row: dropped
      {.dataset = "B_FOV2", .id = 3},
  });
  const Table samples = sample_table({{"A_", "alpha", 1}, {"B_", "beta", 2}});
  // X_ has no sample row and is dropped. The remaining rows keep input order (0, 1, 3) because
  // with kOne all are negative for the last channel. Each row takes its Sample Name and Chip #
  // from its own lane.
  const auto r = preProcess(table, samples, kOne);
  EXPECT_EQ(r.data.col("cluster").wholes(), (std::vector<std::int64_t>{0, 1, 3}));
  EXPECT_EQ(r.data.col("Sample Name").texts(), (std::vector<std::string>{"beta", "alpha", "beta"}));
  EXPECT_EQ(r.data.col("Chip #").wholes(), (std::vector<std::int64_t>{2, 1, 2}));
  EXPECT_FALSE(r.data.has(""));  // the sample table's row labels stay behind
  // The means table is still sorted by dataset name, whatever order the join leaves.
  EXPECT_EQ(r.data_mean_by_dataset.col("dataset").texts(),
            (std::vector<std::string>{"A_FOV1", "B_FOV1", "B_FOV2"}));
}

TEST(PreProcess, EmptyJoinGivesEmptyTables) {
  const Table table = cluster_table({{.dataset = "X_FOV1"}});
  // No lane matches, so both tables have no rows. The means table still carries its full column
  // set, merge percentages included.
  const auto r = preProcess(table, one_lane_samples(), kTwo);
  EXPECT_EQ(r.data.rows(), 0U);
  EXPECT_EQ(r.data_mean_by_dataset.rows(), 0U);
  EXPECT_TRUE(r.data_mean_by_dataset.has("B Merge %"));
}

TEST(PreProcess, InputTablesStayUnchanged) {
  const Table table = cluster_table({{.dataset = "L_FOV1", .positive = {Y, N, N}}});
  const Table samples = one_lane_samples();
  const auto names_before = table.names();
  // Classifying must not rename or add columns in the caller's table. A second run on the same
  // input must give the same column names.
  const auto first = preProcess(table, samples, kTwo);
  EXPECT_EQ(table.names(), names_before);
  const auto second = preProcess(table, samples, kTwo);  // a second run on the same tables
  EXPECT_EQ(second.data.names(), first.data.names());
}

// Per-cluster counts come from their dataset, and a cluster without a dataset name gets none;
// classifying a table handed over (its columns let go as they are taken, their memory reused)
// gives the same cells as classifying a table that stays.
TEST(PreProcess, CountsPerDatasetAndHandedOverTable) {
  // L_FOV1 holds ids 0, 2 and 3, so EVs is 3. A counts ids 0 and 3 (id 3's missing channel 2
  // counts as negative), giving 2, and A + B counts id 2. L_FOV2's only counted cluster is id 1,
  // because id 4's dataset is made missing.
  Table table = cluster_table({
      {.dataset = "L_FOV1", .positive = {Y, N, N}, .id = 0},
      {.dataset = "L_FOV2", .positive = {N, N, Y}, .id = 1},
      {.dataset = "L_FOV1", .positive = {Y, Y, N}, .id = 2},
      {.dataset = "L_FOV1", .positive = {Y, N, M}, .id = 3},
      {.dataset = "L_FOV2", .positive = {N, N, N}, .id = 4},
  });
  // Row 4 (id 4) loses its dataset name. It stays in the classified table, but every per-dataset
  // count on it is missing.
  table.col("dataset").set_missing(4);
  const auto kept = preProcess(table, one_lane_samples(), kThree);
  struct Case {
    std::int64_t id;
    std::int64_t evs, a, a_b;
  };
  for (const Case& c : {Case{0, 3, 2, 1}, Case{2, 3, 2, 1}, Case{3, 3, 2, 1}, Case{1, 1, 0, 0}}) {
    const std::size_t row = row_of(kept.data, c.id);
    EXPECT_EQ(whole_at(kept.data, "EVs", row), c.evs) << c.id;
    EXPECT_EQ(whole_at(kept.data, "A", row), c.a) << c.id;
    EXPECT_EQ(whole_at(kept.data, "A + B", row), c.a_b) << c.id;
  }
  const std::size_t orphan = row_of(kept.data, 4);
  for (std::string_view name : {"EVs", "A", "C", "A + B + C"}) EXPECT_TRUE(kept.data.col(name).is_missing(orphan)) << name;

  // Taking every row index builds columns with cells of their own. The copy is then passed as an
  // rvalue so preProcess may release its columns as it goes.
  std::vector<std::size_t> all(table.rows());
  for (std::size_t r = 0; r < all.size(); ++r) all[r] = r;
  Table handed;
  for (const Column& c : table) handed.add(c.take(all));  // cells of its own, shared with nothing
  const auto moved = preProcess(std::move(handed), one_lane_samples(), kThree);
  ASSERT_EQ(moved.data.names(), kept.data.names());
  for (const Column& c : kept.data) {
    // Comparing formatted cells checks every column type, missing cells included, in one way.
    for (std::size_t r = 0; r < c.size(); ++r) EXPECT_EQ(moved.data.col(c.name()).format(r), c.format(r)) << c.name();
  }
}

// Naming the columns wanted leaves the others out and changes nothing else: the wanted columns
// hold the cells of a whole classification in its order, the means table is the same, and the
// checks see the whole table (a channel colliding with an unwanted carried-along column still
// fails). Rows regrouped (cells copied) and rows in place (columns handed on) alike.
TEST(PreProcess, WantedColumnsOnly) {
  // "no such column" names nothing and is simply left out.
  const ClassifiedColumns wanted{{"cluster", "Skew", "Biotype", "Diameter (nm)", "Sample Name", "B Positivity",
                                  "Counts in Channel 1 (B)", "A + B", "no such column"}};
  // The result follows the classified table's column order, not the order of the wanted list.
  const std::vector<std::string> expected = {"Skew",        "Counts in Channel 1 (B)", "cluster", "Diameter (nm)",
                                             "Sample Name", "A + B",                   "B Positivity", "Biotype"};
  // In the first fixture, channel 2 (the last key of kThree) is Y, N and M, so the rows are
  // regrouped. In the second it is N for both, so the rows keep their input order.
  const std::vector<std::vector<Cluster>> fixtures = {
      {{.dataset = "L_FOV1", .positive = {Y, N, Y}, .skew = 3, .id = 0},
       {.dataset = "L_FOV2", .positive = {N, Y, N}, .area = 9, .id = 1},
       {.dataset = "L_FOV1", .positive = {Y, Y, M}, .id = 2}},
      {{.dataset = "L_FOV1", .positive = {Y, Y, N}, .id = 0}, {.dataset = "L_FOV2", .positive = {N, N, N}, .id = 1}},
  };
  for (const auto& fixture : fixtures) {
    const Table table = cluster_table(fixture);
    const auto whole = preProcess(table, one_lane_samples(), kThree);
    // The copy is moved in so that the wanted-columns run gets a handed-over table while `table`
    // stays for the full run.
    Table handed = table;
    const auto some = preProcess(std::move(handed), one_lane_samples(), kThree, wanted);
    ASSERT_EQ(some.data.names(), expected);
    ASSERT_EQ(some.data.rows(), whole.data.rows());
    for (const Column& c : some.data) {
      for (std::size_t r = 0; r < c.size(); ++r) EXPECT_EQ(c.format(r), whole.data.col(c.name()).format(r)) << c.name();
    }
    ASSERT_EQ(some.data_mean_by_dataset.names(), whole.data_mean_by_dataset.names());
    for (const Column& c : some.data_mean_by_dataset) {
      for (std::size_t r = 0; r < c.size(); ++r) {
        EXPECT_EQ(c.format(r), whole.data_mean_by_dataset.col(c.name()).format(r)) << c.name();
      }
    }
  }
  Table handed = cluster_table(fixtures[0]);
  // Naming channel 1 "cluster" collides with the carried-along "cluster" column. preProcess must
  // still throw PreProcessError even though the wanted list would keep only some columns.
  const ChannelMap colliding = {{"1", "cluster"}};
  EXPECT_THROW(preProcess(std::move(handed), one_lane_samples(), colliding, wanted), PreProcessError);
}

}  // namespace
}  // namespace vesiq::data
