// Split parameters, split values, hue orders and the colour walks of the
// custom figures.

#include "figures/grouping.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "data/palettes.hpp"
#include "figures/figure_error.hpp"
#include "figures/split.hpp"

namespace vesiq::figures {
namespace {

using table::Column;
using table::Table;

// A NaN diameter in the Counts test shows that positive_rows drops a missing number along with
// zero and negative ones.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One cluster of a hand-made classified cluster table.
struct Cluster {
  // The defaults make a negative 50 nm cluster of sample S1, lane L1, FOV 1 and chip 1 with no
  // biotype, so each case names only the fields it varies.
  std::string sample = "S1";
  std::string lane = "L1";
  std::string fov = "1";                // "" for a missing cell
  std::int64_t chip = 1;
  // An empty biotype gets no missing mask, so it stays an ordinary text value: count_split_values
  // counts it, while the biotype grouping gives it no colour.
  std::string biotype = "";
  std::string positivity = "Negative";  // "" for a missing cell
  double diameter = 50;
};

// Builds one row per cluster in the given order. Only "FOV" and "A Positivity" carry a mask, set
// to 1 where the text is empty, so in those two columns an empty text is a missing cell rather
// than a value.
Table clusters(const std::vector<Cluster>& cs) {
  std::vector<std::string> sample, lane, fov, biotype, pos;
  std::vector<std::int64_t> chip;
  std::vector<double> diameter;
  table::Mask pos_missing, fov_missing;
  for (const Cluster& c : cs) {
    sample.push_back(c.sample);
    lane.push_back(c.lane);
    fov.push_back(c.fov);
    fov_missing.push_back(c.fov.empty() ? 1 : 0);
    chip.push_back(c.chip);
    biotype.push_back(c.biotype);
    pos.push_back(c.positivity);
    pos_missing.push_back(c.positivity.empty() ? 1 : 0);
    diameter.push_back(c.diameter);
  }
  Table t;
  t.add(Column::text("Sample Name", sample));
  t.add(Column::text("Lane", lane));
  // FOV is text, so a plain ascending sort gives "1", "10", "2" (see the Counts test), while the
  // grouping puts fields of view in natural order.
  t.add(Column::text("FOV", fov, fov_missing));
  t.add(Column::whole("Chip #", chip));
  t.add(Column::text("Biotype", biotype));
  // The name ends in " Positivity", which is what lets parse_split("A Positivity") accept it as a
  // positivity split.
  t.add(Column::text("A Positivity", pos, pos_missing));
  t.add(Column::real("Diameter (nm)", diameter));
  return t;
}

// The tests take the built-in sample palette to hold seven colours: P[6] is the last colour a
// biotype takes, and FOV 8 wraps round to P[0].
const data::Palettes kPalettes = data::builtin_palettes();
const std::vector<std::string>& P = kPalettes.sample;
const std::vector<std::string>& T = kPalettes.trendline;

// Gives population i the id text of i, the given name and 0 as its third field; only the names and
// their order matter to the groupings here.
data::PopulationMap populations(const std::vector<std::string>& names) {
  data::PopulationMap out;
  for (std::size_t i = 0; i < names.size(); ++i) out.push_back({std::to_string(i), names[i], 0});
  return out;
}
const data::PopulationMap kNoPopulations;

// Parses the split text and asks for the global grouping with trend colours on, so each case can
// check both colour maps; the rule matters only for a positivity split.
Grouping group(const Table& t, const std::string& split, PositivityColours rule = PositivityColours::ascending,
               const data::PopulationMap& pops = kNoPopulations, const data::Palettes& palettes = kPalettes) {
  const Split s = parse_split(split);
  return global_grouping(
      {.data = t, .split = s, .populations = pops, .palettes = palettes, .positivity = rule, .trend_colours = true});
}

TEST(Split, RecognisesTheTextsExactlyAndPositivityByItsEnding) {
  const struct {
    const char* text;
    SplitKind kind;
  } known[] = {
      {"None", SplitKind::none},           {"None - Heatmap", SplitKind::none_heatmap},
      {"Biotype", SplitKind::biotype},     {"Chip #", SplitKind::chip},
      {"Lane", SplitKind::lane},           {"FOV", SplitKind::fov},
      {"CD81 Positivity", SplitKind::positivity},
      {"a/b Positivity", SplitKind::positivity},
      {"x Positivity y", SplitKind::positivity},  // " Positivity" anywhere
  };
  for (const auto& k : known) {
    const Split s = parse_split(k.text);
    EXPECT_EQ(s.kind, k.kind) << k.text;
    EXPECT_EQ(s.text, k.text);
  }
  // column() names the table column a split reads; "None - Heatmap" reads none and gives an empty
  // name.
  EXPECT_EQ(parse_split("CD81 Positivity").column(), "CD81 Positivity");
  EXPECT_EQ(parse_split("Chip #").column(), "Chip #");
  EXPECT_EQ(parse_split("None - Heatmap").column(), "");
  EXPECT_FALSE(parse_split("None").divides());
  EXPECT_TRUE(parse_split("Lane").divides());

  // Near misses are refused: wrong case, a plural, an empty text, a bare "Positivity", one without
  // its space and one with a leading space. The message quotes the refused text and lists "Chip #"
  // among the accepted choices.
  for (const char* unknown : {"none", "Chips", "", "Positivity", "CD81Positivity", "biotype", " FOV"}) {
    try {
      parse_split(unknown);
      ADD_FAILURE() << "accepted '" << unknown << "'";
    } catch (const FigureError& e) {
      EXPECT_NE(std::string(e.what()).find("'" + std::string(unknown) + "'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Chip #"), std::string::npos) << e.what();
    }
  }
}

TEST(Grouping, BiotypeTakesThePopulationsFromTheLastBackWithTheReversedPalette) {
  const Table t = clusters({{.biotype = "A"}, {.biotype = ""}, {.biotype = "A + B"}});
  const Grouping two = group(t, "Biotype", PositivityColours::ascending, populations({"A", "B", "A + B"}));
  // The hue order runs the population map from its last entry back, and the palette is walked
  // reversed along it.
  EXPECT_EQ(two.hue_order, (std::vector<std::string>{"A + B", "B", "A"}));
  EXPECT_EQ(two.split_values, two.hue_order);
  // With three populations, A + B, B and A take the reversed palette's first three entries: P[6],
  // P[5], P[4].
  EXPECT_EQ(two.colours.at("A + B"), P[6]);
  EXPECT_EQ(two.colours.at("B"), P[5]);
  EXPECT_EQ(two.colours.at("A"), P[4]);
  EXPECT_EQ(two.trend_colours.at("A + B"), T[6]);
  EXPECT_EQ(two.trend_colours.at("A"), T[4]);
  EXPECT_FALSE(two.colours.contains(""));  // the empty biotype is in no group

  const data::PopulationMap seven = populations({"A", "B", "C", "A + B", "A + C", "B + C", "A + B + C"});
  const Grouping three = group(t, "Biotype", PositivityColours::ascending, seven);
  // With seven populations the reversed order and the reversed palette line up again, so
  // population i lands on P[i].
  for (std::size_t i = 0; i < seven.size(); ++i) EXPECT_EQ(three.colours.at(seven[i].name), P[i]) << i;
  EXPECT_EQ(three.hue_order.front(), "A + B + C");

  // More populations than colours: the reversed palette goes round again.
  const data::Palettes two_colours{{"#000001", "#000002"}, {"#100000"}};
  // Reversed, the two-colour palette reads #000002, #000001, so A + B, B and A take #000002,
  // #000001 and #000002 again; the single trend colour serves every population.
  const Grouping cycled =
      group(t, "Biotype", PositivityColours::ascending, populations({"A", "B", "A + B"}), two_colours);
  EXPECT_EQ(cycled.colours.at("A + B"), "#000002");
  EXPECT_EQ(cycled.colours.at("B"), "#000001");
  EXPECT_EQ(cycled.colours.at("A"), "#000002");
  EXPECT_EQ(cycled.trend_colours.at("B"), "#100000");
}

TEST(Grouping, PositivityHueOrderAndColourRules) {
  const Table positive_first = clusters({{.positivity = "Positive"}, {.positivity = "Negative"}, {.positivity = ""}});
  const Table negative_first = clusters({{.positivity = "Negative"}, {.positivity = "Positive"}});
  const Table all_negative = clusters({{.positivity = "Negative"}, {.positivity = ""}});
  const Table all_positive = clusters({{.positivity = "Positive"}, {.positivity = "Positive"}});
  using R = PositivityColours;
  const struct {
    const char* name;
    const Table& table;
    R rule;
    std::vector<std::string> hue;
    std::string negative, positive;  // "" where the value has no colour
  } cases[] = {
      {"both, ascending", positive_first, R::ascending, {"Negative", "Positive"}, P[0], P[1]},
      {"both, first occurrence, positive first", positive_first, R::first_occurrence, {"Negative", "Positive"}, P[1], P[0]},
      {"both, first occurrence, negative first", negative_first, R::first_occurrence, {"Negative", "Positive"}, P[0], P[1]},
      {"all negative", all_negative, R::ascending, {"Negative"}, P[0], ""},
      {"all negative, histogram", all_negative, R::first_occurrence, {"Negative"}, P[0], ""},
      // Every cluster positive: "Positive" keeps its colour beside "Negative"; "Negative" is absent.
      {"all positive", all_positive, R::ascending, {"Positive"}, "", P[1]},
      {"all positive, histogram", all_positive, R::first_occurrence, {"Positive"}, "", P[1]},
  };
  // Under the ascending rule Negative takes P[0] and Positive P[1] whatever the row order; under
  // first occurrence the value met first takes P[0]. The hue order is Negative before Positive
  // under both rules.
  for (const auto& c : cases) {
    const Grouping g = group(c.table, "A Positivity", c.rule);
    EXPECT_EQ(g.hue_order, c.hue) << c.name;
    // Maps an absent colour to "" so it can be compared with the case's "".
    EXPECT_EQ(g.colours.contains("Negative") ? g.colours.at("Negative") : "", c.negative) << c.name;
    EXPECT_EQ(g.colours.contains("Positive") ? g.colours.at("Positive") : "", c.positive) << c.name;
  }
  // Missing cells are no value; trend colours go by natural order whatever the rule.
  const Grouping g = group(positive_first, "A Positivity", R::first_occurrence);
  EXPECT_EQ(g.split_values, (std::vector<std::string>{"Negative", "Positive"}));
  // Trend colours stay T[0] for Negative and T[1] for Positive even though Positive comes first
  // here and takes P[0] under this rule.
  EXPECT_EQ(g.trend_colours.at("Negative"), T[0]);
  EXPECT_EQ(g.trend_colours.at("Positive"), T[1]);
  EXPECT_EQ(group(all_negative, "A Positivity").trend_colours.at("Negative"), T[0]);
}

TEST(Grouping, ChipsAndFieldsOfViewInNaturalOrderCycleThePalette) {
  std::vector<Cluster> cs;
  // Twelve fields of view in shuffled order, each on a chip of the same number.
  for (int fov : {12, 3, 10, 1, 2, 11, 4, 5, 6, 7, 8, 9}) cs.push_back({.fov = std::to_string(fov), .chip = fov});
  const Table t = clusters(cs);
  const Grouping fovs = group(t, "FOV");
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(fovs.hue_order, expected);
  // The colour index is (FOV - 1) % 7, so FOV 12 takes P[4]; trend colours follow the same index.
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(fovs.colours.at(std::to_string(i)), P[(i - 1) % 7]) << "FOV " << i;  // 8 takes colour 0 again
    EXPECT_EQ(fovs.trend_colours.at(std::to_string(i)), T[(i - 1) % 7]) << "FOV " << i;
  }
  // The duplicate chip 2 gives one value, and natural order 1, 2, 10 makes chip 10 the third, so
  // it takes P[2].
  const Table chips = clusters({{.chip = 10}, {.chip = 2}, {.chip = 1}, {.chip = 2}});
  const Grouping g = group(chips, "Chip #");
  EXPECT_EQ(g.hue_order, (std::vector<std::string>{"1", "2", "10"}));
  EXPECT_EQ(g.colours.at("10"), P[2]);
}

// These splits build no global list; lane colours come per sample from LaneWalk instead, as the
// tests below show.
TEST(Grouping, NoGlobalListForLaneAndNone) {
  const Table t = clusters({{}});
  for (const char* split : {"None", "None - Heatmap", "Lane"}) {
    const Grouping g = group(t, split);
    EXPECT_TRUE(g.hue_order.empty()) << split;
    EXPECT_TRUE(g.colours.empty()) << split;
  }
}

TEST(Grouping, EmptyPalettesAreRefused) {
  const Table t = clusters({{}});
  const data::Palettes no_sample{{}, {"#000000"}}, no_trend{{"#000000"}, {}};
  EXPECT_THROW(group(t, "FOV", PositivityColours::ascending, kNoPopulations, no_sample), FigureError);
  EXPECT_THROW(group(t, "FOV", PositivityColours::ascending, kNoPopulations, no_trend), FigureError);
  // A walk always needs sample colours, and needs trend colours only when its second argument asks
  // for them: with false, an empty trend palette is accepted.
  EXPECT_THROW(LaneWalk{no_sample}, FigureError);
  EXPECT_THROW(LaneWalk(no_trend, true), FigureError);
  EXPECT_NO_THROW(LaneWalk(no_trend, false));
}

TEST(LaneWalk, ColoursContinueAcrossSamplesInSampleOrder) {
  const Table t = clusters({{.sample = "S1", .lane = "L2"},
                            {.sample = "S2", .lane = "L3"},
                            {.sample = "S1", .lane = "L1"},
                            {.sample = "S1", .lane = "L2"}});
  // Each tuple gives the sample order and the palette indices expected for L1, L2 and L3. With S1
  // first, S1's lanes take 0 and 1 and S2's L3 takes 2; with S2 first, L3 takes 0 and then L1 and
  // L2 take 1 and 2.
  for (const auto& [order, l1, l2, l3] :
       {std::tuple{std::vector<std::string>{"S1", "S2"}, 0, 1, 2}, std::tuple{std::vector<std::string>{"S2", "S1"}, 1, 2, 0}}) {
    // One walk serves every sample, so its colour index carries on from one sample to the next.
    LaneWalk walk(kPalettes, true);
    std::map<std::string, std::string> colour, trend;
    for (const Rows& rows : rows_by_sample(t, all_rows(t), order)) {
      const SampleLanes lanes = walk.next(t, rows);
      // Lane names differ between the samples here, so merging the per-sample maps loses nothing.
      colour.insert(lanes.colours.begin(), lanes.colours.end());
      trend.insert(lanes.trend_colours.begin(), lanes.trend_colours.end());
    }
    EXPECT_EQ(colour.at("L1"), P[l1]) << order[0];
    EXPECT_EQ(colour.at("L2"), P[l2]) << order[0];
    EXPECT_EQ(colour.at("L3"), P[l3]) << order[0];
    EXPECT_EQ(trend.at("L3"), T[l3]) << order[0];
  }
}

TEST(LaneWalk, HueOrderByCharacterCodesColoursByNaturalOrder) {
  const Table t = clusters({{.lane = "A_10"}, {.lane = "A_2"}, {.lane = "A_2"}});
  LaneWalk walk(kPalettes);
  const SampleLanes lanes = walk.next(t, all_rows(t));
  // By character codes "A_10" comes first, as '1' is below '2'; the colours go by natural order,
  // where 2 is below 10, and the duplicate A_2 gives one lane.
  EXPECT_EQ(lanes.hue_order, (std::vector<std::string>{"A_10", "A_2"}));
  EXPECT_EQ(lanes.colours.at("A_2"), P[0]);  // A_2 takes its colour first
  EXPECT_EQ(lanes.colours.at("A_10"), P[1]);
  // A walk built without the second argument gives no trend colours.
  EXPECT_TRUE(lanes.trend_colours.empty());
}

TEST(LaneWalk, EachPaletteCyclesByItsOwnLength) {
  std::vector<Cluster> cs;
  for (int i = 0; i < 5; ++i) cs.push_back({.sample = "S" + std::to_string(i), .lane = "L" + std::to_string(i)});
  const Table t = clusters(cs);
  // Three sample colours and two trend colours, to show that each palette wraps round at its own
  // length.
  const data::Palettes palettes{{"#000001", "#000002", "#000003"}, {"#100000", "#200000"}};
  LaneWalk walk(palettes, true);
  std::vector<std::string> sample_colours, trend_colours;
  for (int i = 0; i < 5; ++i) {
    const std::vector<std::string> order{"S" + std::to_string(i)};
    const SampleLanes l = walk.next(t, rows_by_sample(t, all_rows(t), order)[0]);
    sample_colours.push_back(l.colours.at("L" + std::to_string(i)));
    trend_colours.push_back(l.trend_colours.at("L" + std::to_string(i)));
  }
  EXPECT_EQ(sample_colours, (std::vector<std::string>{"#000001", "#000002", "#000003", "#000001", "#000002"}));
  EXPECT_EQ(trend_colours, (std::vector<std::string>{"#100000", "#200000", "#100000", "#200000", "#100000"}));
}

TEST(SampleColours, CycleOverTheSampleOrder) {
  std::vector<std::string> samples;
  for (int i = 1; i <= 8; ++i) samples.push_back("S" + std::to_string(i));
  const auto colours = sample_colours(samples, P);
  EXPECT_EQ(colours.at("S1"), P[0]);
  EXPECT_EQ(colours.at("S7"), P[6]);
  // S8, the eighth sample, wraps to the first of seven colours.
  EXPECT_EQ(colours.at("S8"), P[0]);
}

TEST(Counts, SplitValuesSamplesAndThePositiveFilter) {
  const Table t = clusters({{.sample = "S1", .lane = "L1", .fov = "1", .biotype = "A", .positivity = "Positive", .diameter = 5},
                            {.sample = "S1", .lane = "L2", .fov = "10", .biotype = "", .positivity = "", .diameter = 0},
                            {.sample = "S2", .lane = "L3", .fov = "2", .biotype = "", .positivity = "Negative", .diameter = -1},
                            {.sample = "S2", .lane = "L3", .fov = "", .biotype = "A + B", .positivity = "Negative", .diameter = nan},
                            {.sample = "S3", .lane = "L4", .fov = "2", .biotype = "B", .positivity = "Negative", .diameter = 7}});
  const Rows all = all_rows(t);
  // Keeps the rows whose value in the column is above zero: rows 0 (5 nm) and 4 (7 nm).
  const Rows positive = positive_rows(t, "Diameter (nm)");
  EXPECT_EQ(positive, (Rows{0, 4}));  // zero, negative and missing values leave

  // Counted over all five rows and over rows 0 and 4. For Biotype, all rows give "A", "", "A + B"
  // and "B", which makes 4, and rows 0 and 4 give A and B; for Lane, L1 to L4, then L1 and L4.
  // Every row is on chip 1.
  const struct {
    const char* split;
    std::size_t all, filtered;
  } cases[] = {
      {"Biotype", 4, 2},       // the empty biotype counts as one value
      {"A Positivity", 2, 2},  // a missing cell does not
      {"Lane", 4, 2},
      {"FOV", 3, 2},           // FOV 1, 10, 2; a missing cell does not count
      {"Chip #", 1, 1},
      {"None", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(count_split_values(t, parse_split(c.split), all), c.all) << c.split;
    EXPECT_EQ(count_split_values(t, parse_split(c.split), positive), c.filtered) << c.split;
  }
  // All rows cover S1, S2 and S3; the positive rows 0 and 4 cover only S1 and S3.
  EXPECT_EQ(count_samples(t, all), 3u);
  EXPECT_EQ(count_samples(t, positive), 2u);
  // ascending_split_values sorts FOV texts by character, so "10" comes before "2", and the missing
  // cell gives no value.
  EXPECT_EQ(ascending_split_values(t, parse_split("FOV"), all), (std::vector<std::string>{"1", "10", "2"}));
  EXPECT_THROW(positive_rows(t, "Lane"), table::TableError);      // text
  EXPECT_THROW(positive_rows(t, "No such"), table::TableError);
}

TEST(Counts, ChipsAscendByValue) {
  const Table t = clusters({{.chip = 10}, {.chip = 9}, {.chip = -5}, {.chip = 9}});
  // Sorted as numbers, with the duplicate 9 once; sorted as texts, "10" would come before "9".
  EXPECT_EQ(ascending_split_values(t, parse_split("Chip #"), all_rows(t)),
            (std::vector<std::string>{"-5", "9", "10"}));
}

TEST(RowsBySample, FollowTheOrderAndTheFilter) {
  const Table t = clusters({{.sample = "S2"}, {.sample = "S1"}, {.sample = "S2"}, {.sample = "S3"}});
  const std::vector<std::string> order{"S2", "S1", "S9"};
  // Only rows 0, 1 and 3 pass the filter. S2 keeps row 0 (row 2 is filtered out), S1 gets row 1,
  // S9 has no rows and gets an empty list, and S3's row 3 is dropped because S3 is not in the
  // order.
  const std::vector<Rows> rows = rows_by_sample(t, Rows{0, 1, 3}, order);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (Rows{0}));
  EXPECT_EQ(rows[1], (Rows{1}));
  EXPECT_TRUE(rows[2].empty());
}

}  // namespace
}  // namespace vesiq::figures
