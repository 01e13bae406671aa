// The custom violin plot: layouts, sizes, file names, returned scale, legends,
// colours of the drawn groups, empty samples and clusters outside every group.

#include "figures/violin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "figure_test_util.hpp"
#include "figures/figure_error.hpp"
#include "plot/axes.hpp"
#include "plot/color_adjust.hpp"
#include "plot/legend.hpp"
#include "plot/violin.hpp"
#include "base/diagnostics.hpp"

namespace vesiq::figures {
namespace {

using data::ColorMode;
using table::Column;
using table::Table;
using testing::png_size;
using testing::ScratchDir;

// One group of clusters of a hand-made classified cluster table: `count`
// diameters spread around `centre` (a peaked, symmetric spread, so that a
// violin is widest near its median).
struct Group {
  std::string sample = "S1";
  std::string lane = "L1";
  std::string fov = "1";
  std::int64_t chip = 1;
  std::string biotype = "A";
  std::string positivity = "Negative";  // "" for a missing cell
  double centre = 50;
  int count = 40;
  double spread = 10;
};

Table clusters(const std::vector<Group>& groups) {
  std::vector<std::string> sample, lane, fov, biotype, pos;
  std::vector<std::int64_t> chip;
  std::vector<double> diameter;
  table::Mask pos_missing;
  for (const Group& g : groups) {
    for (int k = 0; k < g.count; ++k) {
      // Sum of two evenly spread fractions: a triangular spread around the centre.
      const double u = std::fmod(k * 0.6180339887, 1.0) + std::fmod(k * 0.4142135623 + 0.5, 1.0) - 1.0;
      sample.push_back(g.sample);
      lane.push_back(g.lane);
      fov.push_back(g.fov);
      chip.push_back(g.chip);
      biotype.push_back(g.biotype);
      pos.push_back(g.positivity);
      pos_missing.push_back(g.positivity.empty() ? 1 : 0);
      diameter.push_back(g.centre + g.spread * u);
    }
  }
  Table t;
  t.add(Column::text("Sample Name", sample));
  t.add(Column::text("Lane", lane));
  t.add(Column::text("FOV", fov));
  t.add(Column::whole("Chip #", chip));
  t.add(Column::text("Biotype", biotype));
  t.add(Column::text("A Positivity", pos, pos_missing));
  t.add(Column::real("Diameter (nm)", diameter));
  return t;
}

const data::Palettes kPalettes = data::builtin_palettes();
const std::vector<std::string>& P = kPalettes.sample;
const data::PopulationMap kPops = {{"0", "A", 1}, {"1", "B", 2}, {"0 + 1", "A + B", 3}};

struct Options {
  std::string split = "None";
  bool log_scale = false;
  bool legend = true;
  bool svg = false;
  int dpi = 20;
  std::string metric = "Diameter (nm)";
  OrderList order = std::nullopt;
  ColorMode mode = ColorMode::white;
};

// The request of `o`; it refers to `t`, which must outlive it.
ViolinRequest request(const Table& t, const Split& split, const std::string& folder, const Options& o) {
  return {.run = {.data = t,
                  .output = {.folder = folder,
                             .resolution_dpi = o.dpi,
                             .color_mode = o.mode,
                             .svg = o.svg,
                             .populations = kPops,
                             .order = o.order,
                             .palettes = kPalettes}},
          .plotting_Stat = o.metric,
          .split = split,
          .log_scale = o.log_scale,
          .legend = o.legend};
}

ViolinFigure draw(const Table& t, const Options& o = {}) {
  return violin_figure(request(t, parse_split(o.split), "/nowhere", o));
}

ViolinResult write(const Table& t, const std::string& folder, const Options& o = {}) {
  return violin(request(t, parse_split(o.split), folder, o));
}

std::vector<std::string> legend_labels(const plot::Axes& ax) {
  std::vector<std::string> out;
  if (const plot::Legend* l = ax.current_legend())
    for (const auto& e : l->entries()) out.push_back(e.label);
  return out;
}

// The palette colours behind a legend's handles (violins fill desaturated).
std::vector<std::string> legend_colours(const plot::Axes& ax) {
  std::vector<std::string> out;
  if (const plot::Legend* l = ax.current_legend()) {
    for (const auto& e : l->entries()) {
      std::string found = "?";
      for (const std::string& c : P)
        if (plot::desaturate(plot::Color(c), 0.75) == e.handle.color) found = c;
      out.push_back(found);
    }
  }
  return out;
}

std::vector<std::string> ytick_texts(const plot::AxesLayout& l) {
  std::vector<std::string> out;
  for (const auto& t : l.y.tick_labels) out.push_back(t.text);
  return out;
}

// Collects the warnings written on this thread (they go to standard error too).
struct Notices {
  std::vector<std::string> lines;
  base::DiagnosticListener listener{[this](base::Severity, const std::string& line) { lines.push_back(line); }};
};

// Three samples, S1 with fields of view 1, 2 and 10 on lanes A_10 and A_2, S2
// with 1, 2 and 10 on lane B, S3 with field 1 on lane C; both positivity values.
Table three_samples() {
  return clusters({
      {.sample = "S1", .lane = "A_10", .fov = "1", .chip = 1, .biotype = "A", .positivity = "Negative", .centre = 40},
      {.sample = "S1", .lane = "A_2", .fov = "2", .chip = 1, .biotype = "B", .positivity = "Positive", .centre = 60},
      {.sample = "S1", .lane = "A_2", .fov = "10", .chip = 1, .biotype = "A + B", .positivity = "Negative"},
      {.sample = "S2", .lane = "B", .fov = "1", .chip = 2, .biotype = "A", .positivity = "Positive", .centre = 70},
      {.sample = "S2", .lane = "B", .fov = "2", .chip = 2, .biotype = "", .positivity = "Negative", .centre = 30},
      {.sample = "S2", .lane = "B", .fov = "10", .chip = 10, .biotype = "B", .positivity = "Negative"},
      {.sample = "S3", .lane = "C", .fov = "1", .chip = 2, .biotype = "A", .positivity = "Positive", .centre = 55},
      {.sample = "S3", .lane = "C", .fov = "1", .chip = 2, .biotype = "A", .positivity = "Negative", .centre = 45},
  });
}

TEST(Violin, LayoutsSizesScalesLegendsAndColourWalks) {
  const Table t = three_samples();
  const struct {
    std::string split;
    OrderList order;
    double height_in;
    std::size_t scale;
    std::vector<std::vector<std::string>> legends;        // per panel
    std::vector<std::vector<std::string>> colours;        // palette colour per legend entry
    std::string title;                                    // legend title
  } cases[] = {
      // Each sample its own colour, one sample per row.
      {"None", {}, 4.5, 3, {{"S1", "S2", "S3"}}, {{P[0], P[1], P[2]}}, "Sample Name"},
      // "Negative" above "Positive" in every row; colours ascending.
      {"A Positivity", {}, 6, 6, {{"Negative", "Positive"}}, {{P[0], P[1]}}, "A Positivity"},
      // The empty biotype counts in V (4 values) but is not listed.
      {"Biotype", {}, 12, 12, {{"A + B", "B", "A"}}, {{P[6], P[5], P[4]}}, "Biotype"},
      // Stacked: each panel its own fields ascending by character codes; colours natural (1, 2, 10).
      {"FOV", {}, 9, 9, {{"1", "10", "2"}, {"1", "10", "2"}, {"1"}}, {{P[0], P[2], P[1]}, {P[0], P[2], P[1]}, {P[0]}}, "FOV"},
      // Chips by number; S1 has chip 1, S2 chips 2 and 10, S3 chip 2.
      {"Chip #", {}, 9, 9, {{"1"}, {"2", "10"}, {"2"}}, {{P[0]}, {P[1], P[2]}, {P[1]}}, "Chip #"},
      // Lanes: walk in natural order across samples (A_2, A_10, B, C), listed by character codes.
      {"Lane", {}, 4, 12, {{"A_10", "A_2"}, {"B"}, {"C"}}, {{P[1], P[0]}, {P[2]}, {P[3]}}, "Lane"},
      // The walk follows the sample order.
      {"Lane", std::vector<std::string>{"S3", "S1", "S2"}, 4, 12, {{"C"}, {"A_10", "A_2"}, {"B"}},
       {{P[0]}, {P[2], P[1]}, {P[3]}}, "Lane"},
      // One sample: a single panel 1 + V high, fields in natural order.
      {"FOV", std::vector<std::string>{"S1"}, 4, 9, {{"1", "2", "10"}}, {{P[0], P[1], P[2]}}, "FOV"},
      {"Lane", std::vector<std::string>{"S1"}, 5, 12, {{"A_10", "A_2"}}, {{P[1], P[0]}}, "Lane"},
  };
  for (const auto& c : cases) {
    const std::string what = c.split + (c.order ? " ordered" : "");
    ViolinFigure v = draw(t, {.split = c.split, .order = c.order});
    EXPECT_EQ(v.figure.width_in(), 8) << what;
    EXPECT_DOUBLE_EQ(v.figure.height_in(), c.height_in) << what;
    EXPECT_EQ(v.figure.pixel_size(), (plot::PixelSize{160, int(std::floor(c.height_in * 20))})) << what;
    EXPECT_EQ(v.scale, c.scale) << what;
    ASSERT_EQ(v.figure.axes_count(), c.legends.size()) << what;
    const bool stacked = c.legends.size() > 1;
    const auto layouts = v.figure.layouts();
    for (std::size_t i = 0; i < c.legends.size(); ++i) {
      const plot::Axes& ax = v.figure.axes(i);
      EXPECT_EQ(legend_labels(ax), c.legends[i]) << what << " panel " << i;
      EXPECT_EQ(legend_colours(ax), c.colours[i]) << what << " panel " << i;
      EXPECT_EQ(ax.current_legend()->options().title, c.title) << what;
      EXPECT_EQ(ax.yaxis().label(), stacked ? "" : "Sample Name") << what;
    }
    // Stacked: each panel names its sample; otherwise one row per sample.
    const std::vector<std::string> rows = c.order ? *c.order : std::vector<std::string>{"S1", "S2", "S3"};
    if (stacked) {
      for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(ytick_texts(layouts[i]), std::vector<std::string>{rows[i]}) << what;
    } else {
      EXPECT_EQ(ytick_texts(layouts[0]), rows) << what;
    }
  }
}

TEST(Violin, StackedPanelsShareTheMetricAxisAndKeepLegendsOutside) {
  ViolinFigure v = draw(three_samples(), {.split = "FOV", .dpi = 72});
  const auto layouts = v.figure.layouts();
  ASSERT_EQ(layouts.size(), 3u);
  // Heights follow the panels' own field counts 3 : 3 : 1.
  EXPECT_NEAR(layouts[0].area.height() / layouts[2].area.height(), 3, 1e-6);
  EXPECT_NEAR(layouts[1].area.height() / layouts[2].area.height(), 3, 1e-6);
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    const bool bottom = i + 1 == layouts.size();
    EXPECT_EQ(layouts[i].x.tick_labels.empty(), !bottom) << i;
    EXPECT_EQ(layouts[i].x.label.text, bottom ? "Diameter (nm)" : "") << i;
    EXPECT_EQ(layouts[i].transform.x(50), layouts[0].transform.x(50)) << i;  // one view for all
    const plot::Axes& ax = v.figure.axes(i);
    EXPECT_FALSE(ax.spines().top);
    EXPECT_FALSE(ax.spines().right);
    // The legend's top-left corner 5 pt right of and below the panel's top-right corner.
    ASSERT_TRUE(layouts[i].legend) << i;
    EXPECT_NEAR(layouts[i].legend->frame.x0, layouts[i].area.x1 + 5, 0.01) << i;
    EXPECT_NEAR(layouts[i].legend->frame.y0, layouts[i].area.y0 + 5, 0.01) << i;
    // Legends fit inside the figure.
    EXPECT_LE(layouts[i].legend->frame.x1, v.figure.canvas_box().x1) << i;
  }
  // A single panel keeps its whole frame and its legend outside too.
  ViolinFigure one = draw(three_samples(), {.split = "Biotype", .dpi = 72});
  const auto l = one.figure.layouts().at(0);
  EXPECT_TRUE((one.figure).axes(0).spines().right);
  ASSERT_TRUE(l.legend);
  EXPECT_NEAR(l.legend->frame.x0, l.area.x1 + 5, 0.01);
  EXPECT_LE(l.legend->frame.x1, one.figure.canvas_box().x1);
  EXPECT_EQ(l.x.label.text, "Diameter (nm)");
  // Without a legend, none is drawn and the name says so.
  ViolinFigure bare = draw(three_samples(), {.split = "FOV", .legend = false});
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((bare.figure).axes(i).current_legend(), nullptr);
  EXPECT_EQ(bare.file_stem, "Diameter (nm) by Sample Name with FOV split_Violin");
}

// The violins drawn in panel `i`.
const std::vector<plot::ViolinShape>& violins_of(const ViolinFigure& v, std::size_t i) {
  for (const auto& a : v.figure.axes(i).artists())
    if (const auto* violins = dynamic_cast<const plot::ViolinArtist*>(a.get())) return violins->violins();
  throw std::logic_error("no violins in panel " + std::to_string(i));
}

// Area of a violin in category units x metric units.
double area_of(const plot::ViolinShape& s) {
  double area = 0;
  for (std::size_t k = 1; k < s.value.size(); ++k)
    area += (s.value[k] - s.value[k - 1]) * (s.half_width[k] + s.half_width[k - 1]);
  return area;
}

// Violins are scaled by area: without a split every violin of the figure has
// the same area (one sample's narrow spread makes the others look thin); with
// one, every violin of a sample's row (or panel) has the same area as the
// others of the row, the widest of the row reaching the full slot.
TEST(Violin, EveryViolinOfARowHasTheSameAreaAndWithoutASplitEveryViolin) {
  // Spreads differ tenfold across samples and groups.
  const Table t = clusters({
      {.sample = "S1", .fov = "1", .positivity = "Negative", .centre = 40, .spread = 2},
      {.sample = "S1", .fov = "2", .positivity = "Positive", .centre = 60, .spread = 6},
      {.sample = "S2", .fov = "1", .positivity = "Negative", .centre = 50, .spread = 20},
      {.sample = "S2", .fov = "2", .positivity = "Positive", .centre = 50, .spread = 12},
      {.sample = "S3", .fov = "1", .positivity = "Positive", .centre = 45, .spread = 8},
  });
  const struct {
    std::string split;
    bool whole_figure;  // one scale for all, else one per row
    std::size_t violins;
  } cases[] = {{"None", true, 3}, {"A Positivity", false, 5}, {"FOV", false, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.split);
    const ViolinFigure v = draw(t, {.split = c.split});
    std::map<std::pair<std::size_t, int>, std::vector<const plot::ViolinShape*>> groups;
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < v.figure.axes_count(); ++i)
      for (const plot::ViolinShape& s : violins_of(v, i)) {
        ASSERT_FALSE(s.single_value);
        groups[c.whole_figure ? std::pair{std::size_t{0}, 0} : std::pair{i, s.row}].push_back(&s);
        ++drawn;
      }
    EXPECT_EQ(drawn, c.violins);
    for (const auto& [key, members] : groups) {
      double widest = 0;
      for (const plot::ViolinShape* s : members) {
        widest = std::max(widest, *std::max_element(s->half_width.begin(), s->half_width.end()));
        // The grid runs two bandwidths past the data: all but a sliver of each area.
        EXPECT_NEAR(area_of(*s) / area_of(*members.front()), 1, 0.02) << "panel " << key.first << " row " << key.second;
      }
      EXPECT_NEAR(widest, members.front()->slot_width / 2, 1e-12) << "panel " << key.first << " row " << key.second;
    }
  }
}

