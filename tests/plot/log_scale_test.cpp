// Log axes: decade ticks, minor ticks and their labels, limits with
// non-positive data and limits.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plot/figure.hpp"
#include "plot/scale.hpp"

namespace vesiq::plot {
namespace {

// Label markup as plain text: the exponent after '^', thin spaces dropped
// ("10<span …>2</span>" -> "10^2", "3 × 10…" -> "3×10^1").
std::string plain(const std::string& markup) {
  std::string out;
  for (std::size_t i = 0; i < markup.size();) {
    if (markup.compare(i, 7, "</span>") == 0) {
      i += 7;
    } else if (markup.compare(i, 5, "<span") == 0) {
      out += '^';
      i = markup.find('>', i) + 1;
    } else if (markup.compare(i, 3, "\u2009") == 0) {
      i += 3;
    } else {
      out += markup[i++];
    }
  }
  return out;
}

std::vector<std::string> nonempty_plain(const std::vector<std::string>& labels) {
  std::vector<std::string> out;
  for (const std::string& l : labels)
    if (!l.empty()) out.push_back(plain(l));
  return out;
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * want[i]) << what << " #" << i;
}

TEST(LogScale, TicksAndLabelsForATableOfViews) {
  struct Case {
    double lo, hi;
    std::vector<double> major;
    std::vector<std::string> major_labels;
    std::vector<double> minor;  // empty: not checked
    std::vector<std::string> minor_labels;  // the non-empty ones, in order
  };
  const Case cases[] = {
      // One decade: the decade labelled, minors with mantissa 2, 3, 4 and 6.
      {30, 300, {100}, {"10^2"}, {30, 40, 50, 60, 70, 80, 90, 200, 300},
       {"3×10^1", "4×10^1", "6×10^1", "2×10^2", "3×10^2"}},
      // No decade in view: linear ticks every 10 instead of the minors, all labelled.
      {120, 180, {}, {}, {120, 130, 140, 150, 160, 170, 180},
       {"1.2×10^2", "1.3×10^2", "1.4×10^2", "1.5×10^2", "1.6×10^2", "1.7×10^2", "1.8×10^2"}},
      // Several decades: only the decades labelled (10^0 written as such).
      {1, 1000, {1, 10, 100, 1000}, {"10^0", "10^1", "10^2", "10^3"}, {}, {}},
      // Negative exponents with the typographic minus.
      {0.001, 0.1, {0.001, 0.01, 0.1}, {"10^\u22123", "10^\u22122", "10^\u22121"}, {}, {}},
      // A single minor tick (20) in view: linear nice ticks replace the minors,
      // the one on the decade dropped; 0.42 decades label mantissas rounding to 1, 2, 3, 4, 6.
      {9.5, 25, {10}, {"10^1"}, {12, 14, 16, 18, 20, 22, 24},
       {"1.2×10^1", "1.4×10^1", "1.6×10^1", "1.8×10^1", "2×10^1", "2.2×10^1", "2.4×10^1"}},
      // Nine decades in view with nine ticks' room: every other decade, no minors.
      {1e-3, 1e6, {1e-3, 1e-1, 1e1, 1e3, 1e5}, {"10^\u22123", "10^\u22121", "10^1", "10^3", "10^5"}, {}, {}},
  };
  const LogScale scale;
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.lo) + " … " + std::to_string(c.hi);
    const ScaleTicks t = scale.ticks(c.lo, c.hi, 300, 10, true);  // 300 pt along x: room for 9 ticks
    EXPECT_TRUE(t.markup);
    expect_values(t.major, c.major, what + " majors");
    std::vector<std::string> majors;
    for (const std::string& l : t.labels) majors.push_back(plain(l));
    EXPECT_EQ(majors, c.major_labels) << what;
    if (!c.minor.empty()) expect_values(t.minor, c.minor, what + " minors");
    EXPECT_EQ(nonempty_plain(t.minor_labels), c.minor_labels) << what;
    EXPECT_EQ(t.minor_labels.size(), t.minor.size()) << what;
  }
  // Stride 1 with many decades: minor ticks 2…9 in every decade.
  EXPECT_EQ(scale.ticks(1, 1000, 300, 10, true).minor.size(), 24u);
  // More than ten decades: no minor ticks.
  EXPECT_TRUE(scale.ticks(1e-6, 1e6, 60, 10, true).minor.empty());
}

TEST(LogScale, SuperscriptLabelsAreMarkupWithTheExponentSmallerAndRaised) {
  const std::string label = log_tick_label(1000, 3, 10);
  EXPECT_EQ(label, "10<span size=\"7168\" rise=\"3891\">3</span>");
  const TextExtent base = measure_text("10", 10);
  const TextExtent with_exponent = measure_text(label, 10, "DejaVu Sans", true);
  EXPECT_GT(with_exponent.width, base.width);
  EXPECT_LT(with_exponent.width, base.width + 6.36);  // one exponent digit at 7 pt is narrower than at 10
}

