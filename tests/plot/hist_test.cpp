/*
 * Tests Axes::hist and Axes::kde. It covers shared bin edges, per-hue layers, count and percent
 * stats, density curves, log bins, limits, sideways orientation and which error type bad input
 * raises. A hue code indexes into levels, and -1 marks a row that is not drawn. Such a row still
 * widens the common bins and counts in percent and kde denominators. Non-finite values count
 * nowhere. Each test uses its own Panel, so limits from one histogram never leak into another.
 */
#include "plot/hist.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "plot/figure.hpp"
#include "plot/invalid_value.hpp"
#include "stats/gaussian_kde.hpp"

namespace vesiq::plot {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct Panel {
  Figure fig{FigureOptions{.width_in = 6, .height_in = 3, .dpi = 72}};
  Axes& ax = fig.add_axes();
};

// Hue code 0 selects level A and code 1 selects level B.
const std::vector<HueLevel> kLevels = {{"A", Color("#f6a971")}, {"B", Color("#a48ad3")}};

// Adds the heights of every bin in every layer, so a percent histogram whose rows are all drawn
// sums to 100.
double sum_heights(const HistArtist& h) {
  double total = 0;
  for (const HistLayer& layer : h.layers()) total = std::accumulate(layer.heights.begin(), layer.heights.end(), total);
  return total;
}

TEST(Hist, CommonBinsFromAllRowsIncludingThoseNotDrawn) {
  Panel p;
  // The undrawn row (-1) holds the minimum and the maximum: the bins still span them.
  const std::vector<double> values = {1.55, 1.1, 1.75, 2.2, 1.35, 1.45};
  const std::vector<int> hue = {0, -1, 1, -1, 0, 0};
  const HistArtist& h = p.ax.hist(values, {.bin_width = 0.1, .hue = hue, .levels = kLevels});
  // The edges start at the data minimum; the last edge is only required to reach at least 2.2.
  ASSERT_EQ(h.edges().size(), 13u);  // 1.1 … 2.2 by 0.1: 12 bins
  EXPECT_DOUBLE_EQ(h.edges().front(), 1.1);
  EXPECT_GE(h.edges().back(), 2.2);
  ASSERT_EQ(h.layers().size(), 2u);
  const std::vector<double>& a = h.layers()[0].heights;
  ASSERT_EQ(a.size(), 12u);
  // With edges 1.1 + 0.1 k, index 2 is the bin 1.3..1.4.
  EXPECT_EQ(a[2], 1);  // 1.35 (bin 1.3 … 1.4)
  EXPECT_EQ(a[3], 1);  // 1.45
  EXPECT_EQ(a[4], 1);  // 1.55
  EXPECT_EQ(h.layers()[1].heights[6], 1);  // 1.75
  // count holds the rows of that layer only: three rows with code 0.
  EXPECT_EQ(h.layers()[0].count, 3u);
  EXPECT_EQ(h.layers()[1].count, 1u);
  // Six rows, but the two with code -1 add no height.
  EXPECT_EQ(sum_heights(h), 4);
}

TEST(Hist, PercentOfAllRowsOfThePanel) {
  struct Case {
    std::vector<double> values;
    std::vector<int> hue;
    double drawn_percent;
  };
  // In the second case 8 of 10 rows are drawn, which gives 80 %. In the third, NaN and infinity
  // leave 3 finite rows, of which the row coded -1 is undrawn, so 2/3 × 100 = 200/3.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 0, 1, 1, 0, 1, 0, 1, 0, 1}, 100},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, -1, 1, -1, 0, 1, 0, 1, 0, 1}, 80},  // two rows outside the hue order
      {{1, 2, kNaN, 4, kInf}, {0, 1, 0, -1, 1}, 200.0 / 3},                    // missing values count nowhere
  };
  for (const Case& c : cases) {
    Panel p;
    const HistArtist& h =
        p.ax.hist(c.values, {.bin_width = 2.5, .stat = HistStat::percent, .hue = c.hue, .levels = kLevels});
    EXPECT_NEAR(sum_heights(h), c.drawn_percent, 1e-12);
  }
  // Without hue every value is drawn: 100 %.
  Panel p;
  // Without hue all eight values form one layer, so the heights sum to 100.
  EXPECT_NEAR(sum_heights(p.ax.hist(std::vector<double>{3, 1, 4, 1, 5, 9, 2, 6}, {.bin_width = 1, .stat = HistStat::percent})),
              100, 1e-12);
}