// Colour of the rendered figure at a data point of panel `panel`.
plot::Color colour_at(const plot::Figure& fig, const plot::RasterImage& image, double x, double y,
                      std::size_t panel = 0) {
  const plot::Point p = fig.layouts().at(panel).transform(x, y);
  const double px_per_pt = fig.dpi() / 72;
  return image.pixel(int(p.x * px_per_pt), int(p.y * px_per_pt));
}

void expect_colour(const plot::Color& got, const plot::Color& want, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, 0.02) << where;
  EXPECT_NEAR(got.g, want.g, 0.02) << where;
  EXPECT_NEAR(got.b, want.b, 0.02) << where;
}

TEST(Violin, DrawnGroupsTakeTheirColoursInTheirSlots) {
  const Table t = clusters({
      {.sample = "S1", .positivity = "Negative", .centre = 40},
      {.sample = "S1", .positivity = "Positive", .centre = 80},
      {.sample = "S2", .positivity = "Negative", .centre = 40},
      {.sample = "S2", .positivity = "Positive", .centre = 80},
  });
  for (ColorMode mode : {ColorMode::white, ColorMode::black}) {
    const std::string what = mode == ColorMode::black ? "black" : "white";
    {
      // Dodged: "Negative" in the upper half of each row, "Positive" in the lower.
      ViolinFigure v = draw(t, {.split = "A Positivity", .dpi = 72, .mode = mode});
      const plot::RasterImage image = v.figure.render();
      const plot::Color neg = plot::desaturate(plot::Color(P[0]), 0.75), pos = plot::desaturate(plot::Color(P[1]), 0.75);
      for (int row = 0; row < 2; ++row) {
        expect_colour(colour_at(v.figure, image, 40, row - 0.2 + 0.1), neg, what + " negative");
        expect_colour(colour_at(v.figure, image, 80, row + 0.2 + 0.1), pos, what + " positive");
        // Nothing of "Positive" in the upper slot at its values.
        expect_colour(colour_at(v.figure, image, 80, row - 0.2 + 0.1),
                      mode == ColorMode::black ? plot::Color(0, 0, 0) : plot::Color(1, 1, 1), what + " empty slot");
      }
    }
    {
      // Without a split each row holds one full-width violin in its sample colour.
      ViolinFigure v = draw(t, {.split = "None", .dpi = 72, .mode = mode});
      const plot::RasterImage image = v.figure.render();
      for (int row = 0; row < 2; ++row)
        expect_colour(colour_at(v.figure, image, 40, row + 0.25), plot::desaturate(plot::Color(P[row]), 0.75),
                      what + " sample " + std::to_string(row));
    }
  }
}

