// The custom histogram: layouts and sizes, file names, the returned scale, the
// guard and its console message, and what the drawing decides (limits, layer
// colours, percentages, curves kept to their layer's range).

#include "figures/hists.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "figures/figure_error.hpp"
#include "figures/figure_test_util.hpp"
#include "plot/invalid_value.hpp"

namespace vesiq::figures {
namespace {

using table::Column;
using table::Table;
using testing::ScratchDir;

// One cluster of a hand-made classified cluster table.
struct Cluster {
  // The defaults give a negative 50 nm cluster of sample S1 with biotype A, lane L1, chip 1 and 30
  // localizations, so a case names only what it varies.
  std::string sample = "S1";
  double diameter = 50;
  std::string biotype = "A";
  std::string positivity = "Negative";
  std::string lane = "L1";
  std::int64_t chip = 1;
  std::int64_t localizations = 30;
};

// Builds one row per cluster with no missing cells, and every FOV is "1". Diameter is a real
// column and the localization count a whole-number one, which is why the limit and message tests
// format them differently.
Table clusters(const std::vector<Cluster>& cs) {
  std::vector<std::string> sample, lane, fov, biotype, pos;
  std::vector<std::int64_t> chip, locs;
  std::vector<double> diameter;
  for (const Cluster& c : cs) {
    sample.push_back(c.sample);
    lane.push_back(c.lane);
    fov.push_back("1");
    chip.push_back(c.chip);
    biotype.push_back(c.biotype);
    pos.push_back(c.positivity);
    diameter.push_back(c.diameter);
    locs.push_back(c.localizations);
  }
  Table t;
  t.add(Column::text("Sample Name", sample));
  t.add(Column::text("Lane", lane));
  t.add(Column::text("FOV", fov));
  t.add(Column::whole("Chip #", chip));
  t.add(Column::whole("Number of localizations", locs));
  t.add(Column::real("Diameter (nm)", diameter));
  t.add(Column::text("A Positivity", pos));
  t.add(Column::text("Biotype", biotype));
  return t;
}

// `per_sample` clusters for each of `samples` samples S1, S2, …, diameters
// spread over 20 … 80, alternating positivity and two chips.
Table samples_table(std::size_t samples, std::size_t per_sample = 6) {
  // Needs per_sample of at least 2, since the spread divides by per_sample - 1. With six per
  // sample, S1 gets 20, 32, 44, 56, 68 and 80, and each later sample is shifted 1 nm up, so S2
  // spans 21 to 81. Even i is negative on chip 1 and odd i positive on chip 2, so each sample has
  // both values of either split.
  std::vector<Cluster> cs;
  for (std::size_t s = 0; s < samples; ++s)
    for (std::size_t i = 0; i < per_sample; ++i)
      cs.push_back({.sample = "S" + std::to_string(s + 1),
                    .diameter = 20 + 60.0 * double(i) / double(per_sample - 1) + double(s),
                    .positivity = i % 2 ? "Positive" : "Negative",
                    .chip = std::int64_t(1 + i % 2)});
  return clusters(cs);
}

const data::Palettes kPalettes = data::builtin_palettes();
const std::vector<std::string>& P = kPalettes.sample;
// The ids "0", "1" and "0 + 1" name A, B and A + B; the biotype cases use these names.
const data::PopulationMap kPopulations = {{"0", "A", 0}, {"1", "B", 0}, {"0 + 1", "A + B", 0}};

// A request with the window's defaults, drawn small.
HistRequest request(const Table& t, const std::string& folder, const Split& split) {
  // 20 dpi keeps the written PNGs small; every field not set here keeps HistRequest's default, and
  // each test changes them one at a time.
  return {.run = {.data = t,
                  .output = {.folder = folder,
                             .resolution_dpi = 20,
                             .color_mode = data::ColorMode::white,
                             .populations = kPopulations,
                             .palettes = kPalettes}},
          .plotting_Stat = "Diameter (nm)",
          .split = split};
}

// hists() with standard output captured.
struct Outcome {
  // Empty when hists returns no result, which is what the guard cases expect.
  std::optional<HistResult> result;
  std::string out;
};
// On a throw, the capture is ended before rethrowing, so standard output is not left redirected
// for the next capture.
Outcome run(const HistRequest& r) {
  ::testing::internal::CaptureStdout();
  Outcome out;
  try {
    out.result = hists(r);
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  out.out = ::testing::internal::GetCapturedStdout();
  return out;
}

// Colour of a rendered figure at a data point of panel `panel`.
plot::Color colour_at(const plot::Figure& fig, const plot::RasterImage& image, std::size_t panel, double x, double y) {
  // Layout coordinates are in points, 72 to the inch; dpi / 72 turns them into pixels: 1 at 72 dpi
  // and about 1.39 at 100 dpi.
  const plot::Point p = fig.layouts().at(panel).transform(x, y);
  const double px_per_pt = fig.dpi() / 72;
  return image.pixel(int(p.x * px_per_pt), int(p.y * px_per_pt));
}

// Each channel runs from 0 to 1, with Color(1, 1, 1) as white; each channel may differ by up to
// 0.02.
void expect_colour(const plot::Color& got, const plot::Color& want, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, 0.02) << where;
  EXPECT_NEAR(got.g, want.g, 0.02) << where;
  EXPECT_NEAR(got.b, want.b, 0.02) << where;
}

// --- layouts, sizes, names, scale ---------------------------------------------------------

TEST(Hists, LayoutsSizesFileNamesAndScale) {
  // Seven and eight samples bracket the combined panel: at seven there is one more panel than
  // samples, at eight there is none.
  const Table seven = samples_table(7), eight = samples_table(8), one = samples_table(1), three = samples_table(3);
  // Two samples, three lanes in all; one cluster without biotype.
  const Table lanes = clusters({{.sample = "S1", .diameter = 30, .lane = "L1"},
                                {.sample = "S1", .diameter = 40, .lane = "L2"},
                                {.sample = "S2", .diameter = 60, .biotype = "", .lane = "L3"},
                                {.sample = "S2", .diameter = 70, .biotype = "A + B", .lane = "L3"}});
  // The expected scale is the sample count with no split, and otherwise samples times split
  // values: three samples with two positivity values or chips give 6, as do two samples with three
  // lanes, or with the biotypes A, "" and A + B. The heights are 40 px for one panel, 88 for two,
  // 132 for three and 320 for eight, at a width of 160 px (8 inches at 20 dpi).
  const struct {
    const char* what;
    const Table& table;
    const char* split;
    bool legend, log_scale;
    std::optional<std::array<double, 2>> axes;
    plot::PixelSize size;  // at 20 dpi
    std::size_t panels;
    std::size_t scale;
    const char* file;
  } cases[] = {
      {"seven samples, combined panel", seven, "None", true, false, std::array<double, 2>{0, 100}, {160, 320}, 8, 7,
       "Diameter (nm) by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram.png"},
      {"eight samples, no combined panel", eight, "None", true, false, std::array<double, 2>{0, 100}, {160, 320}, 8,
       8, "Diameter (nm) by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram.png"},
      {"one sample", one, "None", false, false, std::array<double, 2>{0, 100}, {160, 40}, 1, 1,
       "Diameter (nm) by Sample Name_xmin_0.0_xmax_100.0_Histogram.png"},
      {"positivity, both values", three, "A Positivity", true, false, std::array<double, 2>{0, 100}, {160, 132}, 3, 6,
       "Diameter (nm) by Sample Name with A Positivity split_legend_xmin_0.0_xmax_100.0_Histogram.png"},
      {"chips, log scale", three, "Chip #", false, true, std::array<double, 2>{1, 500}, {160, 132}, 3, 6,
       "Diameter (nm) by Sample Name with Chip # split_xmin_1.0_xmax_500.0_logscale_Histogram.png"},
      {"lanes: V is L", lanes, "Lane", true, false, std::array<double, 2>{12.25, 99.95}, {160, 88}, 2, 6,
       "Diameter (nm) by Sample Name with Lane split_legend_xmin_12.2_xmax_100.0_Histogram.png"},
      {"biotype: the empty biotype counts in V", lanes, "Biotype", true, false, std::nullopt, {160, 88}, 2, 6,
       "Diameter (nm) by Sample Name with Biotype split_legend_xmin_30.0_xmax_70.0_Histogram.png"},
  };
  // Each case gets a fresh folder, so the exact file set can be checked: the PNG, its _data.csv
  // and its Manifest.json. The name carries "_legend" only with a legend and limits with one
  // decimal (12.25 as 12.2, 99.95 as 100.0); hists_figure builds the same figure without writing,
  // for the panel count.
  for (const auto& c : cases) {
    ScratchDir dir;
    HistRequest r = request(c.table, dir.text(), parse_split(c.split));
    r.legend = c.legend;
    r.log_scale = c.log_scale;
    r.axes = c.axes;
    const Outcome got = run(r);
    ASSERT_TRUE(got.result) << c.what;
    EXPECT_EQ(got.out, "") << c.what;
    EXPECT_EQ(got.result->png, dir.text() + "/" + c.file) << c.what;
    EXPECT_EQ(got.result->scale, c.scale) << c.what;
    EXPECT_EQ(dir.files(), testing::with_companions({c.file}, testing::Companions::data_and_manifest)) << c.what;
    EXPECT_EQ(testing::png_size(dir / c.file), c.size) << c.what;
    EXPECT_EQ(hists_figure(r).axes_count(), c.panels) << c.what;
  }
}

TEST(Hists, PanelTitlesAndLegends) {
  // titles collects each panel's title in layout order; legend_of gives the legend title followed
  // by its entries.
  const Table two = samples_table(2), one = samples_table(1);
  const auto titles = [](const plot::Figure& fig) {
    std::vector<std::string> out;
    for (const plot::AxesLayout& l : fig.layouts()) out.push_back(l.title.text);
    return out;
  };
  const auto legend_of = [](const plot::Axes& ax) {
    std::vector<std::string> out{ax.current_legend()->options().title};
    for (const auto& e : ax.current_legend()->entries()) out.push_back(e.label);
    return out;
  };
  plot::Figure none = hists_figure(request(two, "/unused", parse_split("None")));
  // Sample panels without a split have no title, and the last panel combines all samples.
  EXPECT_EQ(titles(none), (std::vector<std::string>{"", "", "All Data Combined"}));
  // Each sample panel's legend lists only its own sample under "Sample Name", while the combined
  // panel lists all of them.
  EXPECT_EQ(legend_of(none.axes(0)), (std::vector<std::string>{"Sample Name", "S1"}));
  EXPECT_EQ(legend_of(none.axes(2)), (std::vector<std::string>{"Sample Name", "S1", "S2"}));

  plot::Figure single = hists_figure(request(one, "/unused", parse_split("None")));
  // One sample gets no combined panel.
  EXPECT_EQ(titles(single), (std::vector<std::string>{""}));

  // Every panel lists the whole hue order, also values the sample lacks.
  const Table chips = clusters({{.sample = "S1", .chip = 1}, {.sample = "S2", .chip = 2}});
  plot::Figure split = hists_figure(request(chips, "/unused", parse_split("Chip #")));
  // With a split, each panel is titled with its sample, and its legend is titled with the split
  // column.
  EXPECT_EQ(titles(split), (std::vector<std::string>{"S1", "S2"}));
  EXPECT_EQ(legend_of(split.axes(0)), (std::vector<std::string>{"Chip #", "1", "2"}));
  EXPECT_EQ(split.axes(1).xaxis().label(), "Diameter (nm)");
  EXPECT_EQ(split.axes(1).yaxis().label(), "Count");

  HistRequest no_legend = request(chips, "/unused", parse_split("Chip #"));
  no_legend.legend = false;
  no_legend.stat_Type = HistStat::percentage;
  plot::Figure bare = hists_figure(no_legend);
  // Without a legend the axes hold none at all; the percentage stat renames the Y axis from
  // "Count" to "Percent".
  EXPECT_EQ(bare.axes(0).current_legend(), nullptr);
  EXPECT_EQ(bare.axes(0).yaxis().label(), "Percent");
}

// Every text of a panel: tick labels, axis labels, title, exponent texts.
std::vector<plot::Box> text_boxes(const plot::AxesLayout& l) {
  std::vector<plot::Box> out;
  for (const plot::AxisLayout* axis : {&l.x, &l.y}) {
    for (const auto* texts : {&axis->tick_labels, &axis->minor_tick_labels})
      for (const plot::PlacedText& t : *texts) out.push_back(t.box);
    out.push_back(axis->offset_text.box);
    out.push_back(axis->label.box);
  }
  out.push_back(l.title.box);
  return out;
}

// S1's legend lists six lanes, too many for its panel: it goes beside the
// panel, where it covers neither a tick label (the right-most, "100", sticks
// out past the corner) nor data, and only S1's panel gives up the room. On a
// log axis too, whose right-most label is "10^2".
TEST(Hists, ALegendBesidePanelCoversNoTextAndNarrowsOnlyItsPanel) {
  // S1 has six lanes of eight clusters each at 25 + 6 i + lane nm, so its legend needs six
  // entries; S2 and S3 have one lane each and keep their legends inside.
  std::vector<Cluster> cs;
  for (int lane = 1; lane <= 6; ++lane)
    for (int i = 0; i < 8; ++i) cs.push_back({.sample = "S1", .diameter = 25.0 + 6 * i + lane, .lane = "L" + std::to_string(lane)});
  for (const char* s : {"S2", "S3"})
    for (int i = 0; i < 8; ++i) cs.push_back({.sample = s, .diameter = 30.0 + 5 * i, .lane = "L1"});
  const Table t = clusters(cs);
  for (bool log_scale : {false, true}) {
    SCOPED_TRACE(log_scale ? "log" : "linear");
    HistRequest r = request(t, "/unused", parse_split("Lane"));
    r.log_scale = log_scale;
    const plot::Figure fig = hists_figure(r);
    // The same request without a legend gives the widths each panel has when no legend takes any
    // room.
    r.legend = false;
    const plot::Figure bare = hists_figure(r);
    const std::vector<plot::AxesLayout> L = fig.layouts(), B = bare.layouts();
    ASSERT_EQ(L.size(), 3u);
    ASSERT_TRUE(L[0].legend && L[0].legend->outside);
    const plot::Box& beside = L[0].legend->frame;
    // Y grows downward in the layout, so a frame bottom below the area's bottom means that the
    // legend hangs down past the plot area, beside the tick labels.
    EXPECT_GT(beside.y1, L[0].area.y1);  // it reaches down beside the tick labels
    for (std::size_t i = 0; i < L.size(); ++i) {
      // Checked against every panel, not only S1's, for both the plot area and the texts.
      EXPECT_FALSE(beside.overlaps_strictly(L[i].area)) << i;
      for (const plot::Box& b : text_boxes(L[i])) EXPECT_FALSE(beside.overlaps_strictly(b)) << i;
    }
    EXPECT_TRUE(fig.canvas_box().contains(beside));
    // The other panels keep their inside legends and both of the edges they would have with no
    // legend at all.
    for (std::size_t i : {1u, 2u}) {
      ASSERT_TRUE(L[i].legend && !L[i].legend->outside) << i;
      EXPECT_NEAR(L[i].area.x0, L[0].area.x0, 1e-9) << i;
      EXPECT_NEAR(L[i].area.x1, B[i].area.x1, 1e-9) << i;  // as far right as without any legend
    }
    // S1's panel gives up more than the legend's width on its right.
    EXPECT_LT(L[0].area.x1, L[1].area.x1 - beside.width());
  }
  // Without a split, the combined panel (drawn after the others are laid
  // out) lists five samples: its legend beside it stays inside the figure too.
  const plot::Figure none = hists_figure(request(samples_table(5), "/unused", parse_split("None")));
  const std::vector<plot::AxesLayout> N = none.layouts();
  ASSERT_TRUE(N.back().legend && N.back().legend->outside);
  const plot::Box& combined = N.back().legend->frame;
  EXPECT_TRUE(none.canvas_box().contains(combined));
  for (const plot::AxesLayout& l : N) {
    EXPECT_FALSE(combined.overlaps_strictly(l.area));
    for (const plot::Box& b : text_boxes(l)) EXPECT_FALSE(combined.overlaps_strictly(b));
  }
  EXPECT_LT(N.back().area.x1, N.front().area.x1 - combined.width() / 2);  // only that panel gives up room
  // The sample panels between the first and the combined one keep the first one's right edge.
  for (std::size_t i = 1; i + 1 < N.size(); ++i) EXPECT_NEAR(N[i].area.x1, N.front().area.x1, 1e-9) << i;
}

TEST(Hists, SvgBeforePngAndTheSameFilesOnASecondCall) {
  // Two runs into one folder must leave the same files as one run. With svg on, the PNG and the
  // SVG share one stem, so there is one _data.csv and one manifest.
  ScratchDir dir;
  const Table t = samples_table(2);
  HistRequest r = request(t, dir.text(), parse_split("None"));
  r.run.output.svg = true;
  const std::string stem = "Diameter (nm) by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram";
  ASSERT_TRUE(run(r).result);
  ASSERT_TRUE(run(r).result);
  EXPECT_EQ(dir.files(), testing::with_companions({stem + ".png", stem + ".svg"}, testing::Companions::data_and_manifest));
}

TEST(Hists, AutoScaleLimitsAndTheirFileNames) {
  // S1 spans 20.25 to 30 nm and S2 120 to 150.25 nm; the localization counts span 3 to 150.
  const Table t = clusters({{.sample = "S1", .diameter = 20.25, .localizations = 3},
                            {.sample = "S1", .diameter = 30, .localizations = 40},
                            {.sample = "S2", .diameter = 120, .localizations = 100},
                            {.sample = "S2", .diameter = 150.25, .localizations = 150}});
  // With the axes left to auto-scale, the limits are the column's smallest and largest values over
  // the whole table, and the file name carries them.
  const struct {
    const char* column;
    const char* limits;
    double lo, hi;
  } cases[] = {
      {"Diameter (nm)", "_xmin_20.2_xmax_150.2_", 20.25, 150.25},    // halves to even
      {"Number of localizations", "_xmin_3_xmax_150_", 3, 150},      // whole-number column: no point
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    HistRequest r = request(t, dir.text(), parse_split("Chip #"));
    r.plotting_Stat = c.column;
    r.axes = std::nullopt;
    const Outcome got = run(r);
    ASSERT_TRUE(got.result) << c.column;
    EXPECT_NE(got.result->png.find(c.limits), std::string::npos) << got.result->png;
    // Every panel spans the whole table's range, whatever its own values.
    plot::Figure fig = hists_figure(r);
    // So S1's panel still reaches up to 150.25 and S2's down to 20.25.
    for (std::size_t i = 0; i < fig.axes_count(); ++i) {
      EXPECT_DOUBLE_EQ(fig.axes(i).xlim().min, c.lo) << c.column << " panel " << i;
      EXPECT_DOUBLE_EQ(fig.axes(i).xlim().max, c.hi) << c.column << " panel " << i;
    }
  }
}

TEST(Hists, LogScaleKeepsItsOwnLowerEndForALimitOfZero) {
  ScratchDir dir;
  // -5 and 0 cannot stand on a log axis; only 20 and 60 are drawn.
  const Table t = clusters({{.diameter = -5}, {.diameter = 0}, {.diameter = 20}, {.diameter = 60}});
  HistRequest r = request(t, dir.text(), parse_split("None"));
  r.log_scale = true;
  r.bin_size = -3;  // ignored on a log scale
  const Outcome got = run(r);
  ASSERT_TRUE(got.result);
  EXPECT_EQ(got.out, "");
  // The file name keeps the requested 0 to 100, though the drawn axis does not start at 0.
  EXPECT_NE(got.result->png.find("_xmin_0.0_xmax_100.0_logscale_Histogram.png"), std::string::npos);
  plot::Figure fig = hists_figure(r);
  // The lower end falls between 0 and the smallest drawn value, 20.
  EXPECT_GT(fig.axes(0).xlim().min, 0);
  EXPECT_LT(fig.axes(0).xlim().min, 20);
  EXPECT_DOUBLE_EQ(fig.axes(0).xlim().max, 100);
  // Only the positive clusters are left: one sample name.
  EXPECT_EQ(got.result->scale, 1u);
}

TEST(Hists, ASlashInANameStaysInsideTheResultsFolder) {
  ScratchDir dir;
  Table t = samples_table(1);
  // A column whose name holds slashes and "..", with the diameters as its values.
  t.add(Column::real("Counts/../FOV", t.col("Diameter (nm)").numbers()));
  HistRequest r = request(t, dir.text(), parse_split("None"));
  r.plotting_Stat = "Counts/../FOV";
  ::testing::internal::CaptureStderr();
  const Outcome got = run(r);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(got.result);
  // Each '/' becomes '_' in the file name, so the file lands in the results folder itself, with
  // ".." left as text inside the name.
  const std::string file = "Counts_.._FOV by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram.png";
  EXPECT_EQ(got.result->png, dir.text() + "/" + file);
  EXPECT_EQ(dir.files(), testing::with_companions({file}, testing::Companions::data_and_manifest));
  // Standard error mentions the changed name, checked by its first 14 characters, while standard
  // output stays empty.
  EXPECT_NE(err.find(file.substr(0, 14)), std::string::npos) << err;
  EXPECT_EQ(got.out, "");
}

// --- the guard ----------------------------------------------------------------------------

TEST(Hists, RejectedValuesPrintTheDataRangeAndWriteNothing) {
  // Values from -4 to 150.25 nm and localization counts from 3 to 150.
  const Table t = clusters({{.sample = "S1", .diameter = 20.5, .localizations = 3},
                            {.sample = "S2", .diameter = 150.25, .localizations = 150},
                            {.sample = "S2", .diameter = -4, .localizations = 7}});
  // Each case breaks the bin size or the opacity and expects the single line that hists prints
  // instead of drawing. The range covers every value, -4 included, except on a log scale, where
  // only positive values count: 20.5 to 150.25. The real column prints -4 as -4.0; the
  // whole-number one prints 3 - 150.
  const struct {
    const char* what;
    const char* column;
    double bin_size, alpha;
    bool log_scale;
    const char* message;
  } cases[] = {
      {"negative bin width", "Diameter (nm)", -10, 0.5, false,
       "Bin Size too large for dataset: Try again. Range of data: -4.0 - 150.25\n"},
      {"zero bin width", "Diameter (nm)", 0, 0.5, false,
       "Bin Size too large for dataset: Try again. Range of data: -4.0 - 150.25\n"},
      {"opacity above 1, log scale: the positive values only", "Diameter (nm)", 10, 1.5, true,
       "Bin Size too large for dataset: Try again. Range of data: 20.5 - 150.25\n"},
      {"whole-number column", "Number of localizations", -1, 0.5, false,
       "Bin Size too large for dataset: Try again. Range of data: 3 - 150\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    HistRequest r = request(t, dir.text(), parse_split("A Positivity"));
    r.plotting_Stat = c.column;
    r.bin_size = c.bin_size;
    r.alpha = c.alpha;
    r.log_scale = c.log_scale;
    // SVG is on, so the empty folder shows that neither image was written.
    r.run.output.svg = true;
    const Outcome got = run(r);
    EXPECT_FALSE(got.result) << c.what;
    EXPECT_EQ(got.out, c.message) << c.what;
    EXPECT_TRUE(dir.files().empty()) << c.what;
    // hists_figure throws instead of printing.
    EXPECT_THROW(hists_figure(r), plot::InvalidValueError) << c.what;

    // After a correction the next call draws.
    r.bin_size = 10;
    r.alpha = 0.5;
    const Outcome again = run(r);
    EXPECT_TRUE(again.result) << c.what;
    EXPECT_EQ(again.out, "") << c.what;
  }
}

TEST(Hists, BinsPerFigureAreCappedBeforeAnythingIsDrawn) {
  // Two panels (S1 and S2 under a split), each with diameters over 60 nm.
  const Table t = samples_table(2);
  // At 0.001 each panel needs about 61,000 bins, under 100000 alone but about 122,000 for the
  // figure, so it is refused; at 0.002 it is about 30,500 a panel and 61,000 in all, so it is
  // drawn. The cap therefore applies to the whole figure.
  const struct {
    const char* what;
    double bin_size;
    bool refused;
  } cases[] = {
      {"60,000 bins a panel: 120,000 in the figure", 0.001, true},
      {"30,000 bins a panel: 60,000 in the figure", 0.002, false},
      {"far more than a panel may have", 1e-9, true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    HistRequest r = request(t, dir.text(), parse_split("A Positivity"));
    r.bin_size = c.bin_size;  // the X limits stay 0 to 100: the bins still cover the data only
    if (!c.refused) {
      EXPECT_TRUE(run(r).result) << c.what;
      continue;
    }
    ::testing::internal::CaptureStdout();
    // The refusal is a FigureError prefixed "hists: ", unlike the guard's printed line.
    try {
      hists(r);
      ADD_FAILURE() << c.what << ": drawn";
    } catch (const FigureError& e) {
      const std::string what = e.what();
      EXPECT_TRUE(what.starts_with("hists: ")) << what;
      EXPECT_NE(what.find("100000 bins"), std::string::npos) << what;  // the limit
      EXPECT_NE(what.find("from 20.0 to 81.0"), std::string::npos) << what;  // the data range
    }
    // Nothing is printed and nothing is written.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.what;
    EXPECT_TRUE(dir.files().empty()) << c.what;
    EXPECT_THROW(hists_figure(r), FigureError) << c.what;
  }
}

TEST(Hists, BadInputsAreErrorsNamingTheInputWithoutTheMessage) {
  const Table t = samples_table(2);
  // Each case names the input that must appear quoted in the error.
  const struct {
    const char* what;
    const char* column;
    const char* split;
    const char* named;
  } cases[] = {
      {"no such column", "Diameter", "None", "'Diameter'"},
      {"text column", "Lane", "None", "'Lane'"},
      {"split column absent", "Diameter (nm)", "B Positivity", "'B Positivity'"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    HistRequest r = request(t, dir.text(), parse_split(c.split));
    r.plotting_Stat = c.column;
    ::testing::internal::CaptureStdout();
    try {
      hists(r);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const FigureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("hists"), std::string::npos) << e.what();
    }
    // These errors print nothing, unlike the guard.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.what;
    EXPECT_TRUE(dir.files().empty()) << c.what;
  }
  // The heatmap split is refused by the histogram.
  EXPECT_THROW(hists(request(t, "/unused", parse_split("None - Heatmap"))), FigureError);
}

// --- what the drawing decides ---------------------------------------------------------------

// Opaque bars at known values, no legend, large enough to hit bar centres.
HistRequest drawn(const Table& t, const char* split) {
  // At 72 dpi points and pixels coincide, an opacity of 1 lets a pixel show its bar's colour
  // unblended, and without a legend nothing covers a bar.
  HistRequest r = request(t, "/unused", parse_split(split));
  r.run.output.resolution_dpi = 72;
  r.alpha = 1;
  r.legend = false;
  return r;
}

TEST(Hists, LayerColours) {
  // Positivity takes its colours in order of first occurrence: the first row
  // is positive, so "Positive" has colour 0.
  const Table first_positive = clusters({{.diameter = 72, .positivity = "Positive"},
                                         {.diameter = 22, .positivity = "Negative"},
                                         {.diameter = 22, .positivity = "Negative"}});
  // Every cluster positive: drawn, "Positive" keeps the colour it has beside
  // "Negative" (colour 1).
  const Table all_positive = clusters({{.diameter = 52, .positivity = "Positive"},
                                       {.diameter = 52, .positivity = "Positive"}});
  // Lanes: one walk across the samples, so S2's lane takes colour 2.
  const Table lanes = clusters({{.sample = "S1", .diameter = 22, .lane = "L1"},
                                {.sample = "S1", .diameter = 72, .lane = "L2"},
                                {.sample = "S2", .diameter = 52, .lane = "L3"}});
  // No split: sample colours, then every sample in the combined panel.
  const Table none = clusters({{.sample = "S1", .diameter = 22}, {.sample = "S2", .diameter = 72}});
  const struct {
    const char* what;
    const Table& table;
    const char* split;
    std::size_t panel;
    double x;
    std::string colour;
  } cases[] = {
      // Bins of 10 from the panel's smallest value: 22 lies in 22-32, 72 in 62-72, a lone 52 in 52-62.
      {"first occurring positive", first_positive, "A Positivity", 0, 67, P[0]},
      {"then negative", first_positive, "A Positivity", 0, 27, P[1]},
      {"all positive", all_positive, "A Positivity", 0, 57, P[1]},
      {"first lane", lanes, "Lane", 0, 27, P[0]},
      {"second lane", lanes, "Lane", 0, 67, P[1]},
      {"the next sample's lane", lanes, "Lane", 1, 57, P[2]},
      {"first sample", none, "None", 0, 27, P[0]},
      {"second sample", none, "None", 1, 77, P[1]},  // alone: 72-82
      {"combined: first sample", none, "None", 2, 27, P[0]},
      {"combined: second sample", none, "None", 2, 67, P[1]},
  };
  for (const auto& c : cases) {
    // The run writes into a scratch folder that is gone once the lambda returns; the figure for
    // the pixel check is built again without writing.
    const Outcome got = [&] {
      ScratchDir dir;
      HistRequest r = drawn(c.table, c.split);
      r.run.output.folder = dir.text();
      return run(r);
    }();
    EXPECT_TRUE(got.result) << c.what;
    EXPECT_EQ(got.out, "") << c.what;
    plot::Figure fig = hists_figure(drawn(c.table, c.split));
    const plot::RasterImage image = fig.render();
    // 30 % of the top lands inside each bar checked: bars here hold one or two clusters, so the
    // top is at most 2 × 1.05 = 2.1 and the check at most 0.63, below a one-cluster bar.
    const double top = fig.axes(c.panel).ylim().max;
    expect_colour(colour_at(fig, image, c.panel, c.x, top * 0.3), plot::Color(c.colour), c.what);
  }
}

TEST(Hists, PercentagesCountTheClustersNotDrawn) {
  // Two of four clusters have no biotype: the drawn bar is 50 % high, not 100 %.
  const Table half = clusters({{.diameter = 52, .biotype = "A"},
                               {.diameter = 52, .biotype = "A"},
                               {.diameter = 52, .biotype = ""},
                               {.diameter = 52, .biotype = ""}});
  // Biotypes A and B with one cluster each, so each bar is 50 % of the two.
  const Table all = clusters({{.diameter = 52, .biotype = "A"}, {.diameter = 52, .biotype = "B"}});
  const struct {
    const Table& table;
    HistStat stat;
    double highest;
  } cases[] = {{half, HistStat::percentage, 50}, {half, HistStat::count, 2}, {all, HistStat::percentage, 50}};
  // For example, a highest bar of 50 % puts the top at 52.5.
  for (const auto& c : cases) {
    HistRequest r = drawn(c.table, "Biotype");
    r.stat_Type = c.stat;
    // The bars stick to 0; the top is the highest drawn bar plus 5 %.
    EXPECT_DOUBLE_EQ(hists_figure(r).axes(0).ylim().max, c.highest * 1.05);
  }
}

TEST(Hists, DensityCurvesStayWithinTheirLayersRange) {
  // Two layers far apart: each curve spans its own values only, so nothing is
  // drawn over the empty middle of the panel, not even a flat curve at 0.
  std::vector<Cluster> cs;
  // Twelve negative values from 10 to 18 nm and twelve positive ones from 80 to 88 nm.
  for (int i = 0; i < 12; ++i) {
    cs.push_back({.diameter = 10 + i % 5 * 2.0, .positivity = "Negative"});
    cs.push_back({.diameter = 80 + i % 5 * 2.0, .positivity = "Positive"});
  }
  const Table t = clusters(cs);
  HistRequest r = drawn(t, "A Positivity");
  r.run.output.resolution_dpi = 100;
  plot::Figure fig = hists_figure(r);
  const plot::RasterImage image = fig.render();
  const plot::AxesLayout layout = fig.layouts().at(0);
  const double px = fig.dpi() / 72;
  // x = 50 lies in the empty gap between the two layers.
  const int x = int(layout.transform.x(50) * px);
  const int axis = int(layout.area.y1 * px);  // bottom of the plot area
  // Down to the frame line: white background and black frame only, no curve colour.
  for (int y = axis - int(8 * px); y <= axis + 1; ++y) {
    const plot::Color c = image.pixel(x, y);
    // A grey pixel has equal channels, so the summed channel differences of white background and
    // black frame stay under 0.05.
    EXPECT_LT(std::abs(c.r - c.g) + std::abs(c.g - c.b), 0.05) << "x = 50, " << axis - y << " px up";
  }
  // The curves are there, over their own bars.
  int coloured = 0;
  // Scans the plot area at x = 14, within the negative layer's values, counting the pixels that
  // differ from white.
  for (int y = int(layout.area.y0 * px) + 2; y < axis - 2; ++y) {
    const plot::Color c = image.pixel(int(layout.transform.x(14) * px), y);
    if (std::abs(c.r - 1) + std::abs(c.g - 1) + std::abs(c.b - 1) > 0.1) ++coloured;
  }
  EXPECT_GT(coloured, 0);
}

TEST(Hists, ColourModeSetsTheBackground) {
  const Table t = samples_table(2);
  // The corner pixel (1, 1) lies outside every panel and shows the background.
  for (data::ColorMode mode : {data::ColorMode::white, data::ColorMode::black}) {
    HistRequest r = drawn(t, "None");
    r.run.output.color_mode = mode;
    const plot::RasterImage image = hists_figure(r).render();
    expect_colour(image.pixel(1, 1), mode == data::ColorMode::black ? plot::Color(0, 0, 0) : plot::Color(1, 1, 1),
                  std::string(data::color_mode_text(mode)));
  }
}

}  // namespace
}  // namespace vesiq::figures
