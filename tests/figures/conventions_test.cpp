// Figure conventions: sample order, colour rules, per-sample statistics, sizes,
// output paths and the " Norm" columns.

#include <gtest/gtest.h>

#include <cmath>

#include "data/populations.hpp"
#include "figure_test_util.hpp"
#include "figures/standard_figures.hpp"

namespace vesiq::figures {
namespace {

using testing::Dataset;
using testing::means_table;

// Builds a means table with one row per given name and only the sample filled in; the empty second
// argument gives it no population columns.
table::Table samples_table(const std::vector<std::string>& names) {
  std::vector<Dataset> rows;
  for (const auto& n : names) rows.push_back({.sample = n});
  return means_table(rows, {});
}

// Natural order compares digit runs by value, and repeated names collapse to one entry: "S10",
// "S2", "S1", "S2" become S1, S2, S10.
TEST(SampleOrder, NaturalOrderWithoutAnOrderList) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // as they stand in the table (repeats allowed)
    std::vector<std::string> expected;
  };
  // When values are equal, plain character comparison decides: "a007" precedes "a7" because '0'
  // sorts before '7', and capitals precede lowercase for the same reason.
  const Case cases[] = {
      {"digit runs by value", {"S10", "S2", "S1", "S2"}, {"S1", "S2", "S10"}},
      {"words with numbers", {"Sample 10", "Sample 9"}, {"Sample 9", "Sample 10"}},
      {"sign is a non-digit run", {"-5", "10"}, {"10", "-5"}},
      {"equal in natural order keep character-code order", {"a7", "a007"}, {"a007", "a7"}},
      {"case-sensitive", {"beta", "Beta", "alpha"}, {"Beta", "alpha", "beta"}},
      {"fewer runs first", {"S1a", "S1"}, {"S1", "S1a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sample_order(samples_table(c.names), std::nullopt), c.expected) << c.what;
  }
}

// A non-empty order list is returned as given, even where it departs from natural order.
TEST(SampleOrder, OrderListIsUsedUnchanged) {
  const table::Table t = samples_table({"S1", "S2", "S10"});
  const std::vector<std::string> list = {"S10", "S1", "S2"};
  EXPECT_EQ(sample_order(t, list), list);
  // An empty list counts as no order.
  EXPECT_EQ(sample_order(t, std::vector<std::string>{}), (std::vector<std::string>{"S1", "S2", "S10"}));
}

TEST(SampleOrder, LeavesMissingNamesOut) {
  table::Table t;
  // The third argument flags the empty middle cell as missing, so only A and B remain to be
  // ordered.
  t.add(table::Column::text("Sample Name", {"B", "", "A"}, {0, 1, 0}));
  EXPECT_EQ(sample_order(t, std::nullopt), (std::vector<std::string>{"A", "B"}));
}

TEST(Colours, ContrastColourFollowsTheColorMode) {
  // Each of the two modes maps to the opposite colour.
  EXPECT_EQ(contrast_colour(ColorMode::black), "white");
  EXPECT_EQ(contrast_colour(ColorMode::white), "black");
  EXPECT_EQ(contrast_colour(data::parse_color_mode("black")), "black");  // only the exact text "Black" is dark
}

TEST(Colours, CycledAssignmentStartsAgainAfterTheLastColour) {
  const auto palette = data::builtin_palettes().sample;
  ASSERT_EQ(palette.size(), 7u);
  // Asking for 8 colours from a 7-colour palette wraps around, so chip i takes palette[i % 7].
  const auto c = cycled_colours(8, palette);
  ASSERT_EQ(c.size(), 8u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(c[i], palette[i]);
  EXPECT_EQ(c[7], palette[0]);  // the eighth chip takes the first colour again
  EXPECT_EQ(cycled_colours(3, {"#111111"}), (std::vector<std::string>(3, "#111111")));
  // An empty palette cannot supply even one colour, so the call throws instead of returning.
  EXPECT_THROW(cycled_colours(1, {}), FigureError);
}

TEST(Colours, BiotypeColoursPairReversedPopulationsWithTheReversedPalette) {
  const auto p = data::builtin_palettes().sample;
  // A single population gets one fixed colour from the built-in palette.
  EXPECT_EQ(biotype_colours(1, p), (std::vector<std::string>{"#de757a"}));
  // Three populations take the last three palette colours in order, and seven take the whole
  // palette.
  EXPECT_EQ(biotype_colours(3, p), (std::vector<std::string>{p[4], p[5], p[6]}));
  EXPECT_EQ(biotype_colours(7, p), p);
  // A palette of exactly three colours for two channels.
  EXPECT_EQ(biotype_colours(3, {"#000001", "#000002", "#000003"}),
            (std::vector<std::string>{"#000001", "#000002", "#000003"}));
}

// The message counts the palette and the need, uses the singular for one, says "no colours" for an
// empty palette, and says "channels" instead of "populations" for marker colours.
TEST(Colours, ShortPalettesNameTheNeed) {
  struct Case {
    std::size_t need;
    std::vector<std::string> palette;
    bool marker;
    const char* message;
  };
  const Case cases[] = {
      {3, {"#000001", "#000002"}, false, "the sample palette has 2 colours; 3 populations need 3"},
      {7, {"#000001"}, false, "the sample palette has 1 colour; 7 populations need 7"},
      {1, {}, false, "the sample palette has no colours; 1 population needs 1"},
      {3, {"#000001", "#000002"}, true, "the sample palette has 2 colours; 3 channels need 3"},
  };
  for (const Case& c : cases) {
    try {
      // The flag chooses which function is checked; the result is discarded because only the throw
      // matters.
      c.marker ? marker_colours(c.need, c.palette) : biotype_colours(c.need, c.palette);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const FigureError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(Colours, CustomFiguresCycleTheReversedPalette) {
  const std::vector<std::string> p = {"#000001", "#000002"};
  // Populations from the last back take #2, #1, #2 ...
  EXPECT_EQ(biotype_colours(3, p, Shortfall::cycle), (std::vector<std::string>{"#000002", "#000001", "#000002"}));
}

TEST(Colours, MarkerColoursTakeThePaletteInChannelOrder) {
  const auto p = data::builtin_palettes().sample;
  // Marker colours take the palette from its front, one per channel, whereas biotype colours come
  // from its end.
  EXPECT_EQ(marker_colours(3, p), (std::vector<std::string>{"#f6a971", "#a48ad3", "#e995eb"}));
  EXPECT_EQ(marker_colours(2, {"#000001", "#000002"}), (std::vector<std::string>{"#000001", "#000002"}));
}

TEST(SampleStats, MeanAndPopulationStandardDeviationPerSample) {
  const table::Table t = means_table({{.sample = "A", .evs = 2},
                                      {.sample = "B", .evs = 7},
                                      {.sample = "A", .evs = 4},
                                      {.sample = "A", .evs = 9}},
                                     {});
  const std::vector<std::string> order = {"B", "A", "C"};
  // The results follow the order list rather than the table rows: B, then A with datasets 2, 4 and
  // 9 and a mean of 5, then C with no datasets at all.
  const SampleStats s = sample_stats(t, "EVs", order);
  ASSERT_EQ(s.mean.size(), 3u);
  EXPECT_DOUBLE_EQ(s.mean[0], 7);
  EXPECT_DOUBLE_EQ(s.std[0], 0);  // a single dataset
  EXPECT_DOUBLE_EQ(s.mean[1], 5);
  EXPECT_DOUBLE_EQ(s.std[1], std::sqrt(26.0 / 3));  // divisor N: (9 + 1 + 16) / 3
  EXPECT_TRUE(std::isnan(s.mean[2]));               // a listed sample without datasets
}

TEST(FigureSize, WidthsHeightsAndRotation) {
  struct Case {
    StandardFigure figure;
    std::size_t samples;
    std::vector<std::size_t> lanelens;
    StandardLayout expected;
  };
  using F = StandardFigure;
  // For cluster counts, one sample gives a width of 2 and four samples a width of 6; a lanelens
  // entry of 15 keeps height 5 at 45 degrees, while 16 switches to height 8 at 90 degrees.
  const Case cases[] = {
      {F::cluster_counts, 1, {8}, {2, 5, 45}},
      {F::cluster_counts, 4, {3, 8}, {6, 5, 45}},
      {F::cluster_counts, 4, {15, 2}, {6, 5, 45}},
      {F::cluster_counts, 4, {16, 2}, {6, 8, 90}},
      {F::biotype_distribution, 1, {4}, {6.5, 5, 45}},
      {F::biotype_distribution, 4, {20}, {11, 8, 90}},
      {F::marker_positivity, 1, {4}, {4.5, 5, 45}},
      {F::marker_positivity, 4, {}, {9, 5, 45}},
  };
  for (const Case& c : cases) {
    const StandardLayout l = standard_layout(c.figure, c.samples, c.lanelens);
    // Exact equality works here because widths such as 6.5 and 4.5 are exactly representable as
    // doubles.
    EXPECT_EQ(l.width_in, c.expected.width_in) << int(c.figure) << " with " << c.samples;
    EXPECT_EQ(l.height_in, c.expected.height_in) << int(c.figure) << " with " << c.samples;
    EXPECT_EQ(l.rotation, c.expected.rotation) << int(c.figure) << " with " << c.samples;
  }
}

TEST(OutputFiles, PathIsFolderTextSlashNameExtension) {
  EXPECT_EQ(figure_path("/data/run 1", "Cluster Counts by FOV", ".png"), "/data/run 1/Cluster Counts by FOV.png");
  // The path is plain string joining with "/" and no normalisation, so a trailing slash in the
  // folder is doubled.
  EXPECT_EQ(figure_path("rel/", "x", ".svg"), "rel//x.svg");  // the folder text exactly as given
}

// Each row's value is the population count divided by that dataset's EVs, times 100: A is 1/2
// giving 50, then 1/10 giving 10, and B in the second row is 6/10 giving 60.
TEST(NormColumns, MeanOfPerDatasetPercentages) {
  // Population "A": 1 of 2 clusters, then 1 of 10.
  table::Table t = means_table({{.sample = "S", .evs = 2, .populations = {1, 1}},
                                {.sample = "S", .evs = 10, .populations = {1, 6}}},
                               {"A", "B"});
  const data::PopulationMap pops = {{"0", "A", 1}, {"1", "B", 2}};
  add_norm_columns(t, pops);
  ASSERT_TRUE(t.has("A Norm"));
  ASSERT_TRUE(t.has("B Norm"));
  EXPECT_EQ(t.col("A Norm").type(), table::ColumnType::real);
  EXPECT_DOUBLE_EQ(t.col("A Norm").number(0), 50);
  EXPECT_DOUBLE_EQ(t.col("A Norm").number(1), 10);
  EXPECT_DOUBLE_EQ(t.col("B Norm").number(1), 60);
  const SampleStats s = sample_stats(t, "A Norm", std::vector<std::string>{"S"});
  EXPECT_DOUBLE_EQ(s.mean[0], 30);  // not 2 / 12 * 100
  // The columns follow the existing ones, in population order; a second call replaces them.
  const auto names = t.names();
  ASSERT_GE(names.size(), 2u);
  // The new columns are appended after all existing ones, with A before B as in the population
  // map.
  EXPECT_EQ(names[names.size() - 2], "A Norm");
  EXPECT_EQ(names.back(), "B Norm");
  const std::size_t columns = t.column_count();
  add_norm_columns(t, pops);
  // Calling a second time replaces the columns rather than adding duplicates, so the column count
  // stays the same.
  EXPECT_EQ(t.column_count(), columns);
}

}  // namespace
}  // namespace vesiq::figures