TEST(Hist, DensityCurveSpansItsLayerAndHasTheBarsArea) {
  Panel p;
  const std::vector<double> values = {1, 2, 2.5, 3, 7, 8, 8.5, 20};
  const std::vector<int> hue = {0, 0, 0, 0, 1, 1, 1, -1};
  const double width = 0.5;
  const HistArtist& h = p.ax.hist(values, {.bin_width = width, .stat = HistStat::percent, .hue = hue,
                                           .levels = kLevels, .density_curves = true});
  const std::vector<Point>& curve = h.layers()[0].curve;
  // The curve is sampled at 200 points.
  ASSERT_EQ(curve.size(), 200u);
  // Layer 0 holds 1, 2, 2.5 and 3, so its curve runs from 1 to 3, not across the panel's 1..20.
  EXPECT_DOUBLE_EQ(curve.front().x, 1);  // the layer's own range, not the panel's
  EXPECT_DOUBLE_EQ(curve.back().x, 3);
  // density x share of the panel (4 of 8 rows) x 100 x bin width
  const stats::GaussianKde1d kde(std::vector<double>{1, 2, 2.5, 3});
  // With a 4/8 share and width 0.5, y = kde(x) × 0.5 × 100 × 0.5 = 25 kde(x).
  EXPECT_NEAR(curve[50].y, kde(curve[50].x) * 0.5 * 100 * width, 1e-12);
  EXPECT_DOUBLE_EQ(h.layers()[1].curve.front().x, 7);
  // Counts: density x n x bin width.
  Panel q;
  const HistArtist& c = q.ax.hist(values, {.bin_width = width, .hue = hue, .levels = kLevels, .density_curves = true});
  // For counts, y = kde(x) × 4 × 0.5 = 2 kde(x).
  EXPECT_NEAR(c.layers()[0].curve[50].y, kde(c.layers()[0].curve[50].x) * 4 * width, 1e-12);
}

TEST(Hist, NoCurveForFewOrEqualValues) {
  const std::vector<HueLevel> levels = {{"one", Color("red")}, {"equal", Color("blue")}, {"none", Color("green")}};
  Panel p;
  // Level "one" gets one value, "equal" gets three equal values and "none" gets no value, so no
  // level has enough spread for a curve.
  const HistArtist& h = p.ax.hist(std::vector<double>{5, 2, 2, 2}, {.bin_width = 1, .hue = std::vector<int>{0, 1, 1, 1},
                                                                    .levels = levels, .density_curves = true});
  for (const HistLayer& layer : h.layers()) EXPECT_TRUE(layer.curve.empty());
  EXPECT_EQ(h.layers()[0].count, 1u);
  EXPECT_EQ(h.layers()[1].count, 3u);
  EXPECT_EQ(h.layers()[2].count, 0u);
  // The legend lists every level, also the empty one, as rectangles.
  ASSERT_EQ(h.legend_entries().size(), 3u);
  // The empty level still gets a legend entry.
  EXPECT_EQ(h.legend_entries()[2].label, "none");
  EXPECT_EQ(h.legend_entries()[2].handle.kind, LegendHandle::Kind::patch);
}

TEST(Hist, EmptyAndAllMissingDrawNothing) {
  Panel p;
  // With every value missing there are no edges and no heights, and rendering must still succeed.
  const HistArtist& h = p.ax.hist(std::vector<double>{kNaN, kInf}, {.bin_width = 1, .density_curves = true});
  EXPECT_TRUE(h.edges().empty());
  EXPECT_EQ(sum_heights(h), 0);
  EXPECT_NO_THROW(p.fig.render());
}