TEST(LogScale, SuperscriptLabelsTakeThePlainLabelHeight) {
  // Decade and mantissa labels, exponents of one and two digits and negative
  // ones: the box is as high as a plain label of digits; only the width grows.
  const TextExtent plain = measure_text("100", 10);
  for (double value : {1000.0, 1e-3, 1e12, 30.0, 150.0}) {
    const std::string label = log_tick_label(value, 0.3, 10);
    ASSERT_FALSE(label.empty()) << value;
    const TextExtent e = measure_text(label, 10, "DejaVu Sans", true);
    EXPECT_NEAR(e.height, plain.height, 1e-9) << label;
    EXPECT_NEAR(e.descent, plain.descent, 1e-9) << label;
  }
}

TEST(LogScale, LogAndLinearAxesOfOneFontLineUp) {
  // The same figure with a log and a linear metric axis, on x and on y: after
  // tight layout the plot area ends at the same distance from the bottom
  // edge and the tick label band under it is equally deep.
  auto laid_out = [](ScaleType type, bool on_x) {
    Figure fig({.width_in = 6, .height_in = 4, .dpi = 72});
    Axes& ax = fig.add_axes();
    const std::vector<double> metric = {1, 10, 100, 1000}, other = {1, 2, 3, 4};
    if (on_x) {
      ax.scatter(metric, other);
      ax.set_xscale(type);
    } else {
      ax.scatter(other, metric);
      ax.set_yscale(type);
    }
    ax.set_xlabel("Diameter (nm)");
    ax.set_ylabel("Count");
    fig.tight_layout(2.2);
    return fig.layouts()[0];
  };
  const AxesLayout log_x = laid_out(ScaleType::log, true), linear_x = laid_out(ScaleType::linear, true);
  ASSERT_FALSE(log_x.x.tick_labels.empty());
  EXPECT_NEAR(log_x.area.y1, linear_x.area.y1, 0.01);
  EXPECT_NEAR(log_x.area.y0, linear_x.area.y0, 0.01);
  EXPECT_NEAR(log_x.x.tick_labels[0].box.height(), linear_x.x.tick_labels[0].box.height(), 0.01);
  EXPECT_NEAR(log_x.x.tick_labels[0].box.y0, linear_x.x.tick_labels[0].box.y0, 0.01);
  EXPECT_NEAR(log_x.x.label.box.y0, linear_x.x.label.box.y0, 0.01);

  // On y the labels are as high as plain ones, centred on their ticks alike.
  const AxesLayout log_y = laid_out(ScaleType::log, false), linear_y = laid_out(ScaleType::linear, false);
  ASSERT_FALSE(log_y.y.tick_labels.empty());
  EXPECT_NEAR(log_y.area.y0, linear_y.area.y0, 0.01);
  EXPECT_NEAR(log_y.y.tick_labels[0].box.height(), linear_y.y.tick_labels[0].box.height(), 0.01);
}

TEST(LogScale, NonPositiveDataAndLimitsAreLeftOut) {
  Figure fig({.width_in = 6, .height_in = 4, .dpi = 72});
  Axes& ax = fig.add_axes();
  ax.set_xscale(ScaleType::log);
  const std::vector<double> x = {-5, 0, 10, 1000}, y = {1, 2, 3, 4};
  ax.scatter(x, y);
  // Margins of 5 % in log space around 10 … 1000; zero and below do not count.
  EXPECT_NEAR(ax.xlim().min, std::pow(10.0, 0.9), 1e-9);
  EXPECT_NEAR(ax.xlim().max, std::pow(10.0, 3.1), 1e-9);
  // A manual lower limit of zero (or below) is ignored: the automatic end stays.
  for (double low : {0.0, -1.0}) {
    ax.set_xlim(low, 500);
    EXPECT_NEAR(ax.xlim().min, std::pow(10.0, 0.9), 1e-9) << low;
    EXPECT_EQ(ax.xlim().max, 500) << low;
  }
  ax.set_xlim(2, 500);
  EXPECT_EQ(ax.xlim().min, 2);

  // Bars from zero on a log y axis reach below the view; they do not widen it.
  Figure bars({.width_in = 6, .height_in = 4, .dpi = 72});
  Axes& bx = bars.add_axes();
  bx.set_yscale(ScaleType::log);
  bx.bars(std::vector<double>{0, 1, 2}, std::vector<double>{5, 50, 0});
  EXPECT_NEAR(bx.ylim().min, std::pow(10.0, std::log10(5) - 0.05), 1e-9);
  const AxesLayout L = bars.layouts()[0];
  for (double t : L.y.ticks) EXPECT_TRUE(std::isfinite(t));
  EXPECT_FALSE(L.y.minor_ticks.empty());  // log axes draw their minor ticks
  EXPECT_NO_THROW(bars.render());
}

TEST(LogScale, OneValueSpansTheDecadesAroundIt) {
  Figure fig({.width_in = 6, .height_in = 4, .dpi = 72});
  Axes& ax = fig.add_axes();
  ax.set_yscale(ScaleType::log);
  ax.scatter(std::vector<double>{1, 2}, std::vector<double>{100, 100});
  // 10 … 1000, then 5 % of those two decades on either side.
  EXPECT_NEAR(ax.ylim().min, std::pow(10.0, 0.9), 1e-9);
  EXPECT_NEAR(ax.ylim().max, std::pow(10.0, 3.1), 1e-9);
}

}  // namespace
}  // namespace vesiq::plot
