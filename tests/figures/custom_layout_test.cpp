// Sizes, panels and the returned scale of the custom histogram and violin.

#include "figures/custom_layout.hpp"

#include <gtest/gtest.h>

#include "figures/figure_error.hpp"

namespace vesiq::figures {
namespace {

TEST(HistLayout, PanelsHeightsTitlesAndTightening) {
  const struct {
    const char* split;
    std::size_t samples;
    double height;
    std::size_t panels;
    bool combined, titles, tighten;
  } cases[] = {
      {"None", 7, 16, 8, true, false, true},   // the eighth panel is "All Data Combined"
      {"None", 8, 16, 8, false, false, true},  // eight samples, no combined panel
      {"None", 2, 6, 3, true, false, true},
      {"None", 1, 2, 1, false, false, false},  // one panel, no title, no tightening
      {"A Positivity", 3, 6.6, 3, false, true, true},
      {"Lane", 1, 2.2, 1, false, true, true},
      {"Biotype", 8, 17.6, 8, false, true, true},
  };
  for (const auto& c : cases) {
    const HistLayout l = hist_layout(parse_split(c.split), c.samples);
    EXPECT_EQ(l.width_in, 8) << c.split << " " << c.samples;
    EXPECT_DOUBLE_EQ(l.height_in, c.height) << c.split << " " << c.samples;
    EXPECT_EQ(l.panels(), c.panels) << c.split << " " << c.samples;
    EXPECT_EQ(l.combined_panel, c.combined) << c.split << " " << c.samples;
    EXPECT_EQ(l.sample_titles, c.titles) << c.split << " " << c.samples;
    EXPECT_EQ(l.tighten, c.tighten) << c.split << " " << c.samples;
    EXPECT_EQ(l.tight_margin, 2.2);
  }
  EXPECT_THROW(hist_layout(parse_split("None - Heatmap"), 2), FigureError);
}

TEST(ViolinLayout, HeightsStackingLabelsAndMargins) {
  const struct {
    const char* split;
    std::size_t s, v, l;
    std::vector<std::size_t> per_sample;
    double height;
    bool stacked, label;
    double margin;
  } cases[] = {
      {"None", 3, 0, 0, {}, 4.5, false, true, 1.1},
      {"A Positivity", 3, 2, 0, {}, 6, false, true, 2.2},  // "Negative" above "Positive" in each row
      {"Biotype", 2, 4, 0, {}, 8, false, true, 2.2},       // the empty biotype counts in V
      {"FOV", 2, 3, 0, {3, 2}, 6, true, false, 1.1},
      {"Chip #", 3, 2, 0, {1, 2, 1}, 6, true, false, 1.1},
      {"FOV", 1, 3, 0, {3}, 4, false, true, 1.1},          // 1 + V
      {"Lane", 2, 4, 4, {2, 2}, 4, true, false, 1.1},      // L
      {"Lane", 1, 2, 2, {2}, 3, false, true, 1.1},         // 1 + L
  };
  for (const auto& c : cases) {
    const Split split = parse_split(c.split);
    const ViolinLayout l =
        violin_layout({.split = split, .samples = c.s, .split_values = c.v, .lanes = c.l, .per_sample = c.per_sample});
    const std::string what = std::string(c.split) + " S=" + std::to_string(c.s);
    EXPECT_EQ(l.width_in, 8) << what;
    EXPECT_DOUBLE_EQ(l.height_in, c.height) << what;
    EXPECT_EQ(l.stacked, c.stacked) << what;
    EXPECT_EQ(l.sample_name_label, c.label) << what;
    EXPECT_EQ(l.tight_margin, c.margin) << what;
    if (c.stacked) {
      ASSERT_EQ(l.height_ratios.size(), c.per_sample.size()) << what;
      for (std::size_t i = 0; i < c.per_sample.size(); ++i)
        EXPECT_EQ(l.height_ratios[i], static_cast<double>(c.per_sample[i])) << what;
    } else {
      EXPECT_TRUE(l.height_ratios.empty()) << what;
    }
  }
  const Split heatmap = parse_split("None - Heatmap");
  EXPECT_THROW(violin_layout({.split = heatmap, .samples = 2}), FigureError);
}

TEST(CustomScale, SampleNamesAloneOrTimesSplitValues) {
  EXPECT_EQ(custom_scale(parse_split("None"), 0, 1), 1u);            // one sample, no split
  EXPECT_EQ(custom_scale(parse_split("None"), 5, 3), 3u);            // V plays no part
  EXPECT_EQ(custom_scale(parse_split("A Positivity"), 2, 3), 6u);    // zoom 0.25 in the viewer
  EXPECT_EQ(custom_scale(parse_split("Lane"), 2, 2), 4u);            // two samples, two lanes in the table
  EXPECT_EQ(custom_scale(parse_split("Lane"), 4, 2), 8u);            // every sample times every lane
}

}  // namespace
}  // namespace vesiq::figures
