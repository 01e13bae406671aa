#pragma once
// The renderer: draws primitives (rectangles, polylines, circles, framed
// boxes, text) on a Cairo context whose user space is display points.
// Artists know their geometry; only the renderer touches Cairo.
//
// On raster output it snaps axis-parallel strokes and rectangles to the pixel
// grid, as the familiar figures do, so thin frames and ticks stay crisp.

#include <span>
#include <vector>

#include "plot/color.hpp"
#include "plot/geometry.hpp"
#include "plot/text.hpp"

namespace vesiq::plot {

enum class Cap { butt, round, projecting };
enum class Join { miter, round, bevel };

struct Stroke {
  Color color{0, 0, 0};
  double width = 1;  // points
  Cap cap = Cap::butt;
  Join join = Join::miter;
  // Dash pattern: lengths in points, alternately drawn and skipped, starting
  // `dash_offset` points into the pattern; empty for a solid line.
  std::vector<double> dash = {};
  double dash_offset = 0;
};

class Renderer {
 public:
  // `pixels_per_point` is the device resolution (dpi / 72) of raster output,
  // 0 for vector output (no snapping).
  Renderer(cairo_t* cr, double pixels_per_point);

  void fill_rect(const Box& box, const Color& fill);
  // An open polyline; rectilinear ones are snapped on raster output.
  void stroke_polyline(std::span<const Point> points, const Stroke& stroke);
  void stroke_line(Point a, Point b, const Stroke& stroke);
  void draw_circle(Point center, double radius, const Color& fill, const Stroke* edge = nullptr);
  // A closed polygon, filled (non-zero winding) and optionally outlined.
  void fill_polygon(std::span<const Point> points, const Color& fill, const Stroke* edge = nullptr);
  // A rectangle with rounded corners (radius in points), filled and outlined.
  void draw_rounded_box(const Box& box, double radius, const Color& fill, const Stroke& edge);
  void draw_text(const PlacedText& text);

  // Clipping to a box until pop_clip.
  void push_clip(const Box& box);
  void pop_clip();

  double pixels_per_point() const { return ppp_; }

 private:
  Point snap(Point p, double stroke_width) const;
  void set_source(const Color& c);
  void apply_stroke(const Stroke& s);

  cairo_t* cr_;
  double ppp_;
};

}  // namespace vesiq::plot
