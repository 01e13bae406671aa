#include "stats/number_format.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace vesiq::stats {
namespace {

struct Case {
  double value;
  std::string plain;       // format_number
  std::string with_point;  // format_with_point
};

TEST(NumberFormat, ShortestRoundTripTexts) {
  const std::vector<Case> cases = {
      {150.0, "150", "150.0"},
      {0.0, "0", "0.0"},
      {-0.0, "-0", "-0.0"},
      {100.0, "100", "100.0"},
      {12.2, "12.2", "12.2"},
      {0.1, "0.1", "0.1"},
      {0.30000000000000004, "0.30000000000000004", "0.30000000000000004"},
      {-123.456, "-123.456", "-123.456"},
      {0.0001, "1e-04", "0.0001"},  // the shorter notation wins
      {1e-05, "1e-05", "1e-05"},
      {1.5e-07, "1.5e-07", "1.5e-07"},
      {1e15, "1e+15", "1000000000000000.0"},
      {1234567890123456.0, "1234567890123456", "1234567890123456.0"},
      {1e16, "1e+16", "1e+16"},
      {1e22, "1e+22", "1e+22"},
      {5e-324, "5e-324", "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308", "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_number(c.value), c.plain) << c.with_point;
    EXPECT_EQ(format_with_point(c.value), c.with_point) << c.plain;
  }
}

TEST(NumberFormat, NonFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  for (auto format : {&format_number, &format_with_point}) {
    EXPECT_EQ(format(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(format(-std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(format(inf), "inf");
    EXPECT_EQ(format(-inf), "-inf");
  }
}

TEST(NumberFormat, TextsReadBackExactly) {
  for (double v : {0.1, 2.0 / 3.0, 1e-300, 6.02214076e23, 123456.78, -9.87654321e-5}) {
    for (const std::string& text : {format_number(v), format_with_point(v)}) {
      double back = 0.0;
      std::from_chars(text.data(), text.data() + text.size(), back);
      EXPECT_EQ(back, v) << text;
    }
  }
}

// One decimal place, exact halves to even, as the custom figures' file names
// carry their axis limits; the expected texts are what rounding the exact
// decimal value of each double gives.
TEST(NumberFormat, OnePlaceRoundsTheExactValueHalvesToEven) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},      {100.0, "100.0"},     {12.25, "12.2"},  {-12.25, "-12.2"},
      {0.25, "0.2"},     {0.35, "0.3"},        {0.45, "0.5"},    {1.05, "1.1"},  // 1.05 is a little above
      {0.15, "0.1"},     {2.675, "2.7"},       {9.95, "9.9"},    {99.95, "100.0"},
      {1.0 / 3, "0.3"},  {123456.789, "123456.8"}, {2.5e-7, "0.0"}, {-0.04, "-0.0"},
      {150.0, "150.0"},  {1e20, "100000000000000000000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_one_place(c.value), c.text) << c.value;
  // Huge values: every digit of the exact value in positional notation (309 of
  // them for the largest doubles), not a text cut short.
  EXPECT_EQ(format_one_place(1e70), "10000000000000000725314363815292351261583744096465219555182101554790400.0");
  const std::string huge = format_one_place(-1.7e308);
  EXPECT_EQ(huge.size(), 312u) << huge;
  EXPECT_TRUE(huge.starts_with("-16999999999999999388") && huge.ends_with(".0")) << huge;
  EXPECT_EQ(format_one_place(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(format_one_place(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(NumberFormat, Integers) {
  EXPECT_EQ(format_integer(0), "0");
  EXPECT_EQ(format_integer(42), "42");
  EXPECT_EQ(format_integer(-7), "-7");
  EXPECT_EQ(format_integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace vesiq::stats
