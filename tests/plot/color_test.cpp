/*
 * Tests parse_color, the Color constructor from text, and to_hex. Each accepted text is compared
 * channel by channel against its expected Color within 1e-12. Rejected texts must throw
 * std::invalid_argument with the text quoted in the message.
 */
#include "plot/color.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vesiq::plot {
namespace {

TEST(Color, ParsesTheColourTextsFiguresUse) {
  struct Case {
    const char* text;
    Color expected;
  };
  const Case cases[] = {
      {"#f6a971", {0xf6 / 255.0, 0xa9 / 255.0, 0x71 / 255.0}},
      {"#DE757A", {0xde / 255.0, 0x75 / 255.0, 0x7a / 255.0}},
      {"#ff000080", {1, 0, 0, 0x80 / 255.0}},
      {"#0f0", {0, 1, 0}},
      {"black", {0, 0, 0}},
      {"White", {1, 1, 1}},
      {"grey", {0x80 / 255.0, 0x80 / 255.0, 0x80 / 255.0}},
      {"lightgray", {0xd3 / 255.0, 0xd3 / 255.0, 0xd3 / 255.0}},
      {"k", {0, 0, 0}},
      {"g", {0, 0.5, 0}},
      {"tab:orange", {1, 0x7f / 255.0, 0x0e / 255.0}},
      {"C0", {0x1f / 255.0, 0x77 / 255.0, 0xb4 / 255.0}},
      {"0.8", {0.8, 0.8, 0.8}},
      {"none", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Color got = parse_color(c.text);
    EXPECT_NEAR(got.r, c.expected.r, 1e-12) << c.text;
    EXPECT_NEAR(got.g, c.expected.g, 1e-12) << c.text;
    EXPECT_NEAR(got.b, c.expected.b, 1e-12) << c.text;
    EXPECT_NEAR(got.a, c.expected.a, 1e-12) << c.text;
  }
}

TEST(Color, UnknownTextThrowsNamingIt) {
  // The rejected texts are five hex digits, non-hex digits, the empty text, a grey level above 1,
  // an unknown tab name and an unknown C number.
  for (const char* bad : {"blurple", "#12345", "#ggggggg", "", "1.5", "tab:mauve", "C12"}) {
    try {
      parse_color(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const std::invalid_argument& e) {
      // The message must quote the rejected text in single quotes.
      EXPECT_NE(std::string(e.what()).find(std::string("'") + bad + "'"), std::string::npos) << e.what();
    }
  }
  // The implicit conversion used in option structs throws the same way.
  EXPECT_THROW(Color("mauvish"), std::invalid_argument);
}

TEST(Color, HexRoundTrip) {
  // The output is six lowercase hex digits.
  EXPECT_EQ(to_hex(parse_color("#2c8aaf")), "#2c8aaf");
  EXPECT_EQ(to_hex(Color{1, 1, 1}), "#ffffff");
}

}  // namespace
}  // namespace vesiq::plot
