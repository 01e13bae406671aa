#include <gtest/gtest.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "plot/figure.hpp"
#include "plot/invalid_value.hpp"
#include "plot/renderer.hpp"

namespace vesiq::plot {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Panel {
  Figure fig{FigureOptions{.width_in = 4, .height_in = 4, .dpi = 72}};
  Axes& ax = fig.add_axes();
};

TEST(HueScatter, PointsOutsideTheHueOrderAreInvisibleButWidenTheLimits) {
  Panel p;
  const std::vector<HueLevel> levels = {{"A", Color("#2c8aaf")}, {"B", Color("#de757a")}};
  const std::vector<double> x = {1, 2, 3, 50, kNaN}, y = {1, 2, 3, 4, 5};
  const std::vector<int> hue = {0, 1, 0, -1, 1};
  const ScatterArtist& s = p.ax.scatter(
      x, y, {.hue = hue, .levels = levels, .alpha = 0.5, .edge_color = Color{1, 1, 1}, .edge_width = 0.48});
  ASSERT_EQ(s.markers().size(), 4u);  // the NaN point left out
  const Color face = s.markers()[0].face, edge = s.markers()[0].edge;
  EXPECT_NEAR(face.r, Color("#2c8aaf").r, 0.5 / 255);
  EXPECT_NEAR(face.a, 0.5, 0.5 / 255);
  EXPECT_NEAR(edge.r, 1, 1e-12);
  EXPECT_NEAR(edge.a, 0.5, 0.5 / 255);  // the opacity applies to the edge too
  EXPECT_EQ(static_cast<Color>(s.markers()[3].face).a, 0);
  EXPECT_EQ(static_cast<Color>(s.markers()[3].edge).a, 0);
  EXPECT_DOUBLE_EQ(p.ax.xlim().max, 50 + 0.05 * 49);  // the invisible point still counts
  // Invisible points keep no legend away.
  const RasterImage img = p.fig.render();
  EXPECT_EQ(img.width, 288);
}

TEST(HueScatter, BadValuesRaiseTheTypedError) {
  Panel p;
  const std::vector<double> x = {1, 2}, y = {1, 2};
  const std::vector<HueLevel> levels = {{"A", Color("red")}};
  EXPECT_THROW(p.ax.scatter(x, y, {.hue = std::vector<int>{0, 1}, .levels = levels}), InvalidValueError);
  EXPECT_THROW(p.ax.scatter(x, y, {.hue = std::vector<int>{0, 0}, .levels = std::vector<HueLevel>{{"A"}}}),
               InvalidValueError);
  EXPECT_THROW(p.ax.scatter(x, y, {.alpha = 1.01}), InvalidValueError);
}

TEST(HueScatter, MarkersAreCompact) {
  // Millions of points: a marker is two coordinates and two 4-byte colours.
  EXPECT_LE(sizeof(Marker), 24u);
}

TEST(TrendLine, LineAndErrorBarsInOneColourBrokenAtMissingMeans) {
  Panel p;
  const std::vector<double> x = {1, 2, 3, 4}, y = {10, kNaN, 12, 11}, sem = {1, kNaN, 3, 0.5};
  const TrendLine t = p.ax.trend_line(x, y, sem, {.color = Color("#c57e48"), .label = "trend"});
  ASSERT_TRUE(t.line.legend_entry());
  EXPECT_EQ(t.line.legend_entry()->handle.color, Color("#c57e48"));
  EXPECT_DOUBLE_EQ(p.ax.ylim().min, 9 - 0.05 * 6);  // error bars count for the limits
  EXPECT_DOUBLE_EQ(p.ax.ylim().max, 15 + 0.05 * 6);
  EXPECT_NO_THROW(p.fig.render());
}

// Draws with the renderer on a white image and returns the image's pixels.
struct Canvas {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 40);
  cairo_t* cr = cairo_create(surface);
  Renderer renderer{cr, 1};
  Canvas() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Red channel of a pixel.
  int red(int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return row[4 * x + 2];
  }
};

