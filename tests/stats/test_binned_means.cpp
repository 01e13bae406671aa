#include "stats/binned_means.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace vesiq::stats {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(BinnedMeans, EqualWidthBinsLastOneClosed) {
  // x from 0 to 10 in 5 bins of width 2: [0,2) [2,4) [4,6) [6,8) [8,10].
  const std::vector<double> x{0, 1, 2, 3.999, 4, 8, 10, 10};
  const std::vector<double> y{1, 3, 5, 7, 9, 2, 4, 6};
  const BinnedMeans b = binned_means(x, y, 5);
  EXPECT_EQ(b.edges, (std::vector<double>{0, 2, 4, 6, 8, 10}));
  ASSERT_EQ(b.points.size(), 5u);
  ASSERT_TRUE(b.points[0]);
  EXPECT_EQ(b.points[0]->x, 1);
  EXPECT_EQ(b.points[0]->mean, 2);
  EXPECT_DOUBLE_EQ(b.points[0]->sem, 1 / std::sqrt(2.0));  // population sd 1, n 2
  ASSERT_TRUE(b.points[1]);  // 2 and 3.999; 4 belongs to the next bin
  EXPECT_EQ(b.points[1]->n, 2u);
  EXPECT_EQ(b.points[1]->mean, 6);
  EXPECT_FALSE(b.points[2]);  // one value (x = 4): no point, the line breaks here
  EXPECT_FALSE(b.points[3]);  // empty
  ASSERT_TRUE(b.points[4]);   // 8, 10, 10: the top edge is in the last bin
  EXPECT_EQ(b.points[4]->n, 3u);
  EXPECT_EQ(b.points[4]->mean, 4);
  EXPECT_DOUBLE_EQ(b.points[4]->sem, std::sqrt(8.0 / 3) / std::sqrt(3.0));
}

TEST(BinnedMeans, EqualXSpansOneAroundTheValue) {
  const BinnedMeans b = binned_means(std::vector<double>{3, 3, 3}, std::vector<double>{0.5, 0.5, 0.5}, 2);
  EXPECT_EQ(b.edges, (std::vector<double>{2.5, 3, 3.5}));
  EXPECT_FALSE(b.points[0]);
  ASSERT_TRUE(b.points[1]);
  EXPECT_EQ(b.points[1]->x, 3.25);
  EXPECT_EQ(b.points[1]->sem, 0);  // equal y: an error bar of zero length
}

TEST(BinnedMeans, EqualYNeverGivesANaNErrorBar) {
  // sum(y^2)/n - mean^2 can come out a hair below zero in floating point.
  for (double v : {0.1, 0.7, 1e-3, 123.456}) {
    const BinnedMeans b = binned_means(std::vector<double>{1, 1.5, 2}, std::vector<double>{v, v, v}, 1);
    ASSERT_TRUE(b.points[0]);
    EXPECT_FALSE(std::isnan(b.points[0]->sem)) << v;
    EXPECT_NEAR(b.points[0]->sem, 0, 1e-6 * v) << v;
  }
}

TEST(BinnedMeans, EmptyAndMissingValues) {
  const BinnedMeans empty = binned_means(std::vector<double>{}, std::vector<double>{}, 10);
  EXPECT_TRUE(empty.edges.empty());
  EXPECT_TRUE(empty.points.empty());
  // Pairs with a missing x or y are left out, also from the range.
  const BinnedMeans b = binned_means(std::vector<double>{nan, 0, 1, 2, 50}, std::vector<double>{1, 1, 3, 5, nan}, 1);
  EXPECT_EQ(b.edges, (std::vector<double>{0, 2}));
  ASSERT_TRUE(b.points[0]);
  EXPECT_EQ(b.points[0]->n, 3u);
  EXPECT_EQ(b.points[0]->mean, 3);
}

TEST(BinnedMeans, RefusesFewerThanOneBin) {
  const std::vector<double> v{1, 2};
  EXPECT_THROW(binned_means(v, v, 0), std::invalid_argument);
  EXPECT_THROW(binned_means(v, v, -3), std::invalid_argument);
  EXPECT_THROW(binned_means(v, std::vector<double>{1}, 2), std::invalid_argument);
}

}  // namespace
}  // namespace vesiq::stats
