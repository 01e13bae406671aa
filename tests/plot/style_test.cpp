/*
 * Checks how the dark and light styles colour the figure face, axes face, spines, ticks and text,
 * and that saved PNGs keep their background. It also checks that each figure keeps the style it
 * was created with. The marks tests cover error-bar clipping, z-order and per-point scatter colour
 * with alpha. Most tests build a figure, read its first axes layout in display points, render it,
 * and sample pixels after turning points into pixel indices with px.
 */
#include "plot/style.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "plot/figure.hpp"
#include "plot_test_util.hpp"

namespace vesiq::plot {
namespace {

// All four channels, alpha included, must lie within tol; the default 2/255 allows a couple of
// 8-bit rounding steps per channel.
bool near(const Color& a, const Color& b, double tol = 2.0 / 255) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
         std::abs(a.a - b.a) <= tol;
}

// Display points are 1/72 inch, so 36 pt at 100 dpi gives floor(36 * 100 / 72) = 50.
int px(double points, double dpi) { return static_cast<int>(std::floor(points * dpi / 72)); }

// Whether a box (display points) holds a pixel of about this colour.
bool has_colour(const RasterImage& img, const Box& b, double dpi, const Color& c, double tol = 0.15) {
  // Both ends of the box are included and clamped to the image; a box wholly outside the image
  // gives an empty loop and so false.
  for (int y = std::max(0, px(b.y0, dpi)); y <= std::min(img.height - 1, px(b.y1, dpi)); ++y)
    for (int x = std::max(0, px(b.x0, dpi)); x <= std::min(img.width - 1, px(b.x1, dpi)); ++x)
      if (near(img.pixel(x, y), c, tol)) return true;
  return false;
}

// One axes with two bars, a y label and a legend, so the style tests have spines, ticks, tick
// labels, an axis label and legend text to sample; a null style keeps the figure's default, which
// the light tests expect to be white.
Figure labelled_figure(double dpi, const Style* style = nullptr) {
  Figure fig({.width_in = 4, .height_in = 3, .dpi = dpi, .style = style});
  Axes& ax = fig.add_axes();
  ax.bars(std::vector<double>{0, 1}, std::vector<double>{2, 3}, {.color = "#2c8aaf", .label = "A"});
  ax.set_ylabel("Count");
  ax.legend();
  return fig;
}

TEST(DarkStyle, BlackBackgroundsWhiteLinesAndText) {
  const double dpi = 100;
  const Style dark = dark_style();
  Figure fig = labelled_figure(dpi, &dark);
  const AxesLayout L = fig.layouts()[0];
  const RasterImage img = fig.render();
  const Color black{0, 0, 0}, white{1, 1, 1};
  // Pixel (1, 1) is near the top-left corner, outside the axes, so only the figure face can be
  // there.
  EXPECT_TRUE(near(img.pixel(1, 1), black));                                              // figure face
  // An inset of 5 pt from the area's corner keeps the sample off the spines.
  EXPECT_TRUE(near(img.pixel(px(L.area.x0 + 5, dpi), px(L.area.y0 + 5, dpi)), black));   // axes face
  EXPECT_TRUE(near(img.pixel(px(L.area.x0, dpi), px(L.area.center().y, dpi)), white));   // left spine
  // A 3 pt by 1 pt strip just left of the frame, at the height of the second y tick, where an
  // outward tick mark is drawn.
  EXPECT_TRUE(has_colour(img, Box{L.area.x0 - 3.5, L.y.ticks[1] - 0.5, L.area.x0 - 0.5, L.y.ticks[1] + 0.5}, dpi, white));
  EXPECT_TRUE(has_colour(img, L.y.tick_labels[1].box, dpi, white));  // tick label text
  EXPECT_TRUE(has_colour(img, L.y.label.box, dpi, white));           // axis label
  ASSERT_TRUE(L.legend);
  EXPECT_TRUE(has_colour(img, L.legend->rows[0].label.box, dpi, white));  // legend text
}

TEST(DarkStyle, SavedFilesKeepTheBlackBackground) {
  testing::ScratchDir dir;
  const Style dark = dark_style();
  // Each file is saved cropped at 50 dpi and decoded back, so the check covers the written pixels
  // rather than the in-memory render.
  labelled_figure(50, &dark).save(dir / "dark.png", {.crop = true});
  labelled_figure(50).save(dir / "light.png", {.crop = true});
  const RasterImage dark_img = testing::decode_png(dir / "dark.png");
  const RasterImage light_img = testing::decode_png(dir / "light.png");
  ASSERT_GT(dark_img.width, 0);
  // The two opposite corners are sampled; alpha 1 is required, so the background must be opaque in
  // both files.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{dark_img.width - 1, dark_img.height - 1}}) {
    EXPECT_TRUE(near(dark_img.pixel(x, y), Color{0, 0, 0, 1}));
    EXPECT_TRUE(near(light_img.pixel(x, y), Color{1, 1, 1, 1}));
  }
}

