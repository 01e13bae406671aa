/*
 * Tests the viridis table, its lookup and value mapping, the legend levels built for colour-mapped
 * data, and desaturate with palette_grey. Lookups are checked against entry(k) of the same table,
 * so only MatchesTheReferenceEntries ties the table to fixed hex strings.
 */
#include "plot/colormap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plot/color_adjust.hpp"
#include "plot/invalid_value.hpp"

namespace vesiq::plot {
namespace {

TEST(Viridis, MatchesTheReferenceEntries) {
  const std::vector<std::string> every_8th = {
      "#440154", "#470d60", "#48186a", "#482374", "#472d7b", "#453781", "#424086", "#3e4989", "#3b528b",
      "#375b8d", "#33638d", "#2f6b8e", "#2c728e", "#297a8e", "#26828e", "#23898e", "#21918c", "#1f988b",
      "#1fa088", "#22a785", "#28ae80", "#32b67a", "#3fbc73", "#4ec36b", "#5ec962", "#70cf57", "#84d44b",
      "#98d83e", "#addc30", "#c2df23", "#d8e219", "#ece51b"};
  const Colormap& cmap = viridis();
  ASSERT_EQ(cmap.size(), 256u);
  // The table is checked at every 8th index against the listed hex texts, and the last entry
  // separately.
  for (std::size_t k = 0; k < every_8th.size(); ++k) EXPECT_EQ(to_hex(cmap.entry(8 * k)), every_8th[k]) << 8 * k;
  EXPECT_EQ(to_hex(cmap.entry(255)), "#fde725");
}

TEST(Viridis, LooksUpWithoutInterpolating) {
  const Colormap& cmap = viridis();
  struct Case {
    double t;
    std::size_t entry;
  };
  // at(t) picks entry floor(256 t), clamped to 0..255. For example 0.999/256 gives 0, 255.5/256
  // gives 255, t = 1 gives 256 clamped to 255, and -0.2 and 7 clamp to 0 and 255.
  const Case cases[] = {{0, 0}, {1.0 / 256, 1}, {0.999 / 256, 0}, {0.5, 128}, {255.5 / 256, 255}, {1, 255},
                        {-0.2, 0}, {7, 255}};
  for (const Case& c : cases) EXPECT_EQ(cmap.at(c.t), cmap.entry(c.entry)) << c.t;
  // A NaN input maps to a transparent colour and not to an entry.
  EXPECT_TRUE(cmap.at(std::numeric_limits<double>::quiet_NaN()).transparent());
}

TEST(Viridis, MapsValuesFromTheirMinimumToTheirMaximum) {
  const Colormap& cmap = viridis();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // map scales by the finite minimum 10 and maximum 30. So 20 gives t = 0.5 and entry 128, 15
  // gives t = 0.25 and entry 64, and 30 gives entry 255, while NaN stays out of the range.
  const std::vector<Color> c = cmap.map(std::vector<double>{10, 20, nan, 30, 15});
  EXPECT_EQ(c[0], cmap.entry(0));
  EXPECT_EQ(c[1], cmap.entry(128));
  EXPECT_TRUE(c[2].transparent());
  EXPECT_EQ(c[3], cmap.entry(255));
  EXPECT_EQ(c[4], cmap.entry(64));
  // All equal: the first entry, no division by zero.
  for (const Color& e : cmap.map(std::vector<double>{4, 4})) EXPECT_EQ(e, cmap.entry(0));
}

TEST(ColormapLegend, BriefLevelsAreRoundValuesInsideTheDataRange) {
  // Over 0..10 the round step is 2, and both ends are kept because they lie inside the range.
  EXPECT_EQ(brief_legend_levels(0, 10), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_TRUE(brief_legend_levels(std::numeric_limits<double>::quiet_NaN(), 1).empty());
  const std::vector<double> density = {0.0003, 0.0011, 0.0034, 0.002};
  const std::vector<LegendEntry> entries = colormap_legend_entries(density, viridis(), {.alpha = 0.5});
  std::vector<std::string> labels;
  for (const LegendEntry& e : entries) labels.push_back(e.label);
  // The data span 0.0003..0.0034, so the levels step by 0.0006. Zero lies below the minimum and
  // 0.0036 above the maximum, so both are dropped.
  EXPECT_EQ(labels, (std::vector<std::string>{"0.0006", "0.0012", "0.0018", "0.0024", "0.0030"}));
  // Each marker in the colour of its level at the given opacity, 6 pt with a
  // 1 pt edge in the same colour: 7 pt of colour, no white rim.
  const LegendEntry& first = entries.front();
  EXPECT_EQ(first.handle.kind, LegendHandle::Kind::marker);
  // The marker colour maps the level against the data minimum and maximum, then fades it to the
  // given alpha 0.5.
  EXPECT_EQ(first.handle.color, viridis()(0.0006, 0.0003, 0.0034).faded(0.5));
  EXPECT_EQ(first.handle.edge_color, first.handle.color);
  EXPECT_DOUBLE_EQ(first.handle.size, 6);
  EXPECT_DOUBLE_EQ(first.handle.edge_width, 1);
  // Negative levels are written with a true minus sign.
  const std::vector<LegendEntry> negative = colormap_legend_entries(std::vector<double>{-2.5, 2.5}, viridis());
  ASSERT_FALSE(negative.empty());
  // Over -2.5..2.5 the first level is -2, written with U+2212 in place of a hyphen.
  EXPECT_EQ(negative.front().label, "\u22122");
}

TEST(Desaturate, TheBuiltInPaletteAtSaturationThreeQuarters) {
  const std::pair<const char*, const char*> table[] = {
      {"#f6a971", "#e5ac82"}, {"#a48ad3", "#a793ca"}, {"#e995eb", "#dfa0e0"}, {"#bade86", "#b8d391"},
      {"#2c8aaf", "#3c839f"}, {"#624794", "#65518a"}, {"#de757a", "#d18286"}};
  std::vector<Color> palette;
  for (const auto& [given, expected] : table) {
    EXPECT_EQ(to_hex(desaturate(Color(given), 0.75)), expected) << given;
    palette.emplace_back(given);
  }
  EXPECT_EQ(to_hex(palette_grey(palette)), "#424242");
  // The grey's red channel is 0.6 times the HLS lightness of one palette member.
  EXPECT_NEAR(palette_grey(palette).r, 0.6 * hls_lightness(Color("#624794")), 1e-15);
  // Greys stay grey, opacity is kept, saturation 1 changes nothing.
  EXPECT_EQ(desaturate(Color{0.3, 0.3, 0.3, 0.5}, 0.75), (Color{0.3, 0.3, 0.3, 0.5}));
  const Color c("#2c8aaf");
  const Color same = desaturate(c, 1);
  EXPECT_NEAR(same.r, c.r, 1e-12);
  EXPECT_NEAR(same.g, c.g, 1e-12);
  EXPECT_NEAR(same.b, c.b, 1e-12);
  // A saturation above 1 throws InvalidValueError.
  EXPECT_THROW(desaturate(c, 1.5), InvalidValueError);
}

}  // namespace
}  // namespace vesiq::plot