TEST(Hist, LogBinsLeaveOutNonPositiveValues) {
  Panel p;
  // -1 and 0 are left out because they cannot go on a log scale, so the edges run from 1 to 1000.
  const HistArtist& h = p.ax.hist(std::vector<double>{-1, 0, 1, 10, 100, 1000},
                                  {.log_bins = true, .stat = HistStat::percent, .density_curves = true});
  ASSERT_EQ(h.edges().size(), 31u);
  EXPECT_DOUBLE_EQ(h.edges().front(), 1);
  EXPECT_DOUBLE_EQ(h.edges().back(), 1000);
  // The percent sums to 100, so the left-out values are not in the denominator.
  EXPECT_NEAR(sum_heights(h), 100, 1e-12);
  // The curve is estimated on log10 values and mapped back.
  ASSERT_FALSE(h.layers()[0].curve.empty());
  EXPECT_NEAR(h.layers()[0].curve.back().x, 1000, 1e-9);
}

TEST(Hist, BarsStickAtZeroAndOutlinesFollowTheNarrowestBin) {
  Panel p;
  // With unit bins the counts are 1, 2, 1 at 10, 11 and 12, and 1 at 40. The tallest bin is 2, so
  // the top is 2.1.
  const HistArtist& h = p.ax.hist(std::vector<double>{10, 11, 11, 12, 40}, {.bin_width = 1});
  EXPECT_DOUBLE_EQ(p.ax.ylim().min, 0);
  EXPECT_DOUBLE_EQ(p.ax.ylim().max, 2 * 1.05);
  const AxesLayout layout = p.fig.layouts().front();
  const double bin_pt = layout.transform.x(11) - layout.transform.x(10);
  // The outline width is 0.1 of one bin's width in points, but at most 1.
  EXPECT_NEAR(h.outline_width(layout.transform), std::min(1.0, 0.1 * bin_pt), 1e-12);
}

TEST(Hist, SidewaysBarsSwapTheAxes) {
  // Values along y, counts along x: the x axis sticks at 0 and the bars sit
  // between their edges on y, as the marginal histogram right of a joint plot.
  Panel p;
  const HistArtist& h =
      p.ax.hist(std::vector<double>{10, 11, 11, 12, 40}, {.bin_width = 1, .value_axis = ValueAxis::y});
  // With ValueAxis::y the count axis is x, so x sticks at 0 and its top is 2.1.
  EXPECT_DOUBLE_EQ(p.ax.xlim().min, 0);
  EXPECT_DOUBLE_EQ(p.ax.xlim().max, 2 * 1.05);
  EXPECT_LT(p.ax.ylim().min, 10);
  // The bin holding 40 ends at 41, and the margin carries the top past it.
  EXPECT_GT(p.ax.ylim().max, 41);
  const AxesLayout layout = p.fig.layouts().front();
  const double bin_pt = std::abs(layout.transform.y(11) - layout.transform.y(10));
  EXPECT_NEAR(h.outline_width(layout.transform), std::min(1.0, 0.1 * bin_pt), 1e-12);
  // The bin 11..12 holds two values: a bar two counts long, one bin high.
  Obstacles obstacles;
  h.add_obstacles(layout.transform, obstacles);
  // Box 1 is the second bin, 11..12, counting from the first edge at 10.
  const Box bar = obstacles.boxes.at(1);
  EXPECT_NEAR(bar.x0, layout.transform.x(0), 1e-9);
  EXPECT_NEAR(bar.x1, layout.transform.x(2), 1e-9);
  EXPECT_NEAR(bar.height(), bin_pt, 1e-9);
}

