// The three standard figures: files, sizes, colours at known places, legends
// and the " Norm" columns.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "data/populations.hpp"
#include "figure_test_util.hpp"
#include "plot/plot_test_util.hpp"
#include "figures/norm_columns.hpp"
#include "figures/standard_figures.hpp"
#include "plot/axes.hpp"
#include "plot/legend.hpp"
#include "plot/style.hpp"

namespace vesiq::figures {
namespace {

using testing::Dataset;
using testing::means_table;
using testing::png_size;
using testing::ScratchDir;

// Population names in stacking order; each Dataset's populations vector lists its counts in this
// same order, and the biotype legend is expected to list them this way from the top.
const std::vector<std::string> kTwoChannelPops = {"A", "B", "A + B"};
// Joins the keys of kChannels2 (single, and combined with " + ") to the names in kTwoChannelPops.
// settings() hands it to every figure as the run's populations, and full_stacks_table uses it to
// add the " Norm" columns.
const data::PopulationMap kPops2 = {{"0", "A", 1}, {"1", "B", 2}, {"0 + 1", "A + B", 3}};
const data::ChannelMap kChannels2 = {{"0", "A"}, {"1", "B"}};

// n samples "S1" … of two datasets each, two channels.
table::Table two_channel_table(std::size_t n, const std::string& prefix = "S") {
  // Each sample gets two datasets, so every mean has a spread. The merge vectors collect one value
  // per dataset, in the same row order as the rows.
  std::vector<Dataset> rows;
  std::vector<std::int64_t> a_merge, b_merge;
  for (std::size_t s = 0; s < n; ++s) {
    for (int d = 0; d < 2; ++d) {
      // For sample index s and dataset d: A = 5 + 3s + d, B = 8 + d, A + B = 4 + 2d, and evs = 30
      // + 10d. For S2 (s = 1) that gives 8, 8, 4 with 30 clusters, then 9, 9, 6 with 40.
      const std::int64_t a = 5 + 3 * std::int64_t(s) + d, b = 8 + d, ab = 4 + 2 * d;
      // Chips alternate by sample: S1, S3, … sit on chip 1 and S2, S4, … on chip 2. Every dataset
      // of one sample shares its chip.
      rows.push_back({.sample = prefix + std::to_string(s + 1), .chip = 1 + std::int64_t(s % 2),
                      .evs = 30 + 10 * d, .populations = {a, b, ab}});
      // A channel's merge count is its own population plus the joint one. For S2 that makes A
      // Merge 12 and 15, and B Merge 12 and 15.
      a_merge.push_back(a + ab);
      b_merge.push_back(b + ab);
    }
  }
  // The merge columns are added after the means table is built, as the marker positivity figure
  // reads them.
  table::Table t = means_table(rows, kTwoChannelPops);
  testing::add_merge(t, "A", a_merge);
  testing::add_merge(t, "B", b_merge);
  return t;
}

// Only the longest name matters for the size tests. Up to 15 characters keeps the figures 5 in
// high, and 16 makes them 8 in high.
std::vector<std::size_t> lanelens_of(std::size_t longest) { return {2, longest}; }

// The run's output settings for these figures ("" as the folder of a figure
// only laid out).
OutputSettings settings(const std::string& folder, int dpi, ColorMode mode = ColorMode::white, bool svg = false,
                        const data::Palettes& palettes = data::builtin_palettes(),
                        const OrderList& order = std::nullopt) {
  // The populations are always kPops2. Only the folder, resolution, colour mode, SVG flag,
  // palettes and order list vary between tests.
  return {.folder = folder,
          .resolution_dpi = dpi,
          .color_mode = mode,
          .svg = svg,
          .populations = kPops2,
          .order = order,
          .palettes = palettes};
}

// Colour of the rendered figure at a data point of its first axes.
plot::Color colour_at(const plot::Figure& fig, const plot::RasterImage& image, double x, double y) {
  // The first axes' layout maps data coordinates to canvas points. At 72 points per inch, dpi / 72
  // turns points into pixels: at 150 dpi one point is about 2.08 pixels. The int cast picks the
  // pixel that holds the point.
  const plot::Point p = fig.layouts().at(0).transform(x, y);
  const double px_per_pt = fig.dpi() / 72;
  return image.pixel(int(p.x * px_per_pt), int(p.y * px_per_pt));
}

// Channels run from 0 to 1 here (white is Color(1, 1, 1)). A tolerance of 0.02 on each channel
// accepts near matches, and `where` names the spot in any failure message.
void expect_colour(const plot::Color& got, const plot::Color& want, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, 0.02) << where;
  EXPECT_NEAR(got.g, want.g, 0.02) << where;
  EXPECT_NEAR(got.b, want.b, 0.02) << where;
}

// Dereferences current_legend() without a check, so the axes must have a legend. Labels come back
// in legend order, top first.
std::vector<std::string> labels(const plot::Axes& ax) {
  std::vector<std::string> out;
  for (const auto& e : ax.current_legend()->entries()) out.push_back(e.label);
  return out;
}

// --- sizes ---------------------------------------------------------------------

TEST(StandardFigures, WholeFiguresMeasureSizeTimesResolution) {
  // Expected pixel sizes of the cluster counts and marker positivity PNGs for a sample count,
  // longest name length and resolution.
  struct Case {
    std::size_t samples;
    std::size_t longest_name;
    int dpi;
    plot::PixelSize cluster_counts, marker_positivity;
  };
  // Each size is inches times dpi. One sample gives 2 x 5 in for the counts and 4.5 x 5 in for the
  // markers; four samples give 6 in and 9 in. A longest name of 16 raises the height from 5 in to
  // 8 in, and halving the dpi halves every pixel count.
  const Case cases[] = {
      {1, 2, 300, {600, 1500}, {1350, 1500}},    // 2 x 5 in; 4.5 x 5 in
      {4, 15, 300, {1800, 1500}, {2700, 1500}},  // 6 x 5 in; 9 x 5 in
      {4, 16, 300, {1800, 2400}, {2700, 2400}},  // long names: 8 in high
      {1, 2, 150, {300, 750}, {675, 750}},
      {4, 15, 150, {900, 750}, {1350, 750}},
      {4, 16, 150, {900, 1200}, {1350, 1200}},
  };
  // Every case writes into its own folder, so files from one case can't be measured in another.
  for (const Case& c : cases) {
    ScratchDir dir;
    const table::Table t = two_channel_table(c.samples);
    const auto lens = lanelens_of(c.longest_name);
    const data::Palettes pal = data::builtin_palettes();
    const std::string counts =
        testing::cluster_counts(settings(dir.text(), c.dpi, ColorMode::white, false, pal), t, lens);
    // marker_figures returns the normalised PNG's path. That one is measured here, and the count
    // version is checked by name just below; both must share one size.
    const std::string markers =
        testing::marker_figures(settings(dir.text(), c.dpi, ColorMode::white, false, pal), t, kChannels2, lens);
    const std::string what = std::to_string(c.samples) + " samples, name " + std::to_string(c.longest_name) +
                             ", " + std::to_string(c.dpi) + " dpi";
    EXPECT_EQ(png_size(counts), c.cluster_counts) << what;
    EXPECT_EQ(png_size(markers), c.marker_positivity) << what;
    EXPECT_EQ(png_size(dir / "Marker Positivity by Sample.png"), c.marker_positivity) << what;
  }
}

// Unlike the two figures above, the biotype PNG is cropped. The figure is laid out at a fixed page
// size, then saved as its drawn content plus a margin.
TEST(StandardFigures, BiotypeFiguresAreSizedThenCroppedToTheirContent) {
  const table::Table t = two_channel_table(4);
  const data::Palettes pal = data::builtin_palettes();
  const auto lens = lanelens_of(16);
  const plot::Figure counts = biotype_distribution_figure(settings("", 150, ColorMode::white, false, pal),
                                                          {.means = t, .measure = Measure::counts, .lanelens = lens});
  // Four samples with a 16-character name give 11 x 8 in, before any crop.
  EXPECT_EQ(counts.width_in(), 11);
  EXPECT_EQ(counts.height_in(), 8);
  // The saved file holds the drawn content with 0.1 in around it, legend included.
  const plot::Box content = counts.content_box();
  // The legend is dereferenced without a check, as this figure always gets one here. Its frame
  // must lie within the content box horizontally, so that cropping keeps it.
  const plot::Box legend = counts.layouts().at(0).legend->frame;
  EXPECT_LE(content.x0, legend.x0);
  EXPECT_GE(content.x1, legend.x1);
  ScratchDir dir;
  // biotype_figures adds " Norm" columns to the table it is given, so a copy keeps t as it was.
  table::Table copy = t;
  testing::biotype_figures(settings(dir.text(), 150, ColorMode::white, false, pal), copy, lens);
  const plot::PixelSize png = png_size(dir / "Biotype Distribution by Sample.png");
  // The content box is in points. Dividing by 72 gives inches, plus 0.1 in each side, times 150
  // dpi; the tolerance of 2 pixels absorbs rounding.
  EXPECT_NEAR(png.width, (content.width() / 72 + 0.2) * 150, 2);
  EXPECT_NEAR(png.height, (content.height() / 72 + 0.2) * 150, 2);
}

// --- files -----------------------------------------------------------------------

TEST(StandardFigures, WritesTheNamedFilesAndReturnsTheNormalisedPngPath) {
  // The file set is checked once with PNGs only and once with an SVG beside each PNG.
  for (const bool svg : {false, true}) {
    ScratchDir dir;
    // Not const: biotype_figures adds the " Norm" columns to t, and marker_figures then receives
    // that same table.
    table::Table t = two_channel_table(3);
    const data::Palettes pal = data::builtin_palettes();
    const auto lens = lanelens_of(5);
    // Each routine returns the path of the last PNG it saves: the normalised one where it writes
    // two figures, and the only one for the cluster counts.
    EXPECT_EQ(testing::cluster_counts(settings(dir.text(), 100, ColorMode::white, svg, pal), t, lens),
              dir.text() + "/Cluster Counts by FOV.png");
    EXPECT_EQ(testing::biotype_figures(settings(dir.text(), 100, ColorMode::white, svg, pal), t, lens),
              dir.text() + "/Normalized Biotype Distribution by Sample.png");
    EXPECT_EQ(testing::marker_figures(settings(dir.text(), 100, ColorMode::white, svg, pal), t, kChannels2, lens),
              dir.text() + "/Normalized Marker Positivity by Sample.png");
    std::set<std::string> expected;
    for (const char* name : {"Cluster Counts by FOV", "Biotype Distribution by Sample",
                             "Normalized Biotype Distribution by Sample", "Marker Positivity by Sample",
                             "Normalized Marker Positivity by Sample"}) {
      expected.insert(std::string(name) + ".png");
      if (svg) expected.insert(std::string(name) + ".svg");
    }
    // with_companions adds the data files each figure is saved with, so the folder must hold
    // exactly these figures and their data.
    EXPECT_EQ(dir.files(), testing::with_companions(expected, testing::Companions::data))
        << (svg ? "with SVG" : "PNG only");
    if (svg) {
      // Reads only the first 200 bytes, which must hold the SVG opening tag with its size. If the
      // file were shorter, the string keeps trailing NULs, and find still works on it.
      const std::string head = [&] {
        std::ifstream in(dir / "Cluster Counts by FOV.svg");
        std::string s(200, '\0');
        in.read(s.data(), 200);
        return s;
      }();
      EXPECT_NE(head.find("<svg"), std::string::npos);
      // The figure size goes into the SVG in points: 4.5 in x 72 = 324 pt wide, and 5 in x 72 =
      // 360 pt high.
      EXPECT_NE(head.find("324pt"), std::string::npos) << head;  // 3 samples: 4.5 x 5 in = 324 x 360 pt
      EXPECT_NE(head.find("360pt"), std::string::npos) << head;
    }
  }
}

// A file that cannot be written (a folder stands in its place) stops the routine:
// what was written before it stays, nothing after it is written.
TEST(StandardFigures, SvgIsWrittenBeforePngAndFailuresStopTheRoutine) {
  // Each block puts a directory, kept non-empty by a child "x", where one output should go.
  // Writing that one file then fails, which shows what is written before it and what is not
  // written after it.
  const data::Palettes pal = data::builtin_palettes();
  const auto lens = lanelens_of(5);
  {
    ScratchDir dir;
    // The SVG is written before the PNG, so blocking the PNG still leaves a complete SVG behind.
    std::filesystem::create_directories(dir / "Cluster Counts by FOV.png" / "x");
    EXPECT_ANY_THROW(
        testing::cluster_counts(settings(dir.text(), 72, ColorMode::white, true, pal), two_channel_table(2), lens));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Cluster Counts by FOV.svg"));
  }
  {
    // Count version's PNG blocked: its SVG is there, the normalised version is not,
    // and the " Norm" columns were not added yet.
    ScratchDir dir;
    // Only the blocked folder and the count SVG exist: no data file, and nothing of the normalised
    // figure. The unchanged table shows the " Norm" columns are added only after the count figure
    // is fully saved.
    std::filesystem::create_directories(dir / "Biotype Distribution by Sample.png" / "x");
    table::Table t = two_channel_table(2);
    EXPECT_ANY_THROW(testing::biotype_figures(settings(dir.text(), 72, ColorMode::white, true, pal), t, lens));
    EXPECT_EQ(dir.files(), (std::set<std::string>{"Biotype Distribution by Sample.png",
                                                  "Biotype Distribution by Sample.svg"}));
    EXPECT_FALSE(t.has("A Norm"));
  }
  {
    ScratchDir dir;
    // Blocking the normalised SVG leaves the whole count version on disk. By then the " Norm"
    // columns are already in the table, so they are added before the normalised figure is saved.
    std::filesystem::create_directories(dir / "Normalized Biotype Distribution by Sample.svg" / "x");
    table::Table t = two_channel_table(2);
    EXPECT_ANY_THROW(testing::biotype_figures(settings(dir.text(), 72, ColorMode::white, true, pal), t, lens));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Biotype Distribution by Sample.svg"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Biotype Distribution by Sample.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Normalized Biotype Distribution by Sample.png"));
    EXPECT_TRUE(t.has("A + B Norm"));
  }
  {
    ScratchDir dir;
    // Same order for the marker figures: the count PNG is complete before the normalised SVG
    // fails, and no normalised PNG follows.
    std::filesystem::create_directories(dir / "Normalized Marker Positivity by Sample.svg" / "x");
    EXPECT_ANY_THROW(testing::marker_figures(settings(dir.text(), 72, ColorMode::white, true, pal),
                                             two_channel_table(2), kChannels2, lens));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Marker Positivity by Sample.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Normalized Marker Positivity by Sample.png"));
  }
}