TEST(Renderer, DashedStrokesAlternate) {
  Canvas c;
  Stroke dashed{Color{0, 0, 0}, 2, Cap::butt, Join::miter};
  dashed.dash = {10, 10};
  c.renderer.stroke_line({0, 10}, {100, 10}, dashed);
  c.renderer.stroke_line({0, 30}, {100, 30}, Stroke{Color{0, 0, 0}, 2, Cap::butt, Join::miter});
  EXPECT_EQ(c.red(5, 10), 0);      // first dash
  EXPECT_EQ(c.red(15, 10), 255);   // first gap
  EXPECT_EQ(c.red(25, 10), 0);
  EXPECT_EQ(c.red(15, 30), 0);     // the solid line after it is solid again
}

TEST(Renderer, StampedMarkersMatchDrawnCircles) {
  Canvas drawn, stamped;
  const Stroke edge{Color{1, 1, 1, 0.6}, 0.48 * 4, Cap::butt, Join::round};
  const Color face{0.2, 0.5, 0.7, 0.6};
  for (const Point p : {Point{20.3, 20.7}, Point{27.9, 22.1}, Point{60, 20}}) {
    drawn.renderer.draw_circle(p, 12, face, &edge);
    stamped.renderer.draw_marker(p, 12, face, &edge);
  }
  cairo_surface_flush(drawn.surface);
  cairo_surface_flush(stamped.surface);
  const unsigned char* a = cairo_image_surface_get_data(drawn.surface);
  const unsigned char* b = cairo_image_surface_get_data(stamped.surface);
  const int stride = cairo_image_surface_get_stride(drawn.surface);
  int worst = 0;
  long total = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 4 * 100; ++x) {
      const int d = std::abs(a[y * stride + x] - b[y * stride + x]);
      worst = std::max(worst, d);
      total += d;
    }
  // Positions are quantised to a quarter pixel: only edge pixels differ, and little.
  EXPECT_LE(worst, 40);
  EXPECT_LT(total / (40.0 * 400), 1.0);
  EXPECT_EQ(a[20 * stride + 4 * 60], b[20 * stride + 4 * 60]);  // the inside is the same
}