TEST(Hist, BadValuesRaiseTheTypedError) {
  const std::vector<double> values = {1, 2, 3};
  const std::vector<HueLevel> no_colour = {{"A", Color("red")}, {"B", std::nullopt}};
  struct Case {
    const char* what;
    HistOptions options;
  };
  const std::vector<int> hue = {0, 1, 0};
  const std::vector<int> hue_past_levels = {0, 2, 0};
  // Each case breaks one rule: a bin width that is not positive, missing or far too small, an
  // opacity outside 0..1, a level with no colour, or a hue code past the last level.
  const Case cases[] = {
      {"zero width", {.bin_width = 0}},
      {"negative width", {.bin_width = -0.1}},
      {"missing width", {.bin_width = kNaN}},
      {"width far too small", {.bin_width = 1e-12}},
      {"opacity above 1", {.bin_width = 1, .alpha = 1.2}},
      {"opacity below 0", {.bin_width = 1, .alpha = -0.1}},
      {"level without a colour", {.bin_width = 1, .hue = hue, .levels = no_colour}},
      {"code without a level", {.bin_width = 1, .hue = hue_past_levels, .levels = kLevels}},
  };
  for (const Case& c : cases) {
    Panel p;
    EXPECT_THROW(p.ax.hist(values, c.options), InvalidValueError) << c.what;
  }
  // A length mismatch is a programming error, not a bad value.
  Panel p;
  try {
    // A hue list of one code for three values is a length mismatch.
    p.ax.hist(values, {.bin_width = 1, .hue = std::vector<int>{0}, .levels = kLevels});
    ADD_FAILURE() << "no error";
  } catch (const InvalidValueError&) {
    ADD_FAILURE() << "a length mismatch is no InvalidValueError";
  } catch (const std::invalid_argument&) {
  }
}

TEST(Kde, CommonNormalisationByShareOfAllValues) {
  Panel p;
  const std::vector<double> values = {1, 2, 3, 5, 10, 11, 13, 12, 100, 200};
  const std::vector<int> hue = {0, 0, 0, 0, 1, 1, 1, 1, -1, -1};
  // The two rows coded -1 still count in the normalising total of 10.
  const DensityArtist& d = p.ax.kde(values, {.hue = hue, .levels = kLevels});
  ASSERT_EQ(d.curves().size(), 2u);
  const DensityShape& a = d.curves()[0];
  const stats::GaussianKde1d kde(std::vector<double>{1, 2, 3, 5});
  ASSERT_EQ(a.value.size(), 200u);
  // The grid runs from 3 bandwidths below the group minimum to 3 above its maximum.
  EXPECT_NEAR(a.value.front(), 1 - 3 * kde.bandwidth(), 1e-12);  // cut 3
  EXPECT_NEAR(a.value.back(), 5 + 3 * kde.bandwidth(), 1e-12);
  // Group 0 holds 4 of the 10 values, so the density is scaled by 0.4.
  EXPECT_NEAR(a.density[99], kde(a.value[99]) * 0.4, 1e-15);  // 4 of 10 values
  EXPECT_EQ(a.color, Color("#f6a971"));
  // Density axis starts at 0; on the right marginal that is the x axis.
  EXPECT_DOUBLE_EQ(p.ax.ylim().min, 0);
  Panel q;
  // With the values on y, the density runs along x, so x starts at 0 instead of y.
  q.ax.kde(values, {.hue = hue, .levels = kLevels, .value_axis = ValueAxis::y});
  EXPECT_DOUBLE_EQ(q.ax.xlim().min, 0);
  EXPECT_LT(q.ax.ylim().min, 1);
  EXPECT_NO_THROW(q.fig.render());
}

TEST(Kde, DegenerateGroupsGiveNoCurve) {
  Panel p;
  // Group 0 holds three equal values, and group 1 has one finite value besides a NaN, so neither
  // group gets a curve.
  const DensityArtist& d = p.ax.kde(std::vector<double>{4, 4, 4, 7, kNaN}, {.hue = std::vector<int>{0, 0, 0, 1, 1},
                                                                            .levels = kLevels});
  EXPECT_TRUE(d.curves().empty());
  // A fill opacity of 2 lies outside 0..1.
  EXPECT_THROW(p.ax.kde(std::vector<double>{1, 2}, {.fill_alpha = 2}), InvalidValueError);
  EXPECT_NO_THROW(p.fig.render());
}

}  // namespace
}  // namespace vesiq::plot