// Each palette check must fail before anything is written or the table is changed, even with SVG
// on.
TEST(StandardFigures, ShortPalettesStopBeforeAnyFileIsWritten) {
  ScratchDir dir;
  table::Table t = two_channel_table(2);
  const data::Palettes two = testing::palettes_with({"#000001", "#000002"});
  const data::Palettes one = testing::palettes_with({"#000001"});
  const auto lens = lanelens_of(5);
  // Reaching ADD_FAILURE means no exception. An exception other than FigureError is not caught
  // here, so it fails the test as well.
  try {
    testing::biotype_figures(settings(dir.text(), 72, ColorMode::white, true, two), t, lens);
    ADD_FAILURE() << "stackedHists accepted two colours for three populations";
  } catch (const FigureError& e) {
    // Three populations need three sample colours, and the message gives both counts.
    EXPECT_STREQ(e.what(), "the sample palette has 2 colours; 3 populations need 3");
  }
  EXPECT_THROW(testing::marker_figures(settings(dir.text(), 72, ColorMode::white, true, one), t, kChannels2, lens),
               FigureError);
  // An empty palette fails even for the cluster counts, which can repeat colours.
  EXPECT_THROW(
      testing::cluster_counts(settings(dir.text(), 72, ColorMode::white, true, testing::palettes_with({})), t, lens),
      FigureError);
  // All three failures left the folder empty, and the " Norm" columns were never added.
  EXPECT_TRUE(dir.files().empty());
  EXPECT_FALSE(t.has("A Norm"));
  // Enough colours for the chips by cycling: one colour does.
  EXPECT_NO_THROW(testing::cluster_counts(settings(dir.text(), 72, ColorMode::white, false, one), t, lens));
}