TEST(Violin, LogScaleDropsClustersNotAboveZeroEverywhere) {
  // S2's lane Z holds only zeros: it leaves the lanes, the counts and the scale.
  const Table t = clusters({
      {.sample = "S1", .lane = "L1", .centre = 50},
      {.sample = "S1", .lane = "L2", .centre = 80},
      {.sample = "S2", .lane = "L3", .centre = 60},
      {.sample = "S2", .lane = "Z", .centre = 0, .spread = 0},
  });
  ViolinFigure lin = draw(t, {.split = "Lane"});
  EXPECT_EQ(lin.scale, 8u);
  EXPECT_DOUBLE_EQ(lin.figure.height_in(), 4);
  EXPECT_EQ(lin.file_stem, "Diameter (nm) by Sample Name with Lane split_legend_Violin");
  ViolinFigure logged = draw(t, {.split = "Lane", .log_scale = true, .legend = false});
  EXPECT_EQ(logged.scale, 6u);
  EXPECT_DOUBLE_EQ(logged.figure.height_in(), 3);
  EXPECT_EQ(logged.file_stem, "Diameter (nm) by Sample Name with Lane split_logscale_Violin");
  EXPECT_GT(logged.figure.axes(0).xlim().min, 10);  // no zero stretched the log axis
  EXPECT_EQ(logged.figure.axes(0).xaxis().scale().type(), plot::ScaleType::log);
  // With a legend, the sample keeps only the lane left.
  ViolinFigure log_legend = draw(t, {.split = "Lane", .log_scale = true});
  EXPECT_EQ(legend_labels(log_legend.figure.axes(1)), std::vector<std::string>{"L3"});
}

