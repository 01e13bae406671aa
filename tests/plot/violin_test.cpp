#include "plot/violin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "plot/color_adjust.hpp"
#include "plot/figure.hpp"
#include "plot/invalid_value.hpp"
#include "stats/gaussian_kde.hpp"

namespace vesiq::plot {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Panel {
  Figure fig{FigureOptions{.width_in = 6, .height_in = 4, .dpi = 72}};
  Axes& ax = fig.add_axes();
};

const std::vector<HueLevel> kLevels = {
    {"A", Color("#f6a971")}, {"B", Color("#a48ad3")}, {"C", Color("#624794")}};

double widest(const ViolinShape& v) { return *std::max_element(v.half_width.begin(), v.half_width.end()); }

TEST(Violins, GridRunsTwoBandwidthsPastTheData) {
  Panel p;
  const std::vector<double> values = {1, 2, 4, 7, 11};
  const ViolinArtist& a = p.ax.violins(values);
  ASSERT_EQ(a.violins().size(), 1u);
  const ViolinShape& v = a.violins().front();
  const double bw = stats::GaussianKde1d(values).bandwidth();
  ASSERT_EQ(v.value.size(), 100u);
  EXPECT_NEAR(v.value.front(), 1 - 2 * bw, 1e-12);
  EXPECT_NEAR(v.value.back(), 11 + 2 * bw, 1e-12);
  EXPECT_DOUBLE_EQ(v.center, 0);
  EXPECT_NEAR(widest(v), 0.4, 1e-12);  // the full slot at its own peak
  // The value axis runs over the grid with 5 % margins.
  const double span = v.value.back() - v.value.front();
  EXPECT_NEAR(p.ax.xlim().min, v.value.front() - 0.05 * span, 1e-9);
}

TEST(Violins, LogValuesAreEstimatedInLog10) {
  Panel p;
  const std::vector<double> values = {-5, 0, 10, 100, 1000, 30};
  const ViolinShape& v = p.ax.violins(values, {.log_values = true}).violins().front();
  const double bw = stats::GaussianKde1d(std::vector<double>{1, 2, 3, std::log10(30.0)}).bandwidth();
  EXPECT_NEAR(std::log10(v.value.front()), 1 - 2 * bw, 1e-12);
  EXPECT_NEAR(std::log10(v.value.back()), 3 + 2 * bw, 1e-12);
  EXPECT_NEAR(v.box.median, std::pow(10.0, (std::log10(30.0) + 2) / 2), 1e-9);
}

TEST(Violins, DodgedSlotCentresAndAreaWithinEachHueLevel) {
  Panel p;
  // Two rows, three levels in each: dodged into slots of 0.8 / 3.
  std::vector<double> values;
  std::vector<int> row, hue;
  for (int r = 0; r < 2; ++r)
    for (int h = 0; h < 3; ++h)
      for (int i = 0; i < 6 + 4 * r; ++i) {
        values.push_back(10 * h + i * (1 + r) + 0.3 * std::sin(i * 7.0 + h));
        row.push_back(r);
        hue.push_back(h);
      }
  const ViolinArtist& a = p.ax.violins(values, {.row = row, .hue = hue, .levels = kLevels});
  ASSERT_EQ(a.violins().size(), 6u);
  for (const ViolinShape& v : a.violins()) {
    const double slot = 0.8 / 3;
    EXPECT_NEAR(v.slot_width, slot, 1e-15);
    EXPECT_NEAR(v.center, v.row + (v.level + 0.5) * slot - 0.4, 1e-12) << v.row << "/" << v.level;
  }
  // Per level, the violin with the taller density reaches the half slot, the other stays narrower.
  for (int h = 0; h < 3; ++h) {
    double peak = 0;
    for (const ViolinShape& v : a.violins())
      if (v.level == h) peak = std::max(peak, widest(v));
    EXPECT_NEAR(peak, 0.4 / 3, 1e-12);
  }
  EXPECT_LT(widest(a.violins()[3]), 0.4 / 3 - 1e-3);  // row 1 spreads wider, so its peak is lower
  // Fill desaturated, outline and inner box in the grey of the palette in use.
  EXPECT_EQ(a.violins()[0].fill, desaturate(Color("#f6a971"), 0.75));
  EXPECT_EQ(to_hex(a.line_color()), "#424242");
  ASSERT_EQ(a.legend_entries().size(), 3u);
  EXPECT_EQ(a.legend_entries()[1].handle.color, desaturate(Color("#a48ad3"), 0.75));
  EXPECT_EQ(a.legend_entries()[1].handle.edge_color, a.line_color());
  EXPECT_NO_THROW(p.fig.render());
}

// Every violin's half width is (slot / 2) x its density / the largest density
// of its normalising group, the densities as the estimate itself gives them:
// the violins of a group then all have the same area, and the widest of them
// reaches the half slot.
TEST(Violins, WidthsFollowTheDensityOverTheMaximumOfTheNormalisingGroup) {
  // Two rows, two levels each; every group spreads differently (peaks differ).
  std::vector<double> values;
  std::vector<int> row, hue;
  std::vector<std::vector<double>> own(4);
  for (int r = 0; r < 2; ++r)
    for (int h = 0; h < 2; ++h)
      for (int i = 0; i < 8 + 3 * h; ++i) {
        const double v = 20 * h + i * (1 + r + 2 * h) + 0.4 * std::sin(i * 5.0 + r);
        values.push_back(v);
        row.push_back(r);
        hue.push_back(h);
        own[static_cast<std::size_t>(2 * r + h)].push_back(v);
      }
  const double half_slot = 0.4 / 3;  // three levels in kLevels: three slots a row
  const struct {
    ViolinArea area;
    int (*group)(int row, int level);
  } cases[] = {
      {ViolinArea::hue_level, [](int, int level) { return level; }},
      {ViolinArea::row, [](int r, int) { return r; }},
      {ViolinArea::all, [](int, int) { return 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.area));
    Panel p;
    const auto& shapes = p.ax.violins(values, {.row = row, .hue = hue, .levels = kLevels, .area = c.area}).violins();
    ASSERT_EQ(shapes.size(), 4u);
    // The densities on each violin's grid, from the estimate of its own values.
    std::vector<std::vector<double>> density;
    std::map<int, double> peak;
    for (std::size_t i = 0; i < 4; ++i) {
      density.push_back(stats::GaussianKde1d(own[i]).evaluate(shapes[i].value));
      double& m = peak[c.group(shapes[i].row, shapes[i].level)];
      m = std::max(m, *std::max_element(density[i].begin(), density[i].end()));
    }
    std::map<int, double> widest_of_group;
    for (std::size_t i = 0; i < 4; ++i) {
      const int g = c.group(shapes[i].row, shapes[i].level);
      for (std::size_t k = 0; k < density[i].size(); ++k)
        ASSERT_NEAR(shapes[i].half_width[k], half_slot * density[i][k] / peak[g], 1e-9) << i << "/" << k;
      widest_of_group[g] = std::max(widest_of_group[g], widest(shapes[i]));
    }
    for (const auto& [g, w] : widest_of_group) EXPECT_NEAR(w, half_slot, 1e-12) << "group " << g;
  }
}

TEST(Violins, OneLevelPerRowIsNotDodgedAndEachViolinHasItsOwnMaximum) {
  Panel p;
  // The hue is the row itself (one violin per row).
  const std::vector<double> values = {1, 2, 3, 4, 10, 30, 20, 50, 40, 45};
  const std::vector<int> rows = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  const std::vector<HueLevel> levels = {{"s1", Color("#f6a971")}, {"s2", Color("#a48ad3")}};
  const ViolinArtist& a = p.ax.violins(values, {.row = rows, .hue = rows, .levels = levels});
  ASSERT_EQ(a.violins().size(), 2u);
  for (const ViolinShape& v : a.violins()) {
    EXPECT_DOUBLE_EQ(v.center, v.row);
    EXPECT_DOUBLE_EQ(v.slot_width, 0.8);
    EXPECT_NEAR(widest(v), 0.4, 1e-12);
  }
  // Dodging asked for: one slot per level even so.
  Panel q;
  const ViolinArtist& d = q.ax.violins(values, {.row = rows, .hue = rows, .levels = levels, .dodge = true});
  EXPECT_DOUBLE_EQ(d.violins()[1].center, 1 + 0.2);
}

TEST(Violins, InnerBoxQuartilesAndWhiskers) {
  Panel p;
  const ViolinShape& v = p.ax.violins(std::vector<double>{9, 1, 2, 3, 4, 5, 6, 7, 8, 100}).violins().front();
  // Sorted 1…9, 100: quartiles by linear interpolation; 100 lies beyond 1.5 IQR.
  EXPECT_DOUBLE_EQ(v.box.q1, 3.25);
  EXPECT_DOUBLE_EQ(v.box.median, 5.5);
  EXPECT_DOUBLE_EQ(v.box.q3, 7.75);
  EXPECT_DOUBLE_EQ(v.box.whisker_low, 1);
  EXPECT_DOUBLE_EQ(v.box.whisker_high, 9);
}

// The inner box as the textbook computes it: quartiles by linear
// interpolation between neighbouring values of the sorted data, whiskers at the
// furthest values within 1.5 IQR.
ViolinBox sorted_box(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto q = [&](double f) {
    const double pos = f * static_cast<double>(v.size() - 1);
    const auto i = static_cast<std::size_t>(std::floor(pos));
    return i + 1 >= v.size() ? v.back() : v[i] + (pos - static_cast<double>(i)) * (v[i + 1] - v[i]);
  };
  ViolinBox b{q(0.25), q(0.5), q(0.75), 0, 0};
  const double reach = 1.5 * (b.q3 - b.q1);
  b.whisker_low = *std::lower_bound(v.begin(), v.end(), b.q1 - reach);
  b.whisker_high = *(std::upper_bound(v.begin(), v.end(), b.q3 + reach) - 1);
  return b;
}

void expect_box(const ViolinBox& got, const ViolinBox& want, std::size_t group) {
  SCOPED_TRACE("group " + std::to_string(group));
  EXPECT_EQ(got.q1, want.q1);
  EXPECT_EQ(got.median, want.median);
  EXPECT_EQ(got.q3, want.q3);
  EXPECT_EQ(got.whisker_low, want.whisker_low);
  EXPECT_EQ(got.whisker_high, want.whisker_high);
}

TEST(Violins, BoxesEqualSortedQuantilesForEveryGroupSize) {
  // Sizes around each quartile's rank changes, ties, outliers on both sides;
  // the values of the groups interleaved, not in runs.
  std::vector<double> values;
  std::vector<int> rows;
  std::vector<std::vector<double>> groups;
  for (int n = 1; n <= 23; ++n) {
    std::vector<double> g;
    for (int k = 0; k < n; ++k) g.push_back(static_cast<double>((k * 7919 + n) % 11) - (k % 5 == 0 ? 40.0 * k : 0.0));
    if (n > 3) g.back() = 1000;
    groups.push_back(g);
  }
  for (std::size_t k = 0; k < 23; ++k)
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (k < groups[g].size()) {
        values.push_back(groups[g][k]);
        rows.push_back(static_cast<int>(g));
      }
  Panel p;
  const auto& shapes = p.ax.violins(values, {.row = rows}).violins();
  ASSERT_EQ(shapes.size(), groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    expect_box(shapes[g].box, sorted_box(groups[g]), g);
    if (shapes[g].single_value) {
      EXPECT_EQ(*shapes[g].single_value, *std::min_element(groups[g].begin(), groups[g].end()));
    }
  }
}

TEST(Violins, ManyValuesGiveEachGroupItsOwnCurveAndBox) {
  // Enough values for the groups to be estimated on several threads: each
  // violin still gets its own group's grid and box, as when drawn alone.
  constexpr int kGroups = 12, kEach = 10'000;
  std::vector<double> values;
  std::vector<int> rows;
  for (int g = 0; g < kGroups; ++g)
    for (int k = 0; k < kEach; ++k) {
      values.push_back(10.0 * g + std::sin(k * 0.37 + g) * (1 + g % 3) + (k % 97 == 0 ? 50 : 0));
      rows.push_back(g);
    }
  Panel all;
  const auto& shapes = all.ax.violins(values, {.row = rows}).violins();
  ASSERT_EQ(shapes.size(), static_cast<std::size_t>(kGroups));
  for (int g = 0; g < kGroups; ++g) {
    const std::vector<double> own(values.begin() + g * kEach, values.begin() + (g + 1) * kEach);
    Panel alone;
    const ViolinShape& single = alone.ax.violins(own).violins().front();
    EXPECT_EQ(shapes[g].row, g);
    EXPECT_EQ(shapes[g].value, single.value);
    expect_box(shapes[g].box, sorted_box(own), static_cast<std::size_t>(g));
  }
}

TEST(Violins, SingleValueEqualValuesAndEmptyGroups) {
  Panel p;
  const std::vector<double> values = {5, 7, 7, 7, 1, 2, 3, kNaN};
  const std::vector<int> hue = {0, 1, 1, 1, 2, 2, 2, 0};
  const std::vector<int> row = {0, 0, 0, 0, 0, 0, 0, 1};  // row 1 holds only a missing value
  const ViolinArtist& a = p.ax.violins(values, {.row = row, .hue = hue, .levels = kLevels});
  ASSERT_EQ(a.violins().size(), 3u);
  EXPECT_EQ(a.violins()[0].single_value, 5);
  EXPECT_EQ(a.violins()[1].single_value, 7);
  EXPECT_TRUE(a.violins()[0].value.empty());
  // Lines across the slot do not set the normalising maximum: the real violin reaches its slot.
  EXPECT_FALSE(a.violins()[2].single_value);
  EXPECT_NEAR(widest(a.violins()[2]), 0.4 / 3, 1e-12);
  EXPECT_NO_THROW(p.fig.render());
  Panel empty;
  EXPECT_TRUE(empty.ax.violins(std::vector<double>{}).violins().empty());
  EXPECT_NO_THROW(empty.fig.render());
}

// The inner box: a 4.5 pt quartile box along the centre line and a white dot
// of 3 pt across at the median, its 1 pt edge in the line colour.
TEST(Violins, DrawnBodyInTheDesaturatedColourWithAWhiteMedianDot) {
  Figure fig(FigureOptions{.width_in = 3, .height_in = 2, .dpi = 288});  // 4 pixels a point
  Axes& ax = fig.add_axes();
  const std::vector<double> values = {1, 2, 2.5, 3, 3.2, 3.5, 4, 5, 6};
  const ViolinArtist& a = ax.violins(values, {.color = Color("#2c8aaf")});
  ax.set_ylim(-0.5, 0.5);
  ax.set_y_inverted(true);
  const ViolinShape& v = a.violins().front();
  const AxesLayout layout = fig.layouts().front();
  const RasterImage img = fig.render();
  auto pixel = [&](double value, double category) {
    const Point at = layout.transform(value, category);
    return img.pixel(static_cast<int>(4 * at.x), static_cast<int>(4 * at.y));
  };
  const auto expect_colour = [](const Color& got, const Color& want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 2.0 / 255) << where;
    EXPECT_NEAR(got.g, want.g, 2.0 / 255) << where;
    EXPECT_NEAR(got.b, want.b, 2.0 / 255) << where;
  };
  const Color fill = desaturate(Color("#2c8aaf"), 0.75), white{1, 1, 1};
  expect_colour(pixel(v.box.median, 0.15), fill, "body");
  // Around the median, in points: (along the value axis, across it).
  const Point m = layout.transform(v.box.median, 0);
  auto near_median = [&](double along, double across) {
    return img.pixel(static_cast<int>(4 * (m.x + along)), static_cast<int>(4 * (m.y + across)));
  };
  expect_colour(near_median(0, 0), white, "dot centre");
  expect_colour(near_median(0.7, 0), white, "dot, along the axis");
  expect_colour(near_median(-0.7, 0), white, "dot, along the axis");
  expect_colour(near_median(0, 1.5), a.line_color(), "dot edge, across");
  expect_colour(near_median(0, -1.5), a.line_color(), "dot edge, across");
  expect_colour(near_median(6, 2), a.line_color(), "quartile box");
  expect_colour(near_median(0, 2.6), fill, "beyond the box");
  expect_colour(near_median(0, -2.6), fill, "beyond the box");
  const Color outside = pixel(v.value.front() - 0.01, 0.45);  // beyond the violin: the white axes face
  EXPECT_EQ(to_hex(outside), "#ffffff");
}

TEST(Violins, BadValuesRaiseTheTypedError) {
  const std::vector<double> values = {1, 2, 3};
  const std::vector<int> hue = {0, 3, 1};
  Panel p;
  EXPECT_THROW(p.ax.violins(values, {.hue = hue, .levels = kLevels}), InvalidValueError);
  EXPECT_THROW(p.ax.violins(values, {.levels = std::vector<HueLevel>{{"x", std::nullopt}}}), InvalidValueError);
  EXPECT_THROW(p.ax.violins(values, {.saturation = 1.5}), InvalidValueError);
}

}  // namespace
}  // namespace vesiq::plot