// --- the biotype distribution figure ------------------------------------------------

TEST(StackedHists, StackFromTheLastPopulationUpWithTheReversedPalette) {
  // One dataset per sample: no error bar length. A + B = 30 at the bottom, then B = 20, then A = 10.
  const table::Table t = means_table({{.sample = "S", .evs = 70, .populations = {10, 20, 30}}}, kTwoChannelPops);
  // With one dataset the stack spans 0–30 (A + B), 30–50 (B) and 50–60 (A). Each probe below sits
  // halfway up a segment, at x = 0.15 to keep off the error bar at x = 0.
  const data::Palettes pal = data::builtin_palettes();
  const auto& p = pal.sample;
  for (ColorMode mode : {ColorMode::white, ColorMode::black}) {
    plot::Figure fig = biotype_distribution_figure(
        settings("", 72, mode, false, pal), {.means = t, .measure = Measure::counts, .lanelens = lanelens_of(1)});
    const plot::RasterImage image = fig.render();
    // The bottom segment takes p[6], the middle p[5] and the top p[4], so the palette runs
    // backwards up the stack.
    expect_colour(colour_at(fig, image, 0.15, 15), p[6], "A + B segment");
    expect_colour(colour_at(fig, image, 0.15, 40), p[5], "B segment");
    expect_colour(colour_at(fig, image, 0.15, 55), p[4], "A segment");
    // The cap of the top error bar, in the contrast colour.
    expect_colour(colour_at(fig, image, 0.0, 60), plot::Color(contrast_colour(mode)), "cap " + std::string(color_mode_text(mode)));
    // Pixel (1, 1), near a corner, shows the background that the colour mode sets.
    expect_colour(image.pixel(1, 1), mode == ColorMode::black ? plot::Color(0, 0, 0) : plot::Color(1, 1, 1),
                  "background " + std::string(color_mode_text(mode)));
    // Legend: population-map order from the top, each in its segment's colour.
    const plot::Axes& ax = fig.axes();
    // The legend lists populations top down in map order, so its first entry carries the top
    // segment's colour p[4] and its last the bottom's p[6].
    EXPECT_EQ(labels(ax), kTwoChannelPops);
    const auto& entries = ax.current_legend()->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].handle.color, plot::Color(p[4]));
    EXPECT_EQ(entries[2].handle.color, plot::Color(p[6]));
    EXPECT_EQ(ax.current_legend()->options().anchor->x, 1.1);
    EXPECT_EQ(ax.current_legend()->options().anchor->y, 1.05);
  }
}