TEST(Violin, SampleWithoutClustersAfterTheFilterKeepsAThinEmptyPanel) {
  const Table t = clusters({
      {.sample = "S1", .lane = "L1", .fov = "1", .centre = 50},
      {.sample = "S1", .lane = "L2", .fov = "2", .centre = 70},
      {.sample = "S2", .lane = "L3", .fov = "1", .centre = 0, .spread = 0},  // nothing above 0
      {.sample = "S3", .lane = "L4", .fov = "1", .centre = 60},
  });
  for (const std::string split : {"FOV", "Chip #", "Lane"}) {
    Notices notices;
    ViolinFigure v = draw(t, {.split = split, .log_scale = true, .dpi = 72});
    ASSERT_EQ(v.figure.axes_count(), 3u) << split;
    EXPECT_EQ(v.empty_samples, std::vector<std::string>{"S2"}) << split;
    ASSERT_EQ(notices.lines.size(), 1u) << split;
    EXPECT_NE(notices.lines[0].find("'S2'"), std::string::npos) << notices.lines[0];
    const auto layouts = v.figure.layouts();
    EXPECT_EQ(ytick_texts(layouts[1]), std::vector<std::string>{"S2"}) << split;
    EXPECT_GT(layouts[1].area.height(), 5) << split;  // tall enough for its name
    EXPECT_LT(layouts[1].area.height(), layouts[2].area.height()) << split;
    EXPECT_FALSE(layouts[1].legend) << split;
    EXPECT_TRUE(layouts[2].legend) << split;
    const plot::RasterImage image = v.figure.render();  // draws without a fault
    EXPECT_EQ(image.width, 576);
  }
  // In the single panel the row stays, empty; the call says so once.
  Notices notices;
  ViolinFigure v = draw(t, {.split = "None", .log_scale = true});
  EXPECT_EQ(v.scale, 2u);
  EXPECT_DOUBLE_EQ(v.figure.height_in(), 4.5);
  EXPECT_EQ(notices.lines.size(), 1u);
  // No clusters at all left: a clear error naming the metric.
  const Table zeros = clusters({{.centre = 0, .spread = 0}});
  try {
    draw(zeros, {.log_scale = true});
    ADD_FAILURE() << "no error";
  } catch (const FigureError& e) {
    EXPECT_NE(std::string(e.what()).find("'Diameter (nm)'"), std::string::npos) << e.what();
  }
}

