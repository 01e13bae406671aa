/*
 * Checks the descriptive statistics of a list of doubles: mean, median, population and sample
 * standard deviation, sum and count. A table of cases runs all four main statistics through
 * expect_same, which treats NaN as no value. Further tests pin down exact zero spread, accuracy
 * with mixed magnitudes and large offsets, the missing-value policy of median, overflow, infinity
 * and the ddof rule.
 */
#include "stats/descriptive.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vesiq::stats {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One row of the table: the input values and the four expected results, with a name that
// SCOPED_TRACE prints on failure.
struct Case {
  std::string name;
  std::vector<double> values;
  double mean, median, std_pop, std_sample;  // NaN = no value
};

// NaN never compares equal, so an expected NaN is checked with isnan. Otherwise the tolerance is
// 1e-12 relative, floored at 1.0, so results near zero get an absolute 1e-12. For example, an
// expected 4.25 allows 4.25e-12.
void expect_same(double actual, double expected, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " = " << actual << ", expected no value";
  } else {
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::abs(expected))) << what;
  }
}

TEST(Descriptive, TableOfSelections) {
  // Worked row: {10, 1, 4, 2} sorts to 1 2 4 10, so the median is (2 + 4) / 2 = 3 and the mean is
  // 17 / 4 = 4.25. The squared deviations sum to 48.75, which gives 12.1875 over n and 16.25 over
  // n - 1. A single value has a sample divisor of 0, hence NaN.
  const std::vector<Case> cases = {
      {"empty", {}, nan, nan, nan, nan},
      {"only missing", {nan, nan}, nan, nan, nan, nan},
      {"single value", {7.5}, 7.5, 7.5, 0.0, nan},
      {"single value among missing", {nan, 7.5, nan}, 7.5, 7.5, 0.0, nan},
      {"two fields of 3 and 5 clusters", {3, 5}, 4.0, 4.0, 1.0, std::sqrt(2.0)},
      {"odd count, unsorted", {9, 1, 4}, 14.0 / 3, 4.0, std::sqrt(98.0 / 9), std::sqrt(49.0 / 3)},
      {"even count: mean of middle pair", {10, 1, 4, 2}, 4.25, 3.0, std::sqrt(12.1875),
       std::sqrt(16.25)},
      {"missing left out", {1, nan, 3}, 2.0, 2.0, 1.0, std::sqrt(2.0)},
      {"negative values", {-2, -4, -9}, -5.0, -4.0, std::sqrt(26.0 / 3), std::sqrt(13.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same(mean(c.values), c.mean, "mean");
    expect_same(median(c.values), c.median, "median");
    expect_same(std_population(c.values), c.std_pop, "population std");
    expect_same(std_sample(c.values), c.std_sample, "sample std");
  }
}

TEST(Descriptive, EqualValuesHaveExactlyZeroSpread) {
  // 0.1 is inexact in binary; a naive two-pass formula leaves ~1e-17 here.
  const std::vector<double> tenths(7, 0.1);
  // EXPECT_EQ, not NEAR: equal inputs must give exactly zero.
  EXPECT_EQ(std_population(tenths), 0.0);
  EXPECT_EQ(std_sample(tenths), 0.0);
  // 1e15 + 0.3 is not exact in double, but the five copies are still equal, so the spread must
  // still be exactly zero.
  const std::vector<double> large(5, 1e15 + 0.3);
  EXPECT_EQ(std_population(large), 0.0);
}

TEST(Descriptive, MeanIsAccurateForMixedMagnitudes) {
  // A plain running sum loses the small terms entirely.
  std::vector<double> values{1e16};
  // 1e16 + 1 rounds back to 1e16 in double, so the thousand ones vanish unless the sum keeps them;
  // the test demands they are recovered.
  values.insert(values.end(), 1000, 1.0);
  values.push_back(-1e16);
  EXPECT_DOUBLE_EQ(sum(values), 1000.0);
  EXPECT_DOUBLE_EQ(mean(values), 1000.0 / 1002.0);
}

TEST(Descriptive, StdIsStableForLargeOffsets) {
  // Population variance of {o+4, o+7, o+13, o+16} is 22.5 for any offset o.
  for (double offset : {0.0, 1e6, 1e9}) {
    // The mean is offset + 10 and the deviations are -6, -3, 3, 6; 36 + 9 + 9 + 36 = 90, and 90 /
    // 4 = 22.5.
    const std::vector<double> v{offset + 4, offset + 7, offset + 13, offset + 16};
    EXPECT_NEAR(std_population(v), std::sqrt(22.5), 1e-9) << "offset " << offset;
  }
}

TEST(Descriptive, MedianMissingPolicy) {
  const std::vector<double> v{5, nan, 1, 3};
  // skip drops the NaN and takes the median of 1, 3, 5, which is 3. propagate returns NaN once any
  // value is missing.
  EXPECT_EQ(median(v, Missing::skip), 3.0);
  EXPECT_TRUE(std::isnan(median(v, Missing::propagate)));
  EXPECT_EQ(median(std::vector<double>{5, 1, 3}, Missing::propagate), 3.0);
}

TEST(Descriptive, MedianOfHugeEvenPairDoesNotOverflow) {
  const double big = std::numeric_limits<double>::max();
  // A plain (a + b) / 2 would overflow to infinity here; the expected median is big itself.
  EXPECT_EQ(median(std::vector<double>{big, big}), big);
}

TEST(Descriptive, SumAndCount) {
  EXPECT_EQ(sum(std::vector<double>{}), 0.0);
  EXPECT_EQ(sum(std::vector<double>{nan, 2.5, nan, 0.5}), 3.0);
  EXPECT_EQ(count(std::vector<double>{nan, 2.5, nan, 0.5}), 2U);
}

TEST(Descriptive, InfinityPropagates) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(mean(std::vector<double>{1, inf}), inf);
  // The mean stays infinite, but the spread of data holding an infinity is expected as NaN.
  EXPECT_TRUE(std::isnan(std_population(std::vector<double>{1, inf})));
}

TEST(Descriptive, NegativeDdofIsRefused) {
  // A negative ddof throws. A ddof of 2 on two values leaves a divisor of 0 and gives NaN instead.
  EXPECT_THROW(std_dev(std::vector<double>{1, 2}, -1), std::invalid_argument);
  EXPECT_TRUE(std::isnan(std_dev(std::vector<double>{1, 2}, 2)));
}

}  // namespace
}  // namespace vesiq::stats