// The style comes from the color mode given, in whichever order figures of
// the two modes are made.
TEST(StackedHists, StyleFollowsTheColorMode) {
  // One folder and one table serve every run, so each run overwrites the same files. White, black,
  // then white shows that a figure made after a black one gets the white style again.
  ScratchDir dir;
  table::Table t = two_channel_table(1);
  for (ColorMode mode : {ColorMode::white, ColorMode::black, ColorMode::white}) {
    // The returned path is the normalised PNG, and its corner pixel shows the background.
    const std::string png = testing::biotype_figures(settings(dir.text(), 72, mode), t, lanelens_of(1));
    const plot::RasterImage image = plot::testing::decode_png(png);
    ASSERT_GT(image.width, 0);
    expect_colour(image.pixel(0, 0), mode == ColorMode::black ? plot::Color(0, 0, 0) : plot::Color(1, 1, 1),
                  "corner " + std::string(color_mode_text(mode)));
  }
}

// --- the marker positivity figure ----------------------------------------------------

TEST(MergedHists, GroupedBarsTicksAndLegend) {
  // Two samples, each with A and B merge bars; the legend lists B above A.
  const table::Table t = two_channel_table(2);
  const data::Palettes pal = data::builtin_palettes();
  const plot::Figure fig = marker_positivity_figure(
      settings("", 72, ColorMode::white, false, pal),
      {.means = t, .measure = Measure::percentages, .channels = kChannels2, .lanelens = lanelens_of(3)});
  // axes() is called through a non-const Figure, hence the cast on this const one.
  const plot::Axes& ax = const_cast<plot::Figure&>(fig).axes();
  EXPECT_EQ(labels(ax), (std::vector<std::string>{"B", "A"}));
  const plot::RasterImage image = fig.render();
  // Sample S2 (s = 1): A Merge % = (8 + 4) / 30 and (9 + 6) / 40 -> mean 38.75 %;
  // B Merge % = 40 % and 37.5 % -> 38.75 % as well. Bars centred at 1.0 and 1.3.
  expect_colour(colour_at(fig, image, 1.0 - 0.1, 20), pal.sample[0], "A bar of S2");
  expect_colour(colour_at(fig, image, 1.3 + 0.1, 20), pal.sample[1], "B bar of S2");
  // Sample names stand under the second bar.
  const plot::AxesLayout layout = fig.layouts().at(0);
  // One tick per sample, placed under that sample's second (B) bar. The tick is compared in canvas
  // coordinates through the layout's transform.
  ASSERT_EQ(layout.x.tick_labels.size(), 2u);
  EXPECT_EQ(layout.x.tick_labels[1].text, "S2");
  EXPECT_NEAR(layout.x.ticks.at(1), layout.transform.x(1.3), 1e-6);
}