TEST(Violin, ClustersOutsideTheHueOrderAreNotDrawn) {
  // Missing positivity and the empty biotype sit far to the right; they must
  // not reach the metric axis.
  const Table t = clusters({
      {.sample = "S1", .biotype = "A", .positivity = "Negative", .centre = 50},
      {.sample = "S1", .biotype = "", .positivity = "", .centre = 900},
      {.sample = "S2", .biotype = "B", .positivity = "Positive", .centre = 60},
  });
  for (const std::string split : {"A Positivity", "Biotype"}) {
    ViolinFigure v = draw(t, {.split = split});
    EXPECT_LT(v.figure.axes(0).xlim().max, 200) << split;
  }
  // The empty biotype still counts: V = 3 ("A", "B", ""), figure 2 x 3.
  EXPECT_EQ(draw(t, {.split = "Biotype"}).scale, 6u);
  // A missing positivity does not: V = 2.
  EXPECT_EQ(draw(t, {.split = "A Positivity"}).scale, 4u);
  // Every cluster positive: "Positive" alone, in the colour it has beside "Negative".
  const Table positive = clusters({{.sample = "S1", .positivity = "Positive"}, {.sample = "S2", .positivity = "Positive"}});
  ViolinFigure v = draw(positive, {.split = "A Positivity"});
  const plot::Axes& ax = v.figure.axes(0);
  EXPECT_EQ(legend_labels(ax), std::vector<std::string>{"Positive"});
  EXPECT_EQ(legend_colours(ax), std::vector<std::string>{P[1]});
  EXPECT_EQ(v.scale, 2u);
}

