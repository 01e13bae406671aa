// The numbers behind every figure: each figure's "_data.csv" holds what it
// draws, checked against numbers worked out by hand for small tables, and
// each custom figure's manifest names its parameters and files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/sha256.hpp"
#include "figure_test_util.hpp"
#include "figures/custom_figures.hpp"
#include "figures/figure_data.hpp"
#include "figures/standard_figures.hpp"
#include "table/csv_reader.hpp"
#include "table/csv_writer.hpp"

namespace vesiq::figures {
namespace {

using table::Column;
using table::Table;
using testing::ScratchDir;

// The built-in palettes are passed to every figure; the histogram manifest is expected to repeat
// their sample palette.
const data::Palettes kPalettes = data::builtin_palettes();
// Three populations, the third combining the first two as "A + B".
const data::PopulationMap kPops = {{"0", "A", 1}, {"1", "B", 2}, {"0 + 1", "A + B", 3}};
const data::ChannelMap kChannels = {{"0", "A"}, {"1", "B"}};
const std::vector<std::size_t> kLens = {2, 2};

// The run's settings for the standard figures here: small and light.
OutputSettings settings(const std::string& folder) {
  // The low resolution keeps the rendered images small; the tests read back only the data CSVs and
  // manifests.
  return {.folder = folder,
          .resolution_dpi = 20,
          .color_mode = data::ColorMode::white,
          .populations = kPops,
          .palettes = kPalettes};
}

// Three fields of view: S1 has d1 (10 EVs, chip 1) and d2 (20 EVs, chip 2),
// S2 has d3 (40 EVs, chip 1). Populations A, B, A + B per dataset:
// d1 2, 4, 4; d2 6, 8, 6; d3 10, 20, 10.
Table hand_means() {
  // One row per field of view; the dataset column is set afterwards, so each point row in the
  // figure data can name its field.
  Table t = testing::means_table({{.sample = "S1", .chip = 1, .evs = 10, .populations = {2, 4, 4}},
                                  {.sample = "S1", .chip = 2, .evs = 20, .populations = {6, 8, 6}},
                                  {.sample = "S2", .chip = 1, .evs = 40, .populations = {10, 20, 10}}},
                                 {"A", "B", "A + B"});
  t.set(Column::text("dataset", {"d1", "d2", "d3"}));
  testing::add_merge(t, "A", {6, 12, 20});   // A + (A + B)
  testing::add_merge(t, "B", {8, 14, 30});   // B + (A + B)
  return t;
}

Table read_data(const ScratchDir& dir, const std::string& figure) {
  // data_csv_name gives the figure's "_data.csv" file name inside the scratch folder.
  return table::read_csv(dir / data_csv_name(figure));
}

// Texts of a column, cell by cell as the CSV holds them.
std::vector<std::string> texts(const Table& t, const std::string& column) {
  std::vector<std::string> out;
  // format gives the cell's text, so a missing cell reads as "", as in the dataset column of the
  // mean rows.
  for (std::size_t r = 0; r < t.rows(); ++r) out.push_back(t.col(column).format(r));
  return out;
}

void expect_numbers(const Table& t, const std::string& column, const std::vector<double>& want) {
  // The ASSERT stops the test before any index past the last row.
  ASSERT_EQ(t.rows(), want.size()) << column;
  for (std::size_t r = 0; r < want.size(); ++r) {
    const double got = t.col(column).number(r);
    // A NaN in want means a missing cell is expected; other values allow 1e-9 for rounding, as in
    // 1 / sqrt(2).
    if (std::isnan(want[r])) EXPECT_TRUE(std::isnan(got)) << column << " row " << r << ": " << got;
    else EXPECT_NEAR(got, want[r], 1e-9) << column << " row " << r;
  }
}

const double nan = std::nan("");

TEST(FigureData, ClusterCountsHoldTheMeanLinesErrorBarsAndPoints) {
  ScratchDir dir;
  testing::cluster_counts(settings(dir.text()), hand_means(), kLens);
  const Table t = read_data(dir, cluster_counts_name);
  EXPECT_EQ(t.names(), (std::vector<std::string>{"Sample Name", "Mark", "dataset", "Chip #", "EVs", "SD"}));
  // Each sample's mean row comes first, followed by one point row per field.
  EXPECT_EQ(texts(t, "Sample Name"), (std::vector<std::string>{"S1", "S1", "S1", "S2", "S2"}));
  EXPECT_EQ(texts(t, "Mark"), (std::vector<std::string>{"mean", "point", "point", "mean", "point"}));
  EXPECT_EQ(texts(t, "dataset"), (std::vector<std::string>{"", "d1", "d2", "", "d3"}));
  // Mean rows have no chip, and point rows have no SD.
  expect_numbers(t, "Chip #", {nan, 1, 2, nan, 1});
  expect_numbers(t, "EVs", {15, 10, 20, 40, 40});
  // S2 has one field, so its SD is 0 and its mean equals its point, 40.
  expect_numbers(t, "SD", {5, nan, nan, 0, nan});  // population SD: |10 - 15| = |20 - 15| = 5
}

TEST(FigureData, BiotypeBarsStackFromTheLastPopulationUp) {
  ScratchDir dir;
  Table means = hand_means();
  testing::biotype_figures(settings(dir.text()), means, kLens);

  const Table counts = read_data(dir, biotype_distribution_name);
  EXPECT_EQ(counts.names(),
            (std::vector<std::string>{"Sample Name", "Population", "Mean", "SD", "Bar Bottom", "Bar Top"}));
  // Rows go population by population, from "A + B" down to "A", with the samples in order within
  // each.
  EXPECT_EQ(texts(counts, "Population"), (std::vector<std::string>{"A + B", "A + B", "B", "B", "A", "A"}));
  EXPECT_EQ(texts(counts, "Sample Name"), (std::vector<std::string>{"S1", "S2", "S1", "S2", "S1", "S2"}));
  expect_numbers(counts, "Mean", {5, 10, 6, 20, 4, 10});
  expect_numbers(counts, "SD", {1, 0, 2, 0, 2, 0});
  // Each bar starts where the previous population's bar ended. For S1: A + B has a mean of (4 + 6)
  // / 2 = 5, on 0 to 5; B has 6, on 5 to 11; A has 4, on 11 to 15. The top of A equals the mean of
  // the EVs, 15.
  expect_numbers(counts, "Bar Bottom", {0, 0, 5, 10, 11, 30});
  expect_numbers(counts, "Bar Top", {5, 10, 11, 30, 15, 40});

  // Shares of the field's EVs: d1 40/40/20 %, d2 30/40/30 %, d3 25/50/25 % (A + B, B, A).
  const Table shares = read_data(dir, normalized_biotype_distribution_name);
  // S1 means: A + B (40 + 30) / 2 = 35, B 40, A (20 + 30) / 2 = 25. The population SDs are 5, 0
  // and 5.
  expect_numbers(shares, "Mean", {35, 25, 40, 50, 25, 25});
  expect_numbers(shares, "SD", {5, 0, 0, 0, 5, 0});
  // The stacked shares reach 100 % at the top of the last layer.
  expect_numbers(shares, "Bar Top", {35, 25, 75, 75, 100, 100});
}

TEST(FigureData, MarkerBarsPerChannel) {
  ScratchDir dir;
  testing::marker_figures(settings(dir.text()), hand_means(), kChannels, kLens);
  const Table counts = read_data(dir, marker_positivity_name);
  EXPECT_EQ(texts(counts, "Channel"), (std::vector<std::string>{"A", "A", "B", "B"}));
  // These are means of the merged counts from hand_means. A in S1 is (6 + 12) / 2 = 9 with an SD
  // of 3; B in S1 is (8 + 14) / 2 = 11 with an SD of 3.
  expect_numbers(counts, "Mean", {9, 20, 11, 30});
  expect_numbers(counts, "SD", {3, 0, 3, 0});
  // Every channel's bar starts at 0; marker bars are not stacked.
  expect_numbers(counts, "Bar Bottom", {0, 0, 0, 0});
  const Table shares = read_data(dir, normalized_marker_positivity_name);
  expect_numbers(shares, "Mean", {60, 50, 75, 75});  // A: 60, 60 | 50; B: 80, 70 | 75
  expect_numbers(shares, "SD", {0, 0, 5, 0});
}

// A classified cluster table of hand-picked clusters.
Table cluster_table(const std::vector<std::string>& samples, const std::vector<double>& x,
                    const std::vector<double>& y) {
  // Lane, chip and biotype are the same in every row, so only Sample Name varies; x is the
  // diameter and y the circularity.
  Table t;
  t.add(Column::text("Sample Name", samples));
  t.add(Column::text("Lane", std::vector<std::string>(samples.size(), "L1")));
  t.add(Column::whole("Chip #", std::vector<std::int64_t>(samples.size(), 1)));
  t.add(Column::real("Diameter (nm)", x));
  t.add(Column::real("Circularity", y));
  t.add(Column::text("Biotype", std::vector<std::string>(samples.size(), "A")));
  return t;
}

nlohmann::json read_manifest(const ScratchDir& dir, const std::string& stem) {
  // The manifest sits next to the figure as stem + " Manifest.json".
  std::ifstream in(dir / (stem + " Manifest.json"));
  return nlohmann::json::parse(in);
}

// The manifest names the figure's files with their current hashes.
void expect_outputs(const ScratchDir& dir, const nlohmann::json& manifest, const std::vector<std::string>& names) {
  // The outputs are compared in the given order.
  ASSERT_EQ(manifest["outputs"].size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(manifest["outputs"][i]["name"], names[i]);
    // Each hash is taken from the file as it is now, so a file changed after its manifest was
    // written would fail.
    EXPECT_EQ(manifest["outputs"][i]["sha256"], base::sha256_file(dir / names[i]).sha256) << names[i];
  }
}

TEST(FigureData, HistogramBinsPerPanelAndLayer) {
  ScratchDir dir;
  // S1: 10, 12, 25; S2: 30. Bins of 10 from each panel's smallest value.
  const Table t = cluster_table({"S1", "S1", "S1", "S2"}, {10, 12, 25, 30}, {0, 0, 0, 0});
  // svg is on here, so an SVG is expected among the outputs along with the PNG and the CSV.
  const std::optional<HistResult> r = hists({.run = {.data = t,
                                                     .output = {.folder = dir.text(),
                                                                .resolution_dpi = 20,
                                                                .color_mode = data::ColorMode::white,
                                                                .svg = true,
                                                                .populations = kPops,
                                                                .palettes = kPalettes}},
                                             .plotting_Stat = "Diameter (nm)",
                                             .bin_size = 10});
  // The ASSERT stops the test if hists gives no result.
  ASSERT_TRUE(r);
  // No axes are given, yet the stem reads xmin 0.0 and xmax 100.0, the limits the manifest also
  // records.
  const std::string stem = "Diameter (nm) by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram";
  const Table d = read_data(dir, stem);
  EXPECT_EQ(d.names(), (std::vector<std::string>{"Panel", "Layer", "Bin Low", "Bin High", "Count"}));
  // S1 alone: [10, 20) 2, [20, 30] 1. S2 alone, one value: [30, 40] 1. The
  // combined panel: one layer per sample on the edges 10, 20, 30, the last
  // bin holding its upper edge.
  const std::string all = combined_panel_title;
  EXPECT_EQ(texts(d, "Panel"), (std::vector<std::string>{"S1", "S1", "S2", all, all, all, all}));
  EXPECT_EQ(texts(d, "Layer"), (std::vector<std::string>{"S1", "S1", "S2", "S1", "S1", "S2", "S2"}));
  expect_numbers(d, "Bin Low", {10, 20, 30, 10, 20, 10, 20});
  expect_numbers(d, "Bin High", {20, 30, 40, 20, 30, 20, 30});
  // The combined panel spans 10 to 30. S1's 10 and 12 fall in [10, 20) and its 25 in [20, 30].
  // S2's 30 falls in the closed last bin, so S2 counts 0 and 1.
  expect_numbers(d, "Count", {2, 1, 1, 2, 1, 0, 1});

  const nlohmann::json m = read_manifest(dir, stem);
  EXPECT_EQ(m["figure"], "hists");
  EXPECT_EQ(m["parameters"]["bin_size"], 10.0);
  EXPECT_EQ(m["parameters"]["axes"], nlohmann::json({0.0, 100.0}));
  EXPECT_EQ(m["sample_palette"], kPalettes.sample);
  // The outputs are listed as SVG, PNG, then data CSV.
  expect_outputs(dir, m, {stem + ".svg", stem + ".png", stem + "_data.csv"});
}

TEST(FigureData, ScatterPointsAndTrendLineBins) {
  ScratchDir dir;
  // x 0, 1, 2, 3 against y 1, 3, 5, 7 in two bins: edges 0, 1.5, 3; means 2
  // and 6, each of two values 1 apart: SD 1, SEM 1 / sqrt(2).
  const Table t = cluster_table({"S1", "S1", "S1", "S1"}, {0, 1, 2, 3}, {1, 3, 5, 7});
  scatters({.run = {.data = t,
                    .output = {.folder = dir.text(),
                               .resolution_dpi = 20,
                               .color_mode = data::ColorMode::white,
                               .populations = kPops,
                               .palettes = kPalettes}},
            .xAx = "Diameter (nm)",
            .yAx = "Circularity",
            .axes = std::nullopt,
            .trendline = true,
            .bins = 2});
  // With axes unset, the limits come from the data: x 0 to 3 and y 1 to 7. "_legend" appears
  // although there is no split, as the naming test also expects.
  const std::string stem = "Circularity vs. Diameter (nm) for S1_xmin_0.0_xmax3.0_ymin1.0_ymax7.0_legend";
  const Table d = read_data(dir, stem);
  EXPECT_EQ(texts(d, "Mark"), (std::vector<std::string>{"point", "point", "point", "point", "trend bin", "trend bin"}));
  EXPECT_EQ(texts(d, "Group"), std::vector<std::string>(6, "S1"));
  // Point rows leave the trend columns empty, and trend-bin rows leave X and Y empty.
  expect_numbers(d, "X", {0, 1, 2, 3, nan, nan});
  expect_numbers(d, "Y", {1, 3, 5, 7, nan, nan});
  // The two bin centres are the midpoints of 0 to 1.5 and of 1.5 to 3.
  expect_numbers(d, "Bin Centre", {nan, nan, nan, nan, 0.75, 2.25});
  expect_numbers(d, "Mean", {nan, nan, nan, nan, 2, 6});
  expect_numbers(d, "SEM", {nan, nan, nan, nan, 1 / std::sqrt(2.0), 1 / std::sqrt(2.0)});
  expect_numbers(d, "n", {nan, nan, nan, nan, 2, 2});
  const nlohmann::json m = read_manifest(dir, stem);
  EXPECT_EQ(m["figure"], "scatters");
  // Unset axes are written as JSON null.
  EXPECT_EQ(m["parameters"]["axes"], nullptr);
  EXPECT_EQ(m["parameters"]["bins"], 2);
  // svg is off here, so only the PNG and the CSV are listed.
  expect_outputs(dir, m, {stem + ".png", stem + "_data.csv"});
}

TEST(FigureData, HeatmapPointsCarryTheirDensity) {
  ScratchDir dir;
  const Table t = cluster_table({"S1", "S1", "S1", "S1"}, {0, 1, 2, 3}, {1, 2, 2, 4});
  // The heatmap's file name is not built here; the test finds its CSV by the "_data.csv" ending.
  scatters(
      {.run = {.data = t,
               .output = {.folder = dir.text(), .resolution_dpi = 20, .populations = kPops, .palettes = kPalettes}},
       .xAx = "Diameter (nm)",
       .split = parse_split("None - Heatmap"),
       .yAx = "Circularity"});
  std::string csv;
  for (const std::string& f : dir.files())
    if (f.ends_with("_data.csv")) csv = f;
  ASSERT_FALSE(csv.empty());
  const Table d = table::read_csv(dir / csv);
  ASSERT_EQ(d.rows(), 4u);
  // Normalised densities: positive, adding up to 1, highest at the middle points.
  double sum = 0;
  for (std::size_t r = 0; r < 4; ++r) {
    EXPECT_GT(d.col("Density").number(r), 0);
    sum += d.col("Density").number(r);
  }
  EXPECT_NEAR(sum, 1, 1e-12);
  // Point 1, at (1, 2), sits among the others; point 3, at (3, 4), lies apart, so its density is
  // lower.
  EXPECT_GT(d.col("Density").number(1), d.col("Density").number(3));
}

TEST(FigureData, ViolinBoxesPerSample) {
  ScratchDir dir;
  // S1: 1 … 5: quartiles 2, 3, 4, whiskers at 1 and 5. S2: 10, 20.
  const Table t = cluster_table({"S1", "S1", "S1", "S1", "S1", "S2", "S2"}, {1, 2, 3, 4, 5, 10, 20}, {0, 0, 0, 0, 0, 0, 0});
  const ViolinResult r = violin(
      {.run = {.data = t,
               .output = {.folder = dir.text(), .resolution_dpi = 20, .populations = kPops, .palettes = kPalettes}},
       .plotting_Stat = "Diameter (nm)"});
  const std::string stem = "Diameter (nm) by Sample Name_legend_Violin";
  // The returned PNG path is the folder, a slash and the stem with ".png".
  EXPECT_EQ(r.png, dir.text() + "/" + stem + ".png");
  const Table d = read_data(dir, stem);
  EXPECT_EQ(texts(d, "Sample Name"), (std::vector<std::string>{"S1", "S2"}));
  // n is a count, so it is written without a decimal point.
  EXPECT_EQ(texts(d, "n"), (std::vector<std::string>{"5", "2"}));
  expect_numbers(d, "Whisker Low", {1, 10});
  // S2's two values interpolate linearly: Q1 = 10 + 0.25 * 10 = 12.5, the median is 15 and Q3 is
  // 17.5.
  expect_numbers(d, "Q1", {2, 12.5});
  expect_numbers(d, "Median", {3, 15});
  expect_numbers(d, "Q3", {4, 17.5});
  expect_numbers(d, "Whisker High", {5, 20});
  const nlohmann::json m = read_manifest(dir, stem);
  EXPECT_EQ(m["figure"], "violin");
  EXPECT_EQ(m["parameters"]["plotting_Stat"], "Diameter (nm)");
  expect_outputs(dir, m, {stem + ".png", stem + "_data.csv"});
}

TEST(FigureData, FileHoldsTheTableAsTheCsvWriterWritesIt) {
  // Every column type with missing cells; texts and names that need quotes,
  // an empty text, a text used again, integral and tiny reals.
  Table t({Column::text("Sample, \"Name\"", {"a,b", "plain", "", "say \"hi\"", "two\nlines", "plain"}, {0, 0, 0, 0, 0, 1}),
           Column::real("X", {1.0, 0.1, nan, 7.554035870210666e-05, -2.5e300, 3}),
           Column::whole("n", {1, -2, 0, 4, 5, 6}, {0, 0, 1, 0, 0, 0}),
           Column::boolean("ok", {table::Truth::yes, table::Truth::no, table::Truth::missing, table::Truth::yes,
                                  table::Truth::no, table::Truth::yes})});
  ScratchDir dir;
  // The returned path is the folder joined with the figure name plus "_data.csv".
  const std::string path = write_figure_data(t, dir.text(), "Some Figure");
  EXPECT_EQ(path, (dir / "Some Figure_data.csv").string());
  std::ifstream in(path, std::ios::binary);
  const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // For these texts the figure writer gives exactly what the plain CSV writer gives.
  EXPECT_EQ(csv, table::to_csv_text(t));
  // A field holding a comma is quoted, the real 1.0 keeps its decimal and the boolean yes is
  // written as True.
  EXPECT_NE(csv.find("\n\"a,b\",1.0,1,True\n"), std::string::npos) << csv;
}

// A name from the input that a spreadsheet would run as a formula is written
// with a leading apostrophe in the figure data; numbers, in number columns or
// as plain numeric texts, stay numbers.
TEST(FigureData, TextsThatLookLikeFormulasGetAnApostrophe) {
  // field is the text as it must appear in the CSV. It gets a leading apostrophe when it begins
  // with =, +, -, @, a tab or a CR and is not a plain number, and it is quoted when it also holds
  // a quote or a CR.
  const struct {
    std::string text, field;
  } cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+1+cmd", "'+1+cmd"},
      {"-2+3", "'-2+3"},
      {"-cmd", "'-cmd"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTAB", "'\tTAB"},
      {"\rCR", "\"'\rCR\""},
      {"-5", "-5"},
      {"+1.5e3", "+1.5e3"},
      {"a=b", "a=b"},
      {"", ""},
  };
  std::vector<std::string> texts;
  for (const auto& c : cases) texts.push_back(c.text);
  // The -2.5 in the real column is a number, so it is written without an apostrophe.
  Table t({Column::text("Sample Name", texts), Column::real("Mean", std::vector<double>(texts.size(), -2.5))});
  ScratchDir dir;
  std::ifstream in(write_figure_data(t, dir.text(), "Guarded"), std::ios::binary);
  const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string expected = "Sample Name,Mean\n";
  for (const auto& c : cases) expected += c.field + ",-2.5\n";
  EXPECT_EQ(csv, expected);
  // The plain writer (sample_name.csv is read back) keeps every text as typed.
  EXPECT_EQ(table::to_csv_text(t).find('\''), std::string::npos);
}

TEST(FigureData, HostileSampleNamesStayValidCsvAndJson) {
  ScratchDir dir;
  const std::vector<std::string> names = {"a \"quoted\", name", "two\nlines", "bad \xff byte", "with/slash"};
  Table t = cluster_table(names, {1, 2, 3, 4}, {1, 2, 3, 4});
  const std::optional<HistResult> r = hists({.run = {.data = t,
                                                     .output = {.folder = dir.text(),
                                                                .resolution_dpi = 20,
                                                                .populations = kPops,
                                                                .order = names,
                                                                .palettes = kPalettes}},
                                             .plotting_Stat = "Diameter (nm)"});
  ASSERT_TRUE(r);
  const std::string stem = "Diameter (nm) by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram";
  // Each name as one field, quoted where it holds a quote, comma or line
  // break; the bytes kept as they are.
  std::ifstream in(dir / data_csv_name(stem), std::ios::binary);
  const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Each expected piece starts after a line break and covers the Panel and Layer fields, both of
  // which hold the sample name.
  for (const char* line : {"\n\"a \"\"quoted\"\", name\",\"a \"\"quoted\"\", name\",", "\n\"two\nlines\",\"two\nlines\",",
                           "\nbad \xff byte,bad \xff byte,", "\nwith/slash,with/slash,"})
    EXPECT_NE(csv.find(line), std::string::npos) << line;

  // The manifest is valid UTF-8 JSON: the invalid byte is U+FFFD there.
  const nlohmann::json m = read_manifest(dir, stem);
  // The order list keeps the line break inside its name as a JSON string.
  EXPECT_EQ(m["parameters"]["order"][1], "two\nlines");
  EXPECT_EQ(m["parameters"]["order"][2], "bad \xef\xbf\xbd byte");
}

}  // namespace
}  // namespace vesiq::figures