// Saved whole, so the legend right of the plot must lie inside the figure,
// also on wide figures where one layout pass would push it out.
TEST(MergedHists, LegendFitsInsideTheFigure) {
  const data::Palettes pal = data::builtin_palettes();
  // Sample counts from 1 to 12, with short names and with 30-character ones. The long names come
  // from the long prefix in two_channel_table.
  for (std::size_t n : {1u, 4u, 12u}) {
    for (std::size_t longest : {4u, 30u}) {
      const table::Table t = two_channel_table(n, longest > 15 ? "Plasma EV isolate (SEC) " : "S");
      const plot::Figure fig = marker_positivity_figure(
          settings("", 72, ColorMode::white, false, pal),
          {.means = t, .measure = Measure::counts, .channels = kChannels2, .lanelens = lanelens_of(longest)});
      const plot::AxesLayout layout = fig.layouts().at(0);
      ASSERT_TRUE(layout.legend.has_value());
      // Both the legend frame and the whole drawn content must lie within the canvas. Otherwise a
      // figure saved whole would lose part of them.
      EXPECT_TRUE(fig.canvas_box().contains(layout.legend->frame)) << n << " samples, names of " << longest;
      EXPECT_TRUE(fig.canvas_box().contains(fig.content_box())) << n << " samples, names of " << longest;
    }
  }
}