// Markers stamped straight into the pixels (inside a MarkerRun) against the
// same stamps composited by Cairo: every byte equal, on strips with a device
// offset, under clips that cut markers, over clear, opaque and half-covered
// backgrounds. There are enough overlapping markers for them to be stamped
// band by band of rows, and at 300 dpi they cross a band's edge.
TEST(Renderer, DirectStampsGiveCairosPixels) {
  struct Case {
    const char* name;
    double ppp;                // pixels per point
    double first_row;          // a strip of a larger picture starting at this row
    std::optional<Box> clip;   // in points
    Color background;
  };
  const Case cases[] = {
      {"plain", 1, 0, std::nullopt, Color{1, 1, 1}},
      {"300 dpi strip", 300.0 / 72, 37, std::nullopt, Color{1, 1, 1}},
      {"clip cuts markers", 300.0 / 72, 0, Box{10, 5, 60.3, 31.7}, Color{0.1, 0.1, 0.1}},
      {"clip off pixels", 1.37, 11, Box{10.2, 5.3, 60.1, 31.9}, Color{1, 1, 1}},
      {"clear background", 2, 5, Box{0, 0, 120, 50}, Color{0, 0, 0, 0}},
      {"half-covered background", 300.0 / 72, 0, std::nullopt, Color{0.3, 0.6, 0.9, 0.4}},
  };
  struct Drawn {
    Point at;
    double radius;
    Color face;
    std::optional<Stroke> edge;
  };
  std::vector<Drawn> marks;
  const Stroke white_rim{Color{1, 1, 1, 0.5}, 0.48, Cap::butt, Join::round};
  for (int i = 0; i < 240; ++i) {
    const double t = i * 0.37;
    const Color face{std::fmod(t, 1.0), 0.5, 1 - std::fmod(t * 0.7, 1.0), i % 3 == 0 ? 1.0 : 0.5};
    // Overlapping markers, some half off the canvas's edges.
    marks.push_back({{-4 + std::fmod(i * 2.13, 120), -3 + std::fmod(i * 7.31, 44)}, i % 2 == 0 ? 3.0 : 4.0, face,
                     i % 4 == 3 ? std::nullopt : std::optional<Stroke>(white_rim)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = static_cast<int>(std::ceil(110 * c.ppp)), height = static_cast<int>(std::ceil(40 * c.ppp));
    auto draw = [&](bool direct, bool with_markers = true) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      cairo_surface_set_device_offset(surface, 0, -c.first_row);
      cairo_t* cr = cairo_create(surface);
      cairo_scale(cr, c.ppp, c.ppp);
      std::vector<std::uint8_t> pixels;
      {
        Renderer r(cr, c.ppp);
        r.fill_rect({0, 0, 55, 50}, c.background);
        if (c.clip) r.push_clip(*c.clip);
        std::optional<MarkerRun> run;
        if (direct) run.emplace(r);
        for (const Drawn& m : marks)
          if (with_markers) r.draw_marker(m.at, m.radius, m.face, m.edge ? &*m.edge : nullptr);
        run.reset();
        if (c.clip) r.pop_clip();
      }
      cairo_surface_flush(surface);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      pixels.assign(data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * height);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      return pixels;
    };
    const std::vector<std::uint8_t> painted = draw(false), stamped = draw(true), bare = draw(true, false);
    ASSERT_EQ(painted.size(), stamped.size());
    std::size_t differing = 0, marked = 0;
    for (std::size_t i = 0; i < painted.size(); ++i) {
      differing += painted[i] != stamped[i];
      marked += painted[i] != bare[i];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(marked, painted.size() / 20);  // the markers did land on the canvas
  }
}

// A marker look first stamped on one thread is painted by Cairo on another
// from the shared pixels: the same bytes as where it was drawn.
TEST(Renderer, StampsSharedBetweenThreadsPaintTheSame) {
  const Stroke rim{Color{1, 1, 1, 0.5}, 0.48, Cap::butt, Join::round};
  auto paint = [&] {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 80);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 300.0 / 72, 300.0 / 72);
    {
      Renderer r(cr, 300.0 / 72);
      r.fill_rect({0, 0, 40, 20}, Color{1, 1, 1});
      for (int i = 0; i < 16; ++i)  // every quarter-pixel phase, overlapping
        r.draw_marker({8 + i * 1.5 + (i % 4) * 0.06, 8 + (i / 4) * 0.06}, 3, Color{0.27, 0.0049, 0.33, 0.5}, &rim);
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> pixels(data, data + cairo_image_surface_get_stride(surface) * 80);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return pixels;
  };
  const std::vector<std::uint8_t> here = paint();
  std::vector<std::uint8_t> there;
  std::thread([&] { there = paint(); }).join();
  EXPECT_EQ(there, here);
}

TEST(Renderer, FilledPolygonWithOutline) {
  Canvas c;
  const Point triangle[] = {{10, 35}, {50, 5}, {90, 35}};
  const Stroke edge{Color{0, 0, 1}, 2, Cap::butt, Join::miter};
  c.renderer.fill_polygon(triangle, Color{1, 0, 0, 0.5}, &edge);
  EXPECT_EQ(c.red(50, 25), 255);  // half-transparent red over white stays full red
  cairo_surface_flush(c.surface);
  const unsigned char* px = cairo_image_surface_get_data(c.surface) + 25 * cairo_image_surface_get_stride(c.surface);
  EXPECT_NEAR(px[4 * 50 + 1], 128, 1);  // green halved
  EXPECT_EQ(c.red(50, 35), 0);            // the closing edge along the base is outlined (blue)
  EXPECT_EQ(c.red(5, 5), 255);            // outside untouched
}

}  // namespace
}  // namespace vesiq::plot
