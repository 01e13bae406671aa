// The custom scatter plots: one figure per sample, named by its kind and
// limits, in the colours of the grouping, with the density heatmap's
// fallback for samples whose density cannot be estimated.

#include "figures/scatters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/palettes.hpp"
#include "figures/figure_error.hpp"
#include "figures/figure_test_util.hpp"
#include "plot/plot_test_util.hpp"
#include "base/diagnostics.hpp"

namespace vesiq::figures {
namespace {

using data::ColorMode;
using table::Column;
using table::Table;
using testing::png_size;
using testing::ScratchDir;

// One cluster of a hand-made classified cluster table.
struct Cluster {
  std::string sample = "S1";
  std::string lane = "L1";
  std::string fov = "1";
  std::int64_t chip = 1;
  std::string biotype = "A";
  std::string positivity = "Negative";  // "" for a missing cell
  double diameter = 50;
  double circularity = 0.5;
  std::int64_t localizations = 20;
};

Table clusters(const std::vector<Cluster>& cs, const std::string& positivity_column = "A Positivity") {
  std::vector<std::string> sample, lane, fov, biotype, pos;
  std::vector<std::int64_t> chip, locs;
  std::vector<double> diameter, circularity;
  table::Mask pos_missing;
  for (const Cluster& c : cs) {
    sample.push_back(c.sample);
    lane.push_back(c.lane);
    fov.push_back(c.fov);
    chip.push_back(c.chip);
    biotype.push_back(c.biotype);
    pos.push_back(c.positivity);
    pos_missing.push_back(c.positivity.empty() ? 1 : 0);
    diameter.push_back(c.diameter);
    circularity.push_back(c.circularity);
    locs.push_back(c.localizations);
  }
  Table t;
  t.add(Column::text("Sample Name", sample));
  t.add(Column::text("Lane", lane));
  t.add(Column::text("FOV", fov));
  t.add(Column::whole("Chip #", chip));
  t.add(Column::text("Biotype", biotype));
  t.add(Column::text(positivity_column, pos, pos_missing));
  t.add(Column::real("Diameter (nm)", diameter));
  t.add(Column::real("Circularity", circularity));
  t.add(Column::whole("Number of localizations", locs));
  return t;
}

// `n` clusters of one sample spread over a small cloud, each made from `base`.
std::vector<Cluster> cloud(Cluster base, int n) {
  std::vector<Cluster> out;
  for (int i = 0; i < n; ++i) {
    Cluster c = base;
    c.diameter = base.diameter + (i * 7) % 23;
    c.circularity = base.circularity + ((i * 5) % 11) / 40.0;
    c.localizations = base.localizations + (i * 3) % 17;
    out.push_back(c);
  }
  return out;
}

std::vector<Cluster> join(std::vector<std::vector<Cluster>> parts) {
  std::vector<Cluster> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const data::Palettes kPalettes = data::builtin_palettes();
const std::vector<std::string>& P = kPalettes.sample;
const std::vector<std::string>& T = kPalettes.trendline;
const data::PopulationMap kPops = {{"0", "A", 1}, {"1", "B", 2}, {"0 + 1", "A + B", 3}};

constexpr int kDpi = 72;

// The choices of one press of Plot; the rest as the window's defaults.
struct Choice {
  std::string split = "None";
  std::optional<std::array<double, 4>> axes = std::nullopt;  // auto-scale
  bool legend = false;
  bool trendline = false;
  double alpha = 1;  // opaque, so that point colours can be read back
  std::string x = "Diameter (nm)";
  std::string y = "Circularity";
  OrderList order = std::nullopt;
  bool svg = false;
  ColorMode mode = ColorMode::white;
  int bins = 10;
  int dpi = kDpi;
};

std::string run(const Table& t, const ScratchDir& dir, const Choice& c) {
  return scatters({.run = {.data = t,
                           .output = {.folder = dir.text(),
                                      .resolution_dpi = c.dpi,
                                      .color_mode = c.mode,
                                      .svg = c.svg,
                                      .populations = kPops,
                                      .order = c.order,
                                      .palettes = kPalettes}},
                   .xAx = c.x,
                   .split = parse_split(c.split),
                   .yAx = c.y,
                   .axes = c.axes,
                   .alpha = c.alpha,
                   .legend = c.legend,
                   .trendline = c.trendline,
                   .bins = c.bins});
}

// Pixels of a figure file in exactly this colour (within one step per channel).
std::size_t pixels_of(const std::filesystem::path& png, const std::string& colour) {
  const plot::RasterImage im = plot::testing::decode_png(png);
  const plot::Color want(colour);
  std::size_t n = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const plot::Color c = im.pixel(x, y);
      if (std::abs(c.r - want.r) * 255 <= 1.5 && std::abs(c.g - want.g) * 255 <= 1.5 &&
          std::abs(c.b - want.b) * 255 <= 1.5)
        ++n;
    }
  return n;
}

// A few pure pixels are enough to show that a group was drawn in a colour: a
// 6 pt point at 72 dpi has about 20 inside its rim.
constexpr std::size_t kDrawn = 8;

const std::string kStemTail = "_xmin_0.0_xmax100.0_ymin0.0_ymax1.0";
const std::array<double, 4> kManual{0, 100, 0, 1};

TEST(Scatters, OneFigurePerSampleNamedByKindLimitsAndLegend) {
  const Table t = clusters(join({cloud({.sample = "S2"}, 6), cloud({.sample = "S10"}, 6), cloud({.sample = "S1"}, 6)}));
  const struct {
    Choice choice;
    std::string stem_of_s1;  // the file of sample S1, without ".png"
  } cases[] = {
      {{.split = "Chip #", .axes = kManual, .legend = true},
       "Circularity vs. Diameter (nm) for S1 with Chip # split" + kStemTail + "_legend"},
      {{.split = "None - Heatmap", .axes = kManual},
       "Circularity vs. Diameter (nm) for S1 colored with Density Heatmap" + kStemTail},
      // The unsplit joint plot has no legend, but its name says "_legend" all the same.
      {{.split = "None", .axes = kManual, .legend = true}, "Circularity vs. Diameter (nm) for S1" + kStemTail + "_legend"},
      // Auto-scale: the sample's data range; a whole-number column without a point.
      {{.split = "None", .x = "Number of localizations"},
       "Circularity vs. Number of localizations for S1_xmin_20_xmax35_ymin0.5_ymax0.8"},
      // The manual limits even when points lie outside them.
      {{.split = "Lane", .axes = std::array<double, 4>{60, 62.25, -0.25, 0.25}},
       "Circularity vs. Diameter (nm) for S1 with Lane split_xmin_60.0_xmax62.2_ymin-0.2_ymax0.2"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string last = run(t, dir, c.choice);
    EXPECT_EQ(dir.files().size(), 3u * 3) << c.stem_of_s1;  // each figure with its data and manifest
    EXPECT_TRUE(dir.files().contains(c.stem_of_s1 + ".png")) << c.stem_of_s1;
    // S1, S2, S10 in natural order: the last is S10.
    std::string s10 = c.stem_of_s1;
    s10.replace(s10.find(" S1"), 3, " S10");
    EXPECT_EQ(last, dir.text() + "/" + s10 + ".png");
  }
  // With an order list the last figure is that of the list's last sample.
  ScratchDir dir;
  const std::string last = run(t, dir, {.axes = kManual, .order = std::vector<std::string>{"S10", "S2"}});
  EXPECT_EQ(last, dir.text() + "/Circularity vs. Diameter (nm) for S2" + kStemTail + ".png");
  EXPECT_EQ(dir.files().size(), 2u * 3);
}

TEST(Scatters, AutoScaleNamesCountClustersThatAreNotDrawn) {
  // The biotype-less cluster at diameter 5 is not drawn under "Biotype" but
  // sets the lower X limit of the name.
  std::vector<Cluster> cs = cloud({.biotype = "A"}, 5);
  cs.push_back({.biotype = "", .diameter = 5, .circularity = 0.9});
  ScratchDir dir;
  const std::string last = run(clusters(cs), dir, {.split = "Biotype"});
  EXPECT_EQ(last, dir.text() +
                      "/Circularity vs. Diameter (nm) for S1 with Biotype split_xmin_5.0_xmax71.0_ymin0.5_ymax0.9.png");
}

TEST(Scatters, FullFiguresAndTheCroppedUnsplitJointPlot) {
  const Table t = clusters(cloud({}, 12));
  const plot::PixelSize full{5 * kDpi, 5 * kDpi};
  for (const char* split : {"Chip #", "None - Heatmap", "A Positivity"}) {
    for (bool trend : {false, true}) {
      ScratchDir dir;
      EXPECT_EQ(png_size(run(t, dir, {.split = split, .legend = true, .trendline = trend})), full) << split;
    }
  }
  // Cropped to the drawn content with 0.1 inch around it: inside the figure,
  // whose tight layout left 0.15 inch around the labels.
  ScratchDir dir;
  const plot::PixelSize cropped = png_size(run(t, dir, {.split = "None"}));
  EXPECT_LT(cropped.width, full.width);
  EXPECT_LT(cropped.height, full.height);
  EXPECT_GT(cropped.width, full.width - 20);
  EXPECT_GT(cropped.height, full.height - 20);
}

TEST(Scatters, SvgIsWrittenBesideEveryPngAndPlottingAgainRewritesTheSameFiles) {
  const Table t = clusters(join({cloud({.sample = "S1"}, 5), cloud({.sample = "S2"}, 5)}));
  ScratchDir dir;
  const Choice c{.split = "FOV", .axes = kManual, .legend = true, .svg = true};
  run(t, dir, c);
  const std::set<std::string> first = dir.files();
  EXPECT_EQ(first.size(), 4u + 2 * 2);  // and each figure's data and manifest
  for (const char* s : {"S1", "S2"}) {
    const std::string stem = std::string("Circularity vs. Diameter (nm) for ") + s + " with FOV split" + kStemTail + "_legend";
    EXPECT_TRUE(first.contains(stem + ".svg")) << s;
    EXPECT_TRUE(first.contains(stem + ".png")) << s;
  }
  run(t, dir, c);
  EXPECT_EQ(dir.files(), first);
}

TEST(Scatters, SamplesTakeTheCycledSampleColoursUnderNone) {
  std::vector<std::vector<Cluster>> parts;
  for (int i = 1; i <= 8; ++i) parts.push_back(cloud({.sample = "S" + std::to_string(i)}, 4));
  ScratchDir dir;
  run(clusters(join(parts)), dir, {.split = "None", .axes = kManual});
  for (int i = 1; i <= 8; ++i) {
    const auto png = dir / ("Circularity vs. Diameter (nm) for S" + std::to_string(i) + kStemTail + ".png");
    const std::size_t k = static_cast<std::size_t>(i - 1) % P.size();  // the eighth sample: colour 0 again
    EXPECT_GT(pixels_of(png, P[k]), kDrawn) << i;
    EXPECT_EQ(pixels_of(png, P[(k + 1) % P.size()]), 0u) << i;
  }
}

TEST(Scatters, SplitGroupsAndTrendLinesTakeTheirColours) {
  // Chip 2 only in S2; S1 has chips 1 and 10 (natural order 1, 2, 10), apart.
  const Table t = clusters(join({cloud({.sample = "S1", .chip = 1}, 6), cloud({.sample = "S1", .chip = 10, .diameter = 80}, 6),
                                 cloud({.sample = "S2", .chip = 2}, 6)}));
  const struct {
    bool trendline;
    std::vector<std::string> drawn, absent;
  } cases[] = {
      {false, {P[0], P[2]}, {P[1], T[0], T[2]}},
      {true, {P[0], P[2], T[0], T[2]}, {P[1], T[1]}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    // Two trend-line bins of three clusters each; lines wide enough for whole pixels.
    run(t, dir, {.split = "Chip #", .trendline = c.trendline, .bins = 2, .dpi = 2 * kDpi});
    const auto png = dir / "Circularity vs. Diameter (nm) for S1 with Chip # split_xmin_50.0_xmax101.0_ymin0.5_ymax0.8.png";
    for (const std::string& colour : c.drawn) EXPECT_GT(pixels_of(png, colour), kDrawn) << colour;
    for (const std::string& colour : c.absent) EXPECT_EQ(pixels_of(png, colour), 0u) << colour;
  }
}

TEST(Scatters, GroupsOutsideTheHueOrderAreNotDrawn) {
  // Biotype: the population map from the last one back, the palette from its
  // last colour back: A + B colour 6, B colour 5, A colour 4. Biotype-less
  // clusters and clusters whose positivity is missing belong to no group.
  std::vector<Cluster> cs = cloud({.biotype = "B", .positivity = "Positive"}, 6);
  for (Cluster c : cloud({.biotype = "", .positivity = "", .diameter = 90}, 6)) cs.push_back(c);
  const Table t = clusters(cs);
  {
    ScratchDir dir;
    const std::string png = run(t, dir, {.split = "Biotype"});
    EXPECT_GT(pixels_of(png, P[5]), kDrawn);
    for (std::size_t k : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(pixels_of(png, P[k]), 0u) << k;
  }
  {
    // Every cluster with a positivity is positive: "Positive" keeps colour 1.
    ScratchDir dir;
    const std::string png = run(t, dir, {.split = "A Positivity", .legend = true});
    EXPECT_GT(pixels_of(png, P[1]), kDrawn);
    EXPECT_EQ(pixels_of(png, P[0]), 0u);
  }
}

// A legend marker shows its group's colour over 7 pt (6 pt with a 1 pt edge
// in the same colour), opaque, and with no white rim on the black background.
// The faint points (opacity 0.3) leave the pure colour to the legend and to
// the marginal curves, which a figure without a legend has too.
TEST(Scatters, LegendMarkersShowSevenPointsOfTheirColour) {
  const Table t = clusters(join({cloud({.positivity = "Negative"}, 12), cloud({.positivity = "Positive", .diameter = 70}, 12)}));
  for (ColorMode mode : {ColorMode::black, ColorMode::white}) {
    std::size_t pure[2];
    for (bool legend : {false, true}) {
      ScratchDir dir;
      const std::string png =
          run(t, dir, {.split = "A Positivity", .legend = legend, .alpha = 0.3, .mode = mode, .dpi = 4 * kDpi});
      pure[legend] = pixels_of(png, P[0]);
    }
    // A disc 7 pt (28 pixels) across, less its anti-aliased rim.
    const double marker = static_cast<double>(pure[1]) - static_cast<double>(pure[0]);
    EXPECT_GT(marker, std::numbers::pi * 13 * 13) << (mode == ColorMode::black ? "Black" : "White");
    EXPECT_LT(marker, std::numbers::pi * 14 * 14) << (mode == ColorMode::black ? "Black" : "White");
  }
}

TEST(Scatters, LaneColoursWalkOnAcrossTheSamples) {
  const Table t = clusters(join({cloud({.sample = "S1", .lane = "L2"}, 5), cloud({.sample = "S1", .lane = "L1", .diameter = 75}, 5),
                                 cloud({.sample = "S2", .lane = "L3"}, 5)}));
  const struct {
    OrderList order;
    std::size_t s1_lane1, s2_lane3;
  } cases[] = {
      {std::nullopt, 0, 2},
      {std::vector<std::string>{"S2", "S1"}, 1, 0},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    run(t, dir, {.split = "Lane", .axes = kManual, .trendline = true, .order = c.order, .bins = 2, .dpi = 2 * kDpi});
    const std::string tail = " with Lane split" + kStemTail + ".png";
    const auto s1 = dir / ("Circularity vs. Diameter (nm) for S1" + tail);
    const auto s2 = dir / ("Circularity vs. Diameter (nm) for S2" + tail);
    EXPECT_GT(pixels_of(s1, P[c.s1_lane1]), kDrawn);
    EXPECT_GT(pixels_of(s1, P[c.s1_lane1 + 1]), kDrawn);
    EXPECT_GT(pixels_of(s1, T[c.s1_lane1 + 1]), kDrawn);
    EXPECT_GT(pixels_of(s2, P[c.s2_lane3]), kDrawn);
    EXPECT_GT(pixels_of(s2, T[c.s2_lane3]), kDrawn);
    EXPECT_EQ(pixels_of(s2, P[c.s2_lane3 + 1]), 0u);
  }
}

TEST(Scatters, HeatmapFallsBackToTheFirstSampleColourWhenNoDensityCanBeHad) {
  const Cluster base{.sample = "S1"};
  std::vector<Cluster> line = cloud(base, 6);  // X and Y chosen equal below
  std::vector<Cluster> constant_x = cloud(base, 6);
  for (Cluster& c : constant_x) c.diameter = 60;
  std::vector<Cluster> constant_y = cloud(base, 6);
  for (Cluster& c : constant_y) c.circularity = 0.25;
  // The fixed text first, then what is singular.
  const std::string message = "All Values Same: Cannot Generate Heatmap (sample 'S1': ";
  const struct {
    const char* what;
    std::vector<Cluster> clusters;
    std::string y;
    std::string why;
  } singular[] = {
      {"a single cluster", {base}, "Circularity", "fewer than two points have both values"},
      {"the same metric on both axes", line, "Diameter (nm)", "all points lie on one straight line"},
      {"one X value", constant_x, "Circularity", "all points have the same Diameter (nm)"},
      {"one Y value", constant_y, "Circularity", "all points have the same Circularity"},
  };
  for (const auto& c : singular) {
    for (bool legend : {false, true}) {
      ScratchDir dir;
      ::testing::internal::CaptureStdout();
      const std::string png = run(clusters(c.clusters), dir, {.split = "None - Heatmap", .legend = legend, .y = c.y});
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), message + c.why + ")\n") << c.what;
      EXPECT_GT(pixels_of(png, P[0]), kDrawn) << c.what;
    }
  }
  // Only the singular sample falls back; the next is coloured by density,
  // its outlier in the map's darkest colour.
  std::vector<Cluster> fine = cloud({.sample = "S2"}, 20);
  fine.push_back({.sample = "S2", .diameter = 140, .circularity = 0.1});
  fine.push_back({.sample = "S1"});
  ScratchDir dir;
  ::testing::internal::CaptureStdout();
  const std::string png = run(clusters(fine), dir, {.split = "None - Heatmap", .legend = true});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), message + "fewer than two points have both values)\n");
  EXPECT_GT(pixels_of(png, "#440154"), kDrawn);
  EXPECT_EQ(pixels_of(png, P[0]), 0u);
}

TEST(Scatters, OutliersLeaveTheUnsplitJointPlotDrawable) {
  // One far value in a metric: the marginal's automatic bins are capped in
  // number and their width does not overflow.
  constexpr double big = 1.7e308;
  const struct {
    const char* what;
    std::vector<double> far;  // diameters added to an ordinary cloud
    std::string x, y;
  } cases[] = {
      {"one value of 1e8", {1e8}, "Diameter (nm)", "Circularity"},
      {"one value near the largest double", {big}, "Diameter (nm)", "Circularity"},
      {"a range beyond the largest double", {-big, big}, "Diameter (nm)", "Circularity"},
      {"on the Y axis", {1e8}, "Circularity", "Diameter (nm)"},
  };
  for (const auto& c : cases) {
    std::vector<Cluster> cs = cloud({}, 40);
    for (double d : c.far) cs.push_back({.diameter = d});
    ScratchDir dir;
    std::string png;
    ASSERT_NO_THROW(png = run(clusters(cs), dir, {.split = "None", .x = c.x, .y = c.y})) << c.what;
    EXPECT_GT(pixels_of(png, P[0]), kDrawn) << c.what;
  }
}

TEST(Scatters, TrendLinesInTheContrastColourOfEachMode) {
  const Table t = clusters(cloud({}, 40));
  for (const char* split : {"None", "None - Heatmap"}) {
    for (ColorMode mode : {ColorMode::white, ColorMode::black}) {
      // Drawn with and without the trend line: the line adds contrast pixels.
      std::size_t contrast[2];
      for (bool trend : {false, true}) {
        ScratchDir dir;
        const std::string png = run(t, dir, {.split = split, .trendline = trend, .mode = mode, .dpi = 2 * kDpi});
        contrast[trend] = pixels_of(png, mode == ColorMode::black ? "#ffffff" : "#000000");
      }
      EXPECT_GT(contrast[1], contrast[0] + 20) << split << (mode == ColorMode::black ? " Black" : " White");
    }
  }
}

TEST(Scatters, BadInputsStopBeforeAnyFileIsWritten) {
  const Table t = clusters(join({cloud({.sample = "S1"}, 4), cloud({.sample = "S2"}, 4)}));
  const struct {
    Choice choice;
    const char* named;  // the input the message names
  } cases[] = {
      {{.x = "Diameter"}, "'Diameter'"},
      {{.y = "Biotype"}, "'Biotype'"},
      {{.split = "B Positivity"}, "'B Positivity'"},
      {{.alpha = 1.5}, "transparency"},
      {{.trendline = true, .bins = 0}, "bin"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    try {
      run(t, dir, c.choice);
      ADD_FAILURE() << "no error naming " << c.named;
    } catch (const FigureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    EXPECT_TRUE(dir.files().empty()) << c.named;
  }
  // Without trend lines the bin count is not used.
  ScratchDir dir;
  EXPECT_NO_THROW(run(t, dir, {.bins = 0}));
}

TEST(Scatters, SlashInATitleStaysInTheResultsFolder) {
  const Table t = clusters(cloud({.positivity = "Positive"}, 5), "CD9/CD63 Positivity");
  ScratchDir dir;
  ::testing::internal::CaptureStderr();
  const std::string png = run(t, dir, {.split = "CD9/CD63 Positivity", .axes = kManual});
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string name = "Circularity vs. Diameter (nm) for S1 with CD9_CD63 Positivity split" + kStemTail + ".png";
  EXPECT_EQ(png, dir.text() + "/" + name);
  EXPECT_EQ(dir.files(), testing::with_companions({name}, testing::Companions::data_and_manifest));
  EXPECT_NE(err.find(name.substr(0, name.size() - 4)), std::string::npos) << err;
}

}  // namespace
}  // namespace vesiq::figures

namespace vesiq::figures {
namespace {

// The samples' figures are drawn side by side on several cores; what they
// tell the user still comes in sample order: the heatmap's console line of
// each singular sample and the warning naming each renamed file.
TEST(Scatters, MessagesOfManySamplesComeInSampleOrder) {
  std::vector<Cluster> all;
  std::vector<std::string> expected_warnings;
  std::string expected_stdout;
  for (int s = 1; s <= 8; ++s) {
    const std::string name = "a/" + std::to_string(s);
    if (s % 3 == 0) {
      all.push_back({.sample = name});  // a single cluster: no density
      expected_stdout += "All Values Same: Cannot Generate Heatmap (sample '" + name + "': fewer than two points have both values)\n";
    } else {
      for (Cluster& c : cloud({.sample = name}, 30)) all.push_back(c);
    }
    expected_warnings.push_back("'" + name + "'");
  }
  std::vector<std::string> warnings;
  std::optional<base::DiagnosticListener> listener(std::in_place, [&](base::Severity, const std::string& w) { warnings.push_back(w); });
  ScratchDir dir;
  ::testing::internal::CaptureStdout();
  const std::string last = run(clusters(all), dir, {.split = "None - Heatmap"});
  const std::string out = ::testing::internal::GetCapturedStdout();
  listener.reset();
  EXPECT_EQ(out, expected_stdout);
  ASSERT_EQ(warnings.size(), expected_warnings.size());
  for (std::size_t i = 0; i < warnings.size(); ++i)
    EXPECT_NE(warnings[i].find("of sample " + expected_warnings[i]), std::string::npos) << warnings[i];
  EXPECT_NE(last.find("for a_8 "), std::string::npos) << last;  // the last sample's figure
  std::size_t pngs = 0;
  for (const std::string& f : dir.files()) pngs += f.ends_with(".png");
  EXPECT_EQ(pngs, 8u);
}

}  // namespace
}  // namespace vesiq::figures