// --- the cluster counts figure ----------------------------------------------------------

TEST(ClusterCount, PointsByChipMeanLineAndFixedTop) {
  // S1: 100 (chip 1), 200 and 200 (chip 2): mean 166.7, std 47.1; mean + std = 213.8
  // lies above the automatic top 200 + 5 % of (200 - 50) = 207.5 and is cut off there.
  const table::Table t = means_table({{.sample = "S1", .chip = 1, .evs = 100},
                                      {.sample = "S1", .chip = 2, .evs = 200},
                                      {.sample = "S1", .chip = 2, .evs = 200},
                                      {.sample = "S2", .chip = 1, .evs = 50}},
                                     {});
  // The automatic top is the highest value plus 5 % of the value range: 200 + 0.05 x (200 − 50) =
  // 207.5. The mean plus std of S1 is 213.8, so its error bar is cut off there.
  const data::Palettes pal = data::builtin_palettes();
  for (ColorMode mode : {ColorMode::white, ColorMode::black}) {
    plot::Figure fig =
        cluster_count_figure(settings("", 100, mode, false, pal), {.means = t, .lanelens = lanelens_of(2)});
    plot::Axes& ax = fig.axes();
    EXPECT_EQ(ax.ylim().min, 0);
    EXPECT_DOUBLE_EQ(ax.ylim().max, 207.5);
    const plot::RasterImage image = fig.render();
    // Chip 1 takes the first sample colour and chip 2 the second.
    expect_colour(colour_at(fig, image, 0, 100), pal.sample[0], "chip 1 point");
    // S1's mean line, 500 / 3 ≈ 166.7, is drawn in the contrast colour of the mode, probed at x =
    // 0.07, off the points at the centre.
    expect_colour(colour_at(fig, image, 0.07, 500.0 / 3), plot::Color(contrast_colour(mode)),
                  "mean line " + std::string(color_mode_text(mode)));
    // Two datasets of the same value stand side by side, not on top of each other.
    const plot::Color left = colour_at(fig, image, -0.02, 200), right = colour_at(fig, image, 0.02, 200);
    expect_colour(left, pal.sample[1], "left chip 2 point");
    expect_colour(right, pal.sample[1], "right chip 2 point");
    // Legend "Chip": every chip in ascending order.
    EXPECT_EQ(ax.current_legend()->options().title, "Chip");
    EXPECT_EQ(labels(ax), (std::vector<std::string>{"1", "2"}));
  }
}