TEST(Violin, WritesSvgThenPngAndReturnsThePngPath) {
  const Table t = three_samples();
  {
    ScratchDir dir;
    const ViolinResult r = write(t, dir.text(), {.split = "None", .svg = true, .dpi = 30});
    EXPECT_EQ(r.png, dir.text() + "/Diameter (nm) by Sample Name_legend_Violin.png");
    EXPECT_EQ(r.scale, 3u);
    EXPECT_EQ(dir.files(), testing::with_companions({"Diameter (nm) by Sample Name_legend_Violin.png",
                                                     "Diameter (nm) by Sample Name_legend_Violin.svg"},
                                                    testing::Companions::data_and_manifest));
    EXPECT_EQ(png_size(r.png), (plot::PixelSize{240, 135}));
  }
  {
    ScratchDir dir;
    const ViolinResult r = write(t, dir.text(), {.split = "Lane", .log_scale = true, .legend = false});
    EXPECT_EQ(dir.files(), testing::with_companions({"Diameter (nm) by Sample Name with Lane split_logscale_Violin.png"},
                                                    testing::Companions::data_and_manifest));
    EXPECT_EQ(r.scale, 12u);
  }
  {
    // The PNG cannot be written: the SVG is there already.
    ScratchDir dir;
    std::filesystem::create_directories(dir / "Diameter (nm) by Sample Name_legend_Violin.png" / "x");
    EXPECT_ANY_THROW(write(t, dir.text(), {.svg = true}));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Diameter (nm) by Sample Name_legend_Violin.svg"));
  }
  {
    // A "/" in the metric's name does not leave the folder.
    Table slash = three_samples();
    slash.add(Column::real("Area/Perimeter", slash.col("Diameter (nm)").numbers()));
    ScratchDir dir;
    Notices notices;
    const ViolinResult r = write(slash, dir.text(), {.metric = "Area/Perimeter"});
    EXPECT_EQ(r.png, dir.text() + "/Area_Perimeter by Sample Name_legend_Violin.png");
    EXPECT_TRUE(std::filesystem::is_regular_file(r.png));
    EXPECT_EQ(notices.lines.size(), 1u);
  }
}

TEST(Violin, BadInputNamesItselfAndWritesNothing) {
  const Table t = three_samples();
  const struct {
    Options options;
    std::string named;
  } cases[] = {
      {{.metric = "Volume"}, "'Volume'"},
      {{.metric = "Lane"}, "'Lane'"},                         // text, not numbers
      {{.split = "B Positivity"}, "'B Positivity'"},         // no such column
      {{.split = "None - Heatmap"}, "'None - Heatmap'"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    try {
      write(t, dir.text(), c.options);
      ADD_FAILURE() << c.named << ": no error";
    } catch (const FigureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    EXPECT_TRUE(dir.files().empty()) << c.named;
  }
  // A figure larger than the image writer takes is refused before any file.
  ScratchDir dir;
  EXPECT_THROW(write(t, dir.text(), {.split = "Biotype", .dpi = 20000}), std::invalid_argument);
  EXPECT_TRUE(dir.files().empty());
}

}  // namespace
}  // namespace vesiq::figures
