/*
 * Checks tick placement and labelling. nice_ticks proposes positions for a range and bin count,
 * and format_ticks turns them into labels plus an optional offset or scale text. tick_bins picks
 * the bin count from the axis length, nonsingular widens empty or non-finite ranges, and
 * format_number prints single numbers. The table test keeps only the ticks inside the range, since
 * nice_ticks may return positions beyond it.
 */
#include "plot/ticker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace vesiq::plot {
namespace {

// One table row: the range lo..hi, the bins asked for, the visible ticks and their labels, and the
// offset text, with "" meaning none.
struct TickCase {
  double lo, hi;
  int bins;
  std::vector<double> ticks;
  std::vector<std::string> labels;
  std::string offset;
};

// Reference values of the familiar default locator and formatter.
const TickCase kCases[] = {
    {0, 206, 9, {0, 25, 50, 75, 100, 125, 150, 175, 200}, {"0", "25", "50", "75", "100", "125", "150", "175", "200"}, ""},
    {0, 1.05, 9, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, ""},
    {0, 31.1, 6, {0, 10, 20, 30}, {"0", "10", "20", "30"}, ""},
    {-1.5, 1.5, 9, {-1.5, -1, -0.5, 0, 0.5, 1, 1.5},
     {"\u22121.5", "\u22121.0", "\u22120.5", "0.0", "0.5", "1.0", "1.5"}, ""},
    {0, 2.5e6, 9, {0, 5e5, 1e6, 1.5e6, 2e6, 2.5e6}, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5"}, "1e6"},
    {100000, 100020, 9, {100000, 100002.5, 100005, 100007.5, 100010, 100012.5, 100015, 100017.5, 100020},
     {"0.0", "2.5", "5.0", "7.5", "10.0", "12.5", "15.0", "17.5", "20.0"}, "+1e5"},
    {1e-5, 5e-5, 9, {1e-5, 1.5e-5, 2e-5, 2.5e-5, 3e-5, 3.5e-5, 4e-5, 4.5e-5, 5e-5},
     {"1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0"}, "1e\u22125"},
    {-0.055, 0.055, 9, {-0.04, -0.02, 0, 0.02, 0.04}, {"\u22120.04", "\u22120.02", "0.00", "0.02", "0.04"}, ""},
    {3.7, 3.9, 4, {3.7, 3.75, 3.8, 3.85, 3.9}, {"3.70", "3.75", "3.80", "3.85", "3.90"}, ""},
    {-250, -10, 9, {-250, -200, -150, -100, -50}, {"\u2212250", "\u2212200", "\u2212150", "\u2212100", "\u221250"}, ""},
    {0.5, 0.75, 3, {0.5, 0.6, 0.7}, {"0.5", "0.6", "0.7"}, ""},
    {1, 1e5, 9, {2e4, 4e4, 6e4, 8e4, 1e5}, {"20000", "40000", "60000", "80000", "100000"}, ""},
    {-4.5, 94.5, 1, {0, 50}, {"0", "50"}, ""},
};

// In the table, 0..2.5e6 is labelled in units of 1e6 with offset text "1e6", and 100000..100020 as
// differences from 1e5 with "+1e5"; negative labels use the U+2212 minus sign.
TEST(Ticker, PositionsAndLabelsForATableOfRanges) {
  for (const TickCase& c : kCases) {
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi) + ", " + std::to_string(c.bins) + " bins");
    const std::vector<double> raw = nice_ticks(c.lo, c.hi, c.bins);
    const TickLabels labels = format_ticks(raw, c.lo, c.hi);
    std::vector<double> shown;
    std::vector<std::string> shown_labels;
    // The tolerance scales with the span, so rounding in positions such as 100002.5 cannot drop an
    // end tick.
    const double tol = 1e-10 * (c.hi - c.lo);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Labels are indexed by the raw position, so format_ticks gives one label for every raw
      // tick, including those outside the range.
      if (raw[i] >= c.lo - tol && raw[i] <= c.hi + tol) {
        shown.push_back(raw[i]);
        shown_labels.push_back(labels.labels[i]);
      }
    }
    ASSERT_EQ(shown.size(), c.ticks.size());
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], c.ticks[i], 1e-9 * (c.hi - c.lo));
    EXPECT_EQ(shown_labels, c.labels);
    EXPECT_EQ(labels.offset_text, c.offset);
  }
}

TEST(Ticker, BinsFollowTheAxisLength) {
  // One interval per 30 pt along x, per 20 pt along y, clamped to 1..9.
  EXPECT_EQ(tick_bins(540, 10, true), 9);
  EXPECT_EQ(tick_bins(150, 10, true), 5);
  EXPECT_EQ(tick_bins(120, 10, false), 6);
  EXPECT_EQ(tick_bins(80, 10, false), 4);
  EXPECT_EQ(tick_bins(5, 10, false), 1);
  EXPECT_EQ(tick_bins(2000, 10, false), 9);
}

TEST(Ticker, DegenerateAndNonFiniteRangesStillGiveTicks) {
  // A zero-width range at 5 widens by 5 % of 5, which is 0.25, on each side.
  auto [lo, hi] = nonsingular(5, 5, 0.05);
  EXPECT_DOUBLE_EQ(lo, 4.75);
  EXPECT_DOUBLE_EQ(hi, 5.25);
  // At zero there is no magnitude to take a share of, so the margin 0.05 is used as it is.
  std::tie(lo, hi) = nonsingular(0, 0, 0.05);
  EXPECT_DOUBLE_EQ(lo, -0.05);
  EXPECT_DOUBLE_EQ(hi, 0.05);
  // A NaN end gives lo -0.05, the same as the zero case.
  std::tie(lo, hi) = nonsingular(std::nan(""), 1, 0.05);
  EXPECT_DOUBLE_EQ(lo, -0.05);
  // Even a zero-width range gives at least two ticks, and a huge range stays at a dozen or fewer.
  EXPECT_GE(nice_ticks(7, 7, 9).size(), 2u);
  EXPECT_LE(nice_ticks(0, 1e300, 9).size(), 12u);
}

TEST(Ticker, NumbersAreFormattedWithoutLocale) {
  // The decimal point is always '.', whole numbers carry no ".0", and negatives use the ASCII
  // hyphen rather than the minus sign seen in tick labels.
  EXPECT_EQ(format_number(0.5), "0.5");
  EXPECT_EQ(format_number(12), "12");
  EXPECT_EQ(format_number(-2.25), "-2.25");
}

}  // namespace
}  // namespace vesiq::plot
