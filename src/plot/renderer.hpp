#pragma once
// The renderer: draws primitives (rectangles, polylines, circles, framed
// boxes, text) on a Cairo context whose user space is display points.
// Artists know their geometry; only the renderer touches Cairo.
//
// On raster output it snaps axis-parallel strokes and rectangles to the pixel
// grid, as the familiar figures do, so thin frames and ticks stay crisp.

#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

#include "plot/color.hpp"
#include "plot/geometry.hpp"
#include "plot/text.hpp"

typedef struct _cairo_surface cairo_surface_t;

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
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void fill_rect(const Box& box, const Color& fill);
  // An open polyline; rectilinear ones are snapped on raster output.
  void stroke_polyline(std::span<const Point> points, const Stroke& stroke);
  void stroke_line(Point a, Point b, const Stroke& stroke);
  void draw_circle(Point center, double radius, const Color& fill, const Stroke* edge = nullptr);
  // A scatter marker: a circle like draw_circle, but on raster output each
  // distinct look is drawn once per quarter-pixel position and then stamped,
  // which keeps millions of markers fast.
  void draw_marker(Point center, double radius, const Color& fill, const Stroke* edge = nullptr);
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

  cairo_surface_t* marker_stamp(double radius, const Color& fill, const Stroke* edge, double scale, int phase_x,
                                int phase_y, int half);

  cairo_t* cr_;
  double ppp_;
  // Marker looks (radius, colours as 8-bit values, edge width) and
  // quarter-pixel phases this renderer has stamped; the stamps themselves are
  // kept per thread, so that the figures drawn one after another (a panel per
  // sample, strip after strip) share them.
  // A look is drawn in the exact colours it first came with in this renderer.
  using StampKey = std::tuple<double, std::uint32_t, std::uint32_t, double, double, int, int>;
  struct StampColours {
    Color fill, edge;
  };
  std::map<StampKey, StampColours> stamped_ = {};
};

}  // namespace vesiq::plot
