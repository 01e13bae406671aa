#include "plot/text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "plot/figure.hpp"

namespace vesiq::plot {
namespace {

TEST(Text, BoxesFollowTheFamiliarMetrics) {
  // At 10 pt: a digit advances 6.36 pt; the box is the ink height of "lp"
  // (about 9.7 pt) of which about 2.1 pt lie below the baseline.
  const TextExtent digit = measure_text("0", 10);
  EXPECT_NEAR(digit.width, 6.36, 0.01);
  EXPECT_NEAR(digit.height, 9.7, 0.1);
  EXPECT_NEAR(digit.descent, 2.1, 0.1);
  const TextExtent twice = measure_text("00", 20);
  EXPECT_NEAR(twice.width, 4 * digit.width, 0.02);
  EXPECT_NEAR(twice.height, 2 * digit.height, 0.05);
  // Something taller than "lp" grows the box.
  EXPECT_GT(measure_text("(\u00c5)", 10).height, digit.height);
  EXPECT_EQ(measure_text("", 10).width, 0);
}

TEST(Text, InvalidUtf8IsShownNotRejected) {
  const std::string latin1 = "Probe \xe9" "chantillon \xff";
  const TextExtent e = measure_text(latin1, 10);
  EXPECT_GT(e.width, measure_text("Probe ", 10).width);
  Figure fig({.width_in = 3, .height_in = 2, .dpi = 72});
  Axes& ax = fig.add_axes();
  ax.set_x_categories(std::vector<std::string>{latin1});
  ax.set_title(latin1);
  EXPECT_NO_THROW(fig.render());
}

TEST(Text, AlignmentOfUnrotatedAndRotatedText) {
  const TextStyle st;
  const Point at{100, 100};
  const TextExtent e = measure_text("Sample 10", 10);

  PlacedText t = place_text("Sample 10", st, at, HAlign::center, VAlign::top);
  EXPECT_NEAR(t.box.center().x, at.x, 1e-9);
  EXPECT_NEAR(t.box.y0, at.y, 1e-9);
  EXPECT_NEAR(t.origin.y, at.y + e.height - e.descent, 1e-9);  // baseline

  t = place_text("Sample 10", st, at, HAlign::right, VAlign::baseline);
  EXPECT_NEAR(t.box.x1, at.x, 1e-9);
  EXPECT_NEAR(t.origin.y, at.y, 1e-9);

  // 45 degrees, centre/top: the rotated box is centred under the anchor, its
  // top at the anchor; the text reads up to the right, so it starts at the
  // lower left.
  t = place_text("Sample 10", st, at, HAlign::center, VAlign::top, 45);
  EXPECT_NEAR(t.box.center().x, at.x, 1e-9);
  EXPECT_NEAR(t.box.y0, at.y, 1e-9);
  const double side = (e.width + e.height) / std::sqrt(2.0);
  EXPECT_NEAR(t.box.width(), side, 1e-9);
  EXPECT_NEAR(t.box.height(), side, 1e-9);
  EXPECT_LT(t.origin.x, at.x);
  EXPECT_GT(t.origin.y, t.box.center().y);

  // 90 degrees: reads bottom to top, its end at the anchor.
  t = place_text("Sample 10", st, at, HAlign::center, VAlign::top, 90);
  EXPECT_NEAR(t.box.width(), e.height, 1e-9);
  EXPECT_NEAR(t.box.height(), e.width, 1e-9);
  EXPECT_NEAR(t.box.y0, at.y, 1e-9);
  EXPECT_NEAR(t.origin.y, at.y + e.width, 1e-9);

  // Anchor mode (y axis labels): the unrotated bottom edge becomes the right edge.
  t = place_text("Count", st, at, HAlign::center, VAlign::bottom, 90, RotationMode::anchor);
  EXPECT_NEAR(t.box.x1, at.x, 1e-9);
  EXPECT_NEAR(t.box.center().y, at.y, 1e-9);
}

TEST(Text, TickLabelsSitUnderTheirTicks) {
  for (double rotation : {0.0, 45.0, 90.0}) {
    Figure fig({.width_in = 6, .height_in = 4, .dpi = 100});
    Axes& ax = fig.add_axes();
    ax.bars(std::vector<double>{0, 1, 2}, std::vector<double>{1, 2, 3});
    const std::vector<std::string> names = {"alpha", "a much longer name", "c"};
    ax.set_x_categories(names);
    ax.set_xtick_rotation(rotation);
    const AxesLayout L = fig.layouts()[0];
    ASSERT_EQ(L.x.tick_labels.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const PlacedText& label = L.x.tick_labels[i];
      EXPECT_EQ(label.text, names[i]);
      EXPECT_NEAR(label.box.center().x, L.x.ticks[i], 1e-9) << rotation;
      EXPECT_NEAR(label.box.y0, L.area.y1 + 7, 1e-9) << rotation;  // tick 3.5 + pad 3.5
    }
  }
}

}  // namespace
}  // namespace vesiq::plot