TEST(LightStyle, BlackFrameOnWhite) {
  const double dpi = 100;
  Figure fig = labelled_figure(dpi);
  const AxesLayout L = fig.layouts()[0];
  const RasterImage img = fig.render();
  EXPECT_TRUE(near(img.pixel(1, 1), Color{1, 1, 1}));
  EXPECT_TRUE(near(img.pixel(px(L.area.x0, dpi), px(L.area.center().y, dpi)), Color{0, 0, 0}));
  EXPECT_TRUE(has_colour(img, L.y.tick_labels[1].box, dpi, Color{0, 0, 0}));
  // The bar fill is the colour asked for.
  const Point bar = L.transform(0, 1);
  EXPECT_TRUE(near(img.pixel(px(bar.x, dpi), px(bar.y, dpi)), parse_color("#2c8aaf")));
}

// The style given in the options is copied when the figure is created: a
// figure made after another one in the other style keeps its own.
TEST(StyleOption, EachFigureKeepsTheStyleItWasGiven) {
  const Style dark = dark_style(), light = light_style();
  // At 1 inch and 20 dpi each render is 20 × 20 pixels, enough to sample (1, 1).
  const Figure dark_fig({.width_in = 1, .height_in = 1, .dpi = 20, .style = &dark});
  const Figure light_fig({.width_in = 1, .height_in = 1, .dpi = 20, .style = &light});
  const Figure default_fig({.width_in = 1, .height_in = 1, .dpi = 20});
  EXPECT_TRUE(near(dark_fig.render().pixel(1, 1), Color{0, 0, 0}));
  EXPECT_TRUE(near(light_fig.render().pixel(1, 1), Color{1, 1, 1}));
  // Without a style the figure renders with a white face, the same as the light style.
  EXPECT_TRUE(near(default_fig.render().pixel(1, 1), Color{1, 1, 1}));
}

TEST(Marks, ErrorBarsAreClippedToThePlotArea) {
  const double dpi = 100;
  Figure fig({.width_in = 4, .height_in = 3, .dpi = dpi});
  Axes& ax = fig.add_axes();
  // The bar at y 9 with error 4 spans 5 to 13, so its upper part and cap lie above the top limit
  // of 10 and must be cut at the frame.
  ax.set_ylim(0, 10);
  ax.error_bars(std::vector<double>{0.5}, std::vector<double>{9}, std::vector<double>{4},
                {.color = "red", .line_width = 2, .cap_size = 5});
  const AxesLayout L = fig.layouts()[0];
  const RasterImage img = fig.render();
  const double x = L.transform.x(0.5);
  const Color red{1, 0, 0};
  // A strip 3 to 20 pt below the top of the area, on the stem, must hold red.
  EXPECT_TRUE(has_colour(img, Box{x - 1, L.area.y0 + 3, x + 1, L.area.y0 + 20}, dpi, red, 0.1));  // stem inside
  EXPECT_TRUE(has_colour(img, Box{x - 4, L.transform.y(5) - 0.5, x + 4, L.transform.y(5) + 0.5}, dpi, red, 0.1));  // lower cap
  // Above the frame the check uses a looser tolerance of 0.4, so even faint anti-aliased red there
  // fails the test.
  EXPECT_FALSE(has_colour(img, Box{x - 6, 0, x + 6, L.area.y0 - 1.5}, dpi, red, 0.4));  // nothing above the frame
}

TEST(Marks, ZOrderDecidesWhatIsOnTop) {
  const double dpi = 100;
  // With the line's z-order at 0.5 the blue bar must cover it, and at 2.0 the red line must cover
  // the bar; the test's threshold of 1 only separates these two cases.
  for (double line_z : {0.5, 2.0}) {
    Figure fig({.width_in = 4, .height_in = 3, .dpi = dpi});
    Axes& ax = fig.add_axes();
    ax.bars(std::vector<double>{0.5}, std::vector<double>{1}, {.width = 1, .color = "blue"});
    // A horizontal 6 pt line through the middle of the bar, which fills x 0..1 and y 0..1 with
    // width 1 centred at 0.5.
    ax.segments(std::vector<Segment>{{0, 0.5, 1, 0.5}}, {.color = "red", .width = 6, .zorder = line_z});
    ax.set_xlim(0, 1);
    ax.set_ylim(0, 1);
    const AxesLayout L = fig.layouts()[0];
    const Point p = L.transform(0.5, 0.5);
    const Color got = fig.render().pixel(px(p.x, dpi), px(p.y, dpi));
    EXPECT_TRUE(near(got, line_z > 1 ? Color{1, 0, 0} : Color{0, 0, 1})) << line_z;
  }
}

TEST(Marks, ScatterColoursPerPointWithOpacity) {
  const double dpi = 100;
  Figure fig({.width_in = 4, .height_in = 3, .dpi = dpi});
  Axes& ax = fig.add_axes();
  ax.scatter(std::vector<double>{0, 1}, std::vector<double>{0, 1},
             {.colors = std::vector<Color>{Color{1, 0, 0}, Color{0, 0, 1}}, .size = 20, .alpha = 0.5});
  const AxesLayout L = fig.layouts()[0];
  const RasterImage img = fig.render();
  const Point a = L.transform(0, 0), b = L.transform(1, 1);
  // Half-opacity red over white blends each channel as 0.5 * c + 0.5 * 1, giving (1, 0.5, 0.5).
  EXPECT_TRUE(near(img.pixel(px(a.x, dpi), px(a.y, dpi)), Color{1, 0.5, 0.5}, 0.02));  // red at half opacity on white
  EXPECT_TRUE(near(img.pixel(px(b.x, dpi), px(b.y, dpi)), Color{0.5, 0.5, 1}, 0.02));
}

}  // namespace
}  // namespace vesiq::plot
