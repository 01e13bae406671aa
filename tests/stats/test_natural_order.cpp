#include "stats/natural_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesiq::stats {
namespace {

TEST(NaturalOrder, PairwiseComparisons) {
  struct Case {
    std::string a, b;
    int expected;  // sign of natural_compare(a, b)
  };
  const std::vector<Case> cases = {
      {"S2", "S10", -1},           // 2 < 10 as numbers
      {"Sample 9", "Sample 10", -1},
      {"10", "-5", -1},            // empty first run before "-"
      {"a007", "a7", 0},           // equal numbers
      {"a7", "a007", 0},
      {"B", "a", -1},              // case-sensitive, character codes
      {"a1", "a1b", -1},           // fewer runs first
      {"a", "a1", -1},
      {"", "a", -1},
      {"", "1", -1},               // "" has one run, "1" two
      {"", "", 0},
      {"x1.10", "x1.9", 1},        // "." is an ordinary character: 10 > 9
      {"x-3", "x-20", -1},         // no signs: 3 < 20
      {"lane 2 FOV 10", "lane 2 FOV 9", 1},
      {"99999999999999999999999", "100000000000000000000000", -1},  // beyond 64 bits
      {"a00", "a0", 0},
      {"abc", "abd", -1},
      {"\xc3\xa9", "z", 1},        // UTF-8 bytes compare as code points (é > z)
  };
  for (const auto& c : cases) {
    const auto r = natural_compare(c.a, c.b);
    const int sign = r < 0 ? -1 : (r > 0 ? 1 : 0);
    EXPECT_EQ(sign, c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
    const auto back = natural_compare(c.b, c.a);
    EXPECT_EQ(back < 0 ? -1 : (back > 0 ? 1 : 0), -c.expected) << "antisymmetry";
  }
}

TEST(NaturalOrder, SortKeepsCharacterCodeOrderAmongEquals) {
  struct Case {
    std::vector<std::string> in, out;
  };
  const std::vector<Case> cases = {
      {{"S10", "S2", "S1"}, {"S1", "S2", "S10"}},
      {{"a7", "a007"}, {"a007", "a7"}},
      {{"-5", "10"}, {"10", "-5"}},
      {{"Sample 10", "sample 1", "Sample 2", "Sample 9"},
       {"Sample 2", "Sample 9", "Sample 10", "sample 1"}},
      {{"b07", "b7", "b007", "a10"}, {"a10", "b007", "b07", "b7"}},
  };
  for (auto c : cases) {
    sort_natural(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

}  // namespace
}  // namespace vesiq::stats
