#include "data/color_mode.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace vesiq::data {
namespace {

// Only the exact text "Black" is the black mode; the drop-down is editable, so
// anything else the user may type gives light figures.
TEST(ColorMode, OnlyTheExactTextBlackIsDark) {
  const struct {
    std::string_view text;
    ColorMode mode;
  } cases[] = {
      {"Black", ColorMode::black}, {"White", ColorMode::white}, {"black", ColorMode::white},
      {"BLACK", ColorMode::white}, {" Black", ColorMode::white}, {"Black ", ColorMode::white},
      {"", ColorMode::white},      {"Grey", ColorMode::white},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_color_mode(c.text), c.mode) << "'" << c.text << "'";
  EXPECT_EQ(color_mode_text(ColorMode::black), "Black");
  EXPECT_EQ(color_mode_text(ColorMode::white), "White");
  EXPECT_EQ(parse_color_mode(color_mode_text(ColorMode::black)), ColorMode::black);
}

}  // namespace
}  // namespace vesiq::data
