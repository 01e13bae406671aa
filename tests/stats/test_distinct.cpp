/*
 * Checks distinct_sorted on numbers and texts. Duplicates are merged and the result is ascending.
 * NaN values are dropped. Texts are ordered by byte value, not by natural number order or letter
 * case.
 */
#include "stats/distinct.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vesiq::stats {
namespace {

TEST(Distinct, NumbersAscendingWithoutMissing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // -0.0 and 0.0 compare equal and merge into one entry, and both NaNs are dropped, which leaves 4
  // values.
  const std::vector<double> in{3, nan, 1, 3, -0.0, 0.0, 2, nan, 1};
  const auto out = distinct_sorted(in);
  ASSERT_EQ(out.size(), 4U);
  EXPECT_EQ(out, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_TRUE(distinct_sorted(std::vector<double>{nan}).empty());
}

TEST(Distinct, TextsByCharacterCode) {
  const std::vector<std::string> in{"Sample 2", "sample 1", "Sample 10", "Sample 2", ""};
  // Byte order puts the empty text first, "Sample 10" before "Sample 2" since '1' < '2', and
  // uppercase 'S' before 's'.
  EXPECT_EQ(distinct_sorted(in),
            (std::vector<std::string>{"", "Sample 10", "Sample 2", "sample 1"}));
  // Bytes above 0x7F (UTF-8) sort after ASCII, as their code points do.
  EXPECT_EQ(distinct_sorted(std::vector<std::string>{"\xc3\xa9", "z"}),
            (std::vector<std::string>{"z", "\xc3\xa9"}));
}

}  // namespace
}  // namespace vesiq::stats
