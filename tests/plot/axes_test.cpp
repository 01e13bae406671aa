/*
 * Tests how Axes sets its view limits, places category and number ticks, and handles skipped or
 * rejected input. Each test builds a Fixture, which is a Figure holding one Axes. It adds marks
 * through bars, scatter, swarm, line or error_bars, then reads xlim and ylim or asks the figure
 * for layouts() or render(). An automatic limit follows every mark added so far, and a fixed limit
 * does not move. So the order of mark calls and set_xlim or set_ylim calls decides the values the
 * tests expect.
 */
#include "plot/axes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "plot/figure.hpp"

namespace vesiq::plot {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ax binds to the Axes inside fig, so fig must be built first; declaring fig first guarantees that
// order.
struct Fixture {
  Figure fig{FigureOptions{.width_in = 6, .height_in = 4, .dpi = 72}};
  Axes& ax = fig.add_axes();
};

TEST(Axes, AutomaticLimitsHaveMarginsAndBarsStickToZero) {
  Fixture f;
  const std::vector<double> x = {0, 1, 2, 3}, h = {3, 5, 2, 8};
  f.ax.bars(x, h, {.width = 0.5});
  const ViewLimits y = f.ax.ylim(), xl = f.ax.xlim();
  EXPECT_DOUBLE_EQ(y.min, 0);             // sticky base
  // The bottom stays at 0 without a margin, while the top gets 5 % of the span 0..8: 8 + 0.4 =
  // 8.4.
  EXPECT_DOUBLE_EQ(y.max, 8 + 0.05 * 8);  // 5 % margin on top
  // Categorical bars 0.5 wide: -0.25 - 0.05 (n - 0.5) … n - 0.75 + 0.05 (n - 0.5).
  EXPECT_DOUBLE_EQ(xl.min, -0.25 - 0.05 * 3.5);
  // The bar edges span -0.25..3.25, which is 3.5 wide, so each side gains 0.175 and the top is
  // 3.425.
  EXPECT_DOUBLE_EQ(xl.max, 3.25 + 0.05 * 3.5);
}

TEST(Axes, DataBelowTheBarBaseGetsTheNormalMargin) {
  Fixture f;
  f.ax.bars(std::vector<double>{0, 1}, std::vector<double>{4, 6});
  // The first error bar reaches 4 - 6 = -2, below the bar base at 0, so the base no longer holds
  // the minimum.
  f.ax.error_bars(std::vector<double>{0, 1}, std::vector<double>{4, 6}, std::vector<double>{6, 1});
  const ViewLimits y = f.ax.ylim();
  // Data from -2 (error bar below the base) to 10: margins on both sides.
  EXPECT_DOUBLE_EQ(y.min, -2 - 0.05 * 12);
  EXPECT_DOUBLE_EQ(y.max, 10 + 0.05 * 12);
}

TEST(Axes, OneFixedEndTheOtherAutomatic) {
  Fixture f;
  f.ax.scatter(std::vector<double>{0, 1}, std::vector<double>{59, 199});
  // Only the lower end is fixed here; the upper end is still computed from the data.
  f.ax.set_ylim({.min = 0});
  EXPECT_DOUBLE_EQ(f.ax.ylim().min, 0);
  // 199 + 0.05 × (199 - 59) = 199 + 7 = 206, so the margin is computed from the data minimum 59
  // and not from the fixed 0.
  EXPECT_DOUBLE_EQ(f.ax.ylim().max, 206);  // max + 5 % of (max - min), min of the data
  // The automatic end follows later marks …
  f.ax.scatter(std::vector<double>{0}, std::vector<double>{259});
  // The data now span 59..259, which is 200 wide, so the top becomes 259 + 10 = 269.
  EXPECT_DOUBLE_EQ(f.ax.ylim().max, 259 + 0.05 * 200);
  // … unless it is fixed at its current value.
  f.ax.set_ylim(0, f.ax.ylim().max);
  f.ax.error_bars(std::vector<double>{1}, std::vector<double>{250}, std::vector<double>{100});
  // This error bar reaches 350, but the fixed top stays at 269.
  EXPECT_DOUBLE_EQ(f.ax.ylim().max, 269);
}

TEST(Axes, CategoriesAndFixedLimits) {
  Fixture f;
  const std::vector<std::string> names = {"S1", "S2", "S3"};
  f.ax.swarm(std::vector<double>{0, 1, 2}, std::vector<double>{1, 2, 3});
  // With half_unit_limits, three categories give limits -0.5 .. n - 0.5 = 2.5 in place of the
  // automatic margins.
  f.ax.set_x_categories(names, {.half_unit_limits = true});
  EXPECT_DOUBLE_EQ(f.ax.xlim().min, -0.5);
  EXPECT_DOUBLE_EQ(f.ax.xlim().max, 2.5);
  const AxesLayout L = f.fig.layouts()[0];
  ASSERT_EQ(L.x.tick_labels.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(L.x.tick_labels[i].text, names[i]);
    // Each label's tick sits at the transformed position of its category index.
    EXPECT_NEAR(L.x.ticks[i], L.transform.x(static_cast<double>(i)), 1e-9);
  }
}

TEST(Axes, AutomaticTicksUseTheFinalAxisLength) {
  Fixture f;  // 4 in high: 0.77 × 288 pt ≈ 222 pt → 9 intervals on y
  f.ax.line(std::vector<double>{0, 1}, std::vector<double>{0, 1});
  // With the top fixed at 1.05 the ticks step by 0.2, and 1.2 lies above the limit, so the labels
  // end at 1.0.
  f.ax.set_ylim(0, 1.05);
  const AxesLayout L = f.fig.layouts()[0];
  std::vector<std::string> labels;
  for (const PlacedText& t : L.y.tick_labels) labels.push_back(t.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
  // Tick i is expected at data value 0.2 × i.
  for (std::size_t i = 0; i < L.y.ticks.size(); ++i) EXPECT_NEAR(L.y.ticks[i], L.transform.y(0.2 * i), 1e-9);
}

TEST(Axes, NonFiniteValuesAreSkipped) {
  Fixture f;
  // The pair with a NaN x and the pair with an infinite height are skipped, leaving heights 2 and
  // 4.
  f.ax.bars(std::vector<double>{0, 1, kNaN, 3}, std::vector<double>{2, kInf, 5, 4});
  f.ax.scatter(std::vector<double>{0, kNaN}, std::vector<double>{-kInf, 1});
  f.ax.error_bars(std::vector<double>{0, 3}, std::vector<double>{2, kNaN}, std::vector<double>{1, 1});
  f.ax.line(std::vector<double>{0, 1, 2, 3}, std::vector<double>{1, kNaN, 2, 2.5});
  const ViewLimits x = f.ax.xlim(), y = f.ax.ylim();
  EXPECT_TRUE(std::isfinite(x.min) && std::isfinite(x.max) && std::isfinite(y.min) && std::isfinite(y.max));
  // The largest finite value is 4, so with the sticky base at 0 the top is 4 + 0.2 = 4.2.
  EXPECT_DOUBLE_EQ(y.max, 4 + 0.05 * 4);  // the infinite bar and the NaN point add nothing
  EXPECT_NO_THROW(f.fig.render());
}

TEST(Axes, EmptySeriesDrawNothing) {
  Fixture f;
  const std::vector<double> none;
  f.ax.bars(none, none, {.label = "empty"});
  f.ax.scatter(none, none);
  f.ax.swarm(none, none);
  f.ax.line(none, none);
  f.ax.error_bars(none, none, none);
  // When no mark adds data, the x limits fall back to 0..1.
  EXPECT_DOUBLE_EQ(f.ax.xlim().min, 0);
  EXPECT_DOUBLE_EQ(f.ax.xlim().max, 1);
  // A label on an empty series produces no legend entry.
  EXPECT_TRUE(f.ax.labelled_entries().empty());
  const RasterImage image = f.fig.render();
  // Only background, frame, ticks and tick labels: the centre stays white.
  const Color centre = image.pixel(image.width / 2, image.height / 2);
  // Opaque white, the background, is expected where no mark was drawn.
  EXPECT_EQ(centre, (Color{1, 1, 1, 1}));
}

TEST(Axes, MismatchedOrInvalidInputThrowsClearly) {
  Fixture f;
  try {
    f.ax.bars(std::vector<double>{0, 1, 2}, std::vector<double>{1, 2});
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    // The message names the method and both lengths.
    EXPECT_STREQ(e.what(), "bars: x has 3 values but heights has 2");
  }
  // A negative error size is rejected.
  EXPECT_THROW(f.ax.error_bars(std::vector<double>{0}, std::vector<double>{1}, std::vector<double>{-1}),
               std::invalid_argument);
  // A colour list of one entry for two points is rejected.
  EXPECT_THROW(f.ax.scatter(std::vector<double>{0, 1}, std::vector<double>{1, 2},
                            {.colors = std::vector<Color>{Color{0, 0, 0}}}),
               std::invalid_argument);
  // Colour text that cannot be parsed surfaces as std::invalid_argument from bars.
  EXPECT_THROW(f.ax.bars(std::vector<double>{0}, std::vector<double>{1}, {.color = "nocolour"}),
               std::invalid_argument);
}

}  // namespace
}  // namespace vesiq::plot
