/*
 * Checks the histogram bin-edge builders, the bin lookup and the KDE curve grid built on
 * GaussianKde1d. Edges by width follow an arange rule that may add a bin from rounding. Log edges
 * are even in log10 between the ends. Automatic edges take the narrower width of Sturges and
 * Freedman-Diaconis, at most max_auto_bins bins, and always span exactly the data range with
 * finite, increasing edges.
 */
#include "stats/histogram.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "stats/kde_curve.hpp"
#include "stats/gaussian_kde.hpp"

namespace vesiq::stats {
namespace {

TEST(BinEdgesByWidth, ArangeRuleIncludingTheRoundingExtraBin) {
  // One case: value range, bin width, expected bin count and expected last edge.
  struct Case {
    double min, max, width;
    std::size_t bins;
    double last;
  };
  // With width 3 on 0 to 10, 10 / 3 = 3.33 rounds up to 4 bins, so the last edge is 12, past the
  // maximum.
  const Case cases[] = {
      {1.1, 2.2, 0.1, 12, 1.1 + 12 * 0.1},  // rounding: arange to 2.3 gives 13 edges, an empty top bin
      {0, 10, 2.5, 4, 10},                    // the last edge exactly at the maximum
      {0, 10, 3, 4, 12},                      // the first edge at or above the maximum
      {5, 5, 1, 1, 6},                        // one value: one bin of the given width
      {-3, -1, 0.5, 4, -1},
  };
  // Each case checks that edge_count_by_width agrees without building the edges, that the first
  // edge is the minimum, that the last edge covers the maximum, and that every step equals the
  // width within 1e-12.
  for (const Case& c : cases) {
    const std::vector<double> edges = bin_edges_by_width(c.min, c.max, c.width);
    ASSERT_EQ(edges.size(), c.bins + 1) << c.min << " … " << c.max << " by " << c.width;
    EXPECT_EQ(edge_count_by_width(c.min, c.max, c.width), edges.size());
    EXPECT_DOUBLE_EQ(edges.front(), c.min);
    EXPECT_NEAR(edges.back(), c.last, 1e-12);
    EXPECT_GE(edges.back(), c.max);
    for (std::size_t i = 1; i < edges.size(); ++i) EXPECT_NEAR(edges[i] - edges[i - 1], c.width, 1e-12);
  }
}

TEST(BinEdgesByWidth, RejectsWidthsAndRangesItCannotBin) {
  // A zero, negative or NaN width and an infinite range are all refused.
  EXPECT_THROW(bin_edges_by_width(0, 1, 0), std::invalid_argument);
  EXPECT_THROW(bin_edges_by_width(0, 1, -0.5), std::invalid_argument);
  EXPECT_THROW(bin_edges_by_width(0, std::numeric_limits<double>::infinity(), 1), std::invalid_argument);
  EXPECT_THROW(edge_count_by_width(0, 1, std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
}

TEST(LogBinEdges, EvenInLog10BetweenTheEnds) {
  // 30 bins over three decades gives 10 per decade, so edges[10] is 10 and edges[20] is 100.
  const std::vector<double> edges = log_bin_edges(1, 1000, 30);
  ASSERT_EQ(edges.size(), 31u);
  EXPECT_DOUBLE_EQ(edges.front(), 1);
  EXPECT_DOUBLE_EQ(edges.back(), 1000);
  EXPECT_NEAR(edges[10], 10, 1e-12);
  EXPECT_NEAR(edges[20], 100, 1e-10);
  // One value: a decade around it.
  const std::vector<double> one = log_bin_edges(50, 50, 2);
  EXPECT_NEAR(one.front(), 50 / std::sqrt(10.0), 1e-9);
  EXPECT_NEAR(one.back(), 50 * std::sqrt(10.0), 1e-9);
  // Zero has no logarithm, so a range that starts at 0 is refused.
  EXPECT_THROW(log_bin_edges(0, 10, 30), std::invalid_argument);
}

TEST(AutoBinEdges, SmallerOfSturgesAndFreedmanDiaconis) {
  // Reference edges from numpy's histogram_bin_edges(..., "auto").
  std::vector<double> one_to_ten;
  for (int i = 1; i <= 10; ++i) one_to_ten.push_back(i);
  // Sturges for 10 values: log2(10) + 1 = 4.32 rounds up to 5 bins, and the range 9 gives a width
  // of 1.8, as the expected edges show.
  const std::vector<double> sturges = auto_bin_edges(one_to_ten);
  const std::vector<double> expected{1, 2.8, 4.6, 6.4, 8.2, 10};
  ASSERT_EQ(sturges.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(sturges[i], expected[i], 1e-12);
  // A long tail: Freedman-Diaconis is narrower, 42 bins of 50 / 42.
  const std::vector<double> tail{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 5, 50, std::numeric_limits<double>::quiet_NaN()};
  // The NaN is left out before binning.
  const std::vector<double> fd = auto_bin_edges(tail);
  ASSERT_EQ(fd.size(), 43u);
  EXPECT_NEAR(fd[1], 50.0 / 42, 1e-12);
  EXPECT_EQ(fd.back(), 50);
  // Equal values give one bin reaching half a unit past each side.
  EXPECT_EQ(auto_bin_edges(std::vector<double>{3, 3, 3}), (std::vector<double>{2.5, 3.5}));
  EXPECT_TRUE(auto_bin_edges(std::vector<double>{}).empty());
}

TEST(AutoBinEdges, OutliersAndHugeRangesGiveFewFiniteBins) {
  constexpr double big = 1.7e308;  // twice it overflows
  std::vector<double> hundreds;
  for (int i = 0; i < 1000; ++i) hundreds.push_back(i);
  std::vector<double> outlier = hundreds;
  outlier.push_back(1e12);  // Freedman-Diaconis alone would ask for 20 thousand million bins
  std::vector<double> narrow;
  for (double v : hundreds) narrow.push_back(v / 1000);
  narrow.push_back(big);  // range / width overflows to infinity
  // Each row gives its input and the expected bin count. Rows with far outliers are held at
  // max_auto_bins.
  const struct {
    const char* what;
    std::vector<double> values;
    std::size_t bins;
  } cases[] = {
      {"ordinary (Sturges)", hundreds, 11},
      {"one far outlier", outlier, max_auto_bins},
      {"an outlier near the largest double", narrow, max_auto_bins},
      {"a range beyond the largest double", {-big, 0, big}, 3},
      {"huge values of one sign", {big, big / 2, 0}, 3},
      {"the largest doubles of both signs", {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}, 2},
  };
  // auto_bin_count is given sorted data, while auto_bin_edges takes the values as given. The edges
  // must then hit the exact minimum and maximum and stay finite and strictly increasing.
  for (const auto& c : cases) {
    std::vector<double> sorted = c.values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(auto_bin_count(sorted), c.bins) << c.what;
    const std::vector<double> edges = auto_bin_edges(c.values);
    ASSERT_EQ(edges.size(), c.bins + 1) << c.what;
    EXPECT_EQ(edges.front(), sorted.front()) << c.what;
    EXPECT_EQ(edges.back(), sorted.back()) << c.what;
    for (std::size_t i = 1; i < edges.size(); ++i) {
      ASSERT_TRUE(std::isfinite(edges[i])) << c.what << " edge " << i;
      ASSERT_LT(edges[i - 1], edges[i]) << c.what << " edge " << i;
    }
  }
}

// Bins are half-open, so a value on an inner edge goes to the upper bin. Values outside the range
// and NaN give -1.
TEST(BinIndex, HalfOpenBinsWithTheLastClosed) {
  const std::vector<double> edges{0, 1, 2, 3};
  EXPECT_EQ(bin_index(edges, 0), 0);
  EXPECT_EQ(bin_index(edges, 0.999), 0);
  EXPECT_EQ(bin_index(edges, 1), 1);
  EXPECT_EQ(bin_index(edges, 3), 2);  // the top edge belongs to the last bin
  EXPECT_EQ(bin_index(edges, 3.0001), -1);
  EXPECT_EQ(bin_index(edges, -0.1), -1);
  EXPECT_EQ(bin_index(edges, std::numeric_limits<double>::quiet_NaN()), -1);
}

// With cut 2 and 100 points, the grid runs from 1 - 2h to 11 + 2h, where h is GaussianKde1d's
// bandwidth for the same data. The density at each grid point is that estimator's value.
TEST(KdeCurve, GridRunsCutBandwidthsBeyondTheData) {
  const std::vector<double> values{1, 2, 4, 7, 11};
  const auto curve = kde_curve(values, 2, 100);
  ASSERT_TRUE(curve);
  const GaussianKde1d kde(values);
  EXPECT_DOUBLE_EQ(curve->bandwidth, kde.bandwidth());
  ASSERT_EQ(curve->x.size(), 100u);
  EXPECT_NEAR(curve->x.front(), 1 - 2 * kde.bandwidth(), 1e-12);
  EXPECT_NEAR(curve->x.back(), 11 + 2 * kde.bandwidth(), 1e-12);
  EXPECT_NEAR(curve->density[37], kde(curve->x[37]), 1e-15);
  // cut 0: exactly the data range.
  const auto tight = kde_curve(values, 0, 200);
  ASSERT_TRUE(tight);
  EXPECT_DOUBLE_EQ(tight->x.front(), 1);
  EXPECT_DOUBLE_EQ(tight->x.back(), 11);
}

TEST(KdeCurve, NoCurveForDegenerateData) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // No curve for no values, one value (also after dropping a NaN), all equal values, values equal
  // to within 1e-7 at 1e6, or only missing values.
  const std::vector<std::vector<double>> cases = {
      {}, {3}, {3, nan}, {2, 2, 2}, {1e6, 1e6 + 1e-7, 1e6}, {nan, nan}};
  for (const auto& values : cases) EXPECT_FALSE(kde_curve(values, 2, 100)) << values.size() << " values";
  // Missing values are left out, the rest still gives a curve.
  EXPECT_TRUE(kde_curve(std::vector<double>{1, nan, 2, 5}, 0, 10));
}

}  // namespace
}  // namespace vesiq::stats
