#include "stats/rounding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vesiq::stats {
namespace {

struct Case {
  double in;
  int places;
  double out;
};

// Expected values are what multiply-round-divide gives in binary floating
// point, the same as numpy.round (checked against numpy 1.24).
TEST(Rounding, HalfToEvenAfterBinaryScaling) {
  const std::vector<Case> cases = {
      {0.125, 2, 0.12},   // exact half, 12 is even
      {0.375, 2, 0.38},   // exact half, 38 is even
      {0.625, 2, 0.62},
      {0.875, 2, 0.88},
      {-0.125, 2, -0.12},
      {-0.375, 2, -0.38},
      {10.125, 2, 10.12},
      {0.045, 2, 0.04},   // 4.5 -> 4
      {0.055, 2, 0.06},   // 5.5 -> 6
      {2.675, 2, 2.68},   // 2.675 * 100 rounds to exactly 267.5
      {1.005, 2, 1.0},    // 1.005 * 100 is 100.49999999999999
      {0.285, 2, 0.28},   // 28.499999999999996
      {2.345, 2, 2.35},   // 234.50000000000003
      {1.4142135623730951, 2, 1.41},
      {123456.785, 2, 123456.78},
      {0.5, 2, 0.5},
      {12.25, 1, 12.2},   // one place, for limits in file names
      {12.35, 1, 12.4},   // 123.5 -> 124
      {2.5, 0, 2.0},
      {3.5, 0, 4.0},
      {-2.5, 0, -2.0},
      {1250.0, -2, 1200.0},
      {1350.0, -2, 1400.0},
      {1e300, 2, 1e300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_half_even(c.in, c.places), c.out) << c.in << " to " << c.places;
  }
}

TEST(Rounding, Round2IsTwoPlaces) {
  EXPECT_EQ(round2(0.125), 0.12);
  EXPECT_EQ(round2(0.375), 0.38);
}

TEST(Rounding, SpecialValues) {
  EXPECT_TRUE(std::isnan(round2(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(round2(std::numeric_limits<double>::infinity()),
            std::numeric_limits<double>::infinity());
  const double small_negative = round2(-0.001);
  EXPECT_EQ(small_negative, 0.0);
  EXPECT_TRUE(std::signbit(small_negative));  // -0.0, as numpy gives
}

TEST(Rounding, PlacesOutOfRangeAreRefused) {
  EXPECT_THROW(round_half_even(1.0, 23), std::invalid_argument);
  EXPECT_THROW(round_half_even(1.0, -23), std::invalid_argument);
}

}  // namespace
}  // namespace vesiq::stats