TEST(ClusterCount, LegendListsEveryChipWhenColoursRepeat) {
  std::vector<Dataset> rows;
  // Nine chips given in scrambled order, one dataset each.
  for (std::int64_t chip : {10, 2, 8, 1, 3, 4, 5, 6, 7}) rows.push_back({.sample = "S", .chip = chip, .evs = 20 + chip});
  const table::Table t = means_table(rows, {});
  const data::Palettes pal = data::builtin_palettes();
  plot::Figure fig =
      cluster_count_figure(settings("", 72, ColorMode::white, false, pal), {.means = t, .lanelens = lanelens_of(1)});
  const plot::Legend* legend = fig.axes().current_legend();
  // The legend sorts chips as numbers, so 10 comes after 8 and not right after 1.
  EXPECT_EQ(labels(fig.axes()), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "10"}));
  // Colours go by place in the sorted legend. The eighth entry (chip 8) wraps back to the first
  // colour, and chip 10 takes the second.
  EXPECT_EQ(legend->entries()[7].handle.color, plot::Color(pal.sample[0]));  // chip 8: the first colour again
  EXPECT_EQ(legend->entries()[8].handle.color, plot::Color(pal.sample[1]));
}

// The values span 21, so the automatic 5 % headroom is only 1.05. The top must still leave the
// highest point's centre at least 2.5 pt below the plot's upper edge, and so sits above 147 +
// 1.05.
TEST(ClusterCount, HighestPointIsNotCutByTheTopOfThePlot) {
  // Values close together: 5 % of their range is less than a point's radius.
  const table::Table t = means_table({{.sample = "S", .evs = 126}, {.sample = "S", .evs = 131},
                                      {.sample = "S", .evs = 147}},
                                     {});
  plot::Figure fig =
      cluster_count_figure(settings("", 150, ColorMode::white), {.means = t, .lanelens = lanelens_of(1)});
  const plot::AxesLayout layout = fig.layouts().at(0);
  const double gap = layout.transform.y(147) - layout.area.y0;  // points from the centre to the top edge
  EXPECT_GE(gap, 2.5);
  EXPECT_GT(fig.axes().ylim().max, 147 + 0.05 * 21);
}

// All three figures must place samples along the x axis as the order list gives them.
TEST(StandardFigures, FollowTheOrderList) {
  const table::Table t = two_channel_table(3);
  const std::vector<std::string> order = {"S3", "S1", "S2"};
  const data::Palettes pal = data::builtin_palettes();
  const auto lens = lanelens_of(2);
  auto tick_texts = [](const plot::Figure& fig) {
    std::vector<std::string> out;
    const plot::AxesLayout layout = fig.layouts().at(0);
    for (const auto& t : layout.x.tick_labels) out.push_back(t.text);
    return out;
  };
  EXPECT_EQ(tick_texts(cluster_count_figure(settings("", 72, ColorMode::white, false, pal, order),
                                            {.means = t, .lanelens = lens})),
            order);
  EXPECT_EQ(tick_texts(biotype_distribution_figure(settings("", 72, ColorMode::white, false, pal, order),
                                                   {.means = t, .measure = Measure::counts, .lanelens = lens})),
            order);
  EXPECT_EQ(tick_texts(marker_positivity_figure(
                settings("", 72, ColorMode::white, false, pal, order),
                {.means = t, .measure = Measure::counts, .channels = kChannels2, .lanelens = lens})),
            order);
  // Without an order list the ticks come out S1, S2, S3, the order the table holds them in.
  EXPECT_EQ(
      tick_texts(cluster_count_figure(settings("", 72, ColorMode::white, false, pal), {.means = t, .lanelens = lens})),
      (std::vector<std::string>{"S1", "S2", "S3"}));
}

}  // namespace
}  // namespace vesiq::figures

// --- legends never cover data ---------------------------------------------------------

namespace vesiq::figures {
namespace {

// The first mark (marker, bar, error bar stem or cap) the legend covers, or "".
std::string covered_mark(const plot::Figure& fig) {
  // Returns "no legend" when there is none. Since that is not "", a test expecting "" fails in
  // that case too.
  const plot::AxesLayout L = fig.layouts().at(0);
  if (!L.legend) return "no legend";
  // Marks are taken in canvas coordinates through the layout's transform, the same space as the
  // legend frame.
  const plot::Obstacles o = fig.axes().obstacles(L.transform);
  // The frame is padded by 0.5 pt so that its edge line counts as part of the legend.
  const plot::Box f = L.legend->frame.padded(0.5);  // with its edge line
  // overlaps_strictly is used, so a mark that merely touches the frame edge is not counted. Mark
  // boxes are checked first, then each line segment by segment; the first hit is reported.
  for (const plot::Box& b : o.boxes)
    if (f.overlaps_strictly(b)) return "mark at " + std::to_string(b.x0) + ", " + std::to_string(b.y0);
  for (const auto& line : o.lines)
    for (std::size_t i = 1; i < line.size(); ++i)
      if (plot::segment_meets_box(line[i - 1], line[i], f)) return "line near " + std::to_string(line[i].y);
  return "";
}

TEST(Legends, OneSampleClusterCountsLegendCoversNoPoint) {
  const data::Palettes pal = data::builtin_palettes();
  // Each case is one sample with a different spread of values, with and without chips. Every case
  // is checked at two resolutions, since point sizes in data units change with dpi.
  const std::vector<std::vector<Dataset>> cases = {
      {{.sample = "S", .evs = 126}, {.sample = "S", .evs = 131}, {.sample = "S", .evs = 147}},
      {{.sample = "S", .chip = 1, .evs = 59}, {.sample = "S", .chip = 2, .evs = 120},
       {.sample = "S", .chip = 1, .evs = 199}, {.sample = "S", .chip = 2, .evs = 190}},
      {{.sample = "S", .chip = 1, .evs = 20}, {.sample = "S", .chip = 2, .evs = 25},
       {.sample = "S", .chip = 3, .evs = 200}, {.sample = "S", .chip = 1, .evs = 205},
       {.sample = "S", .chip = 2, .evs = 110}},
      // Evenly spread: every place inside covers one point; the first tried
      // (upper right) used to cover the top one.
      {{.sample = "S", .evs = 10}, {.sample = "S", .evs = 50}, {.sample = "S", .evs = 100}, {.sample = "S", .evs = 150}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (int dpi : {100, 300}) {
      const plot::Figure fig = cluster_count_figure(settings("", dpi, data::ColorMode::white, false, pal),
                                                    {.means = means_table(cases[i], {}), .lanelens = lanelens_of(1)});
      EXPECT_EQ(covered_mark(fig), "") << "case " << i << " at " << dpi << " dpi";
    }
  }
}

// n samples of two datasets whose clusters all fall in the three populations:
// the normalised stacks reach 100 %, the last one up into the corner where the
// legend anchored beside the plot may reach in.
table::Table full_stacks_table(std::size_t n, const std::string& prefix) {
  std::vector<Dataset> rows;
  for (std::size_t s = 0; s < n; ++s) {
    for (int d = 0; d < 2; ++d) {
      const std::int64_t a = 5 + 3 * std::int64_t(s) + d, b = 8 + d, ab = 4 + 2 * d;
      // evs equals a + b + ab, so the three populations account for every cluster. For S1's first
      // dataset that is 5 + 8 + 4 = 17, and the normalised stack reaches 100 %.
      rows.push_back({.sample = prefix + std::to_string(s + 1), .evs = a + b + ab, .populations = {a, b, ab}});
    }
  }
  table::Table t = means_table(rows, kTwoChannelPops);
  // The biotype figure drawn with Measure::percentages reads the " Norm" columns added here.
  add_norm_columns(t, kPops2);
  return t;
}

TEST(Legends, NormalizedBiotypeLegendCoversNoBarWithLongNames) {
  const data::Palettes pal = data::builtin_palettes();
  for (std::size_t n : {1u, 2u, 4u, 8u}) {
    for (std::size_t longest : {4u, 30u}) {
      const table::Table t = full_stacks_table(n, longest > 15 ? "Plasma EV isolate (SEC) " : "S");
      // The legend must clear the bars both for raw counts and for the normalised stacks that
      // reach the top.
      for (Measure m : {Measure::counts, Measure::percentages}) {
        const plot::Figure fig =
            biotype_distribution_figure(settings("", 100, data::ColorMode::white, false, pal),
                                        {.means = t, .measure = m, .lanelens = lanelens_of(longest)});
        EXPECT_EQ(covered_mark(fig), "") << n << " samples, names of " << longest
                                         << (m == Measure::percentages ? ", normalized" : ", counts");
      }
    }
  }
}

}  // namespace
}  // namespace vesiq::figures
