// Cairo drawing of primitives.

#include "plot/renderer.hpp"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace vesiq::plot {

Renderer::Renderer(cairo_t* cr, double pixels_per_point) : cr_(cr), ppp_(pixels_per_point) {}

// Snapping as the familiar raster backend does it: vertices go to pixel
// centres for odd stroke widths (in pixels), to pixel edges for even ones.
Point Renderer::snap(Point p, double stroke_width) const {
  if (ppp_ <= 0) return p;
  const long width_px = std::lround(stroke_width * ppp_);
  const double offset = (width_px % 2) ? 0.5 : 0.0;
  cairo_user_to_device(cr_, &p.x, &p.y);
  p.x = std::floor(p.x + 0.5) + offset;
  p.y = std::floor(p.y + 0.5) + offset;
  cairo_device_to_user(cr_, &p.x, &p.y);
  return p;
}

void Renderer::set_source(const Color& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void Renderer::apply_stroke(const Stroke& s) {
  cairo_set_line_width(cr_, s.width);
  switch (s.cap) {
    case Cap::butt: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT); break;
    case Cap::round: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND); break;
    case Cap::projecting: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE); break;
  }
  switch (s.join) {
    case Join::miter: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER); break;
    case Join::round: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); break;
    case Join::bevel: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL); break;
  }
  if (s.dash.empty()) {
    cairo_set_dash(cr_, nullptr, 0, 0);
  } else {
    cairo_set_dash(cr_, s.dash.data(), static_cast<int>(s.dash.size()), s.dash_offset);
  }
  set_source(s.color);
}

void Renderer::fill_rect(const Box& box, const Color& fill) {
  if (fill.transparent() || box.empty()) return;
  const Point a = snap({box.x0, box.y0}, 0), b = snap({box.x1, box.y1}, 0);
  cairo_rectangle(cr_, a.x, a.y, b.x - a.x, b.y - a.y);
  set_source(fill);
  cairo_fill(cr_);
}

void Renderer::stroke_polyline(std::span<const Point> points, const Stroke& stroke) {
  if (points.size() < 2 || stroke.color.transparent() || !(stroke.width > 0)) return;
  bool rectilinear = points.size() <= 1024;
  for (std::size_t i = 1; rectilinear && i < points.size(); ++i) {
    const double dx = std::abs(points[i].x - points[i - 1].x), dy = std::abs(points[i].y - points[i - 1].y);
    rectilinear = dx < 1e-4 || dy < 1e-4;
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point p = rectilinear ? snap(points[i], stroke.width) : points[i];
    if (i == 0)
      cairo_move_to(cr_, p.x, p.y);
    else
      cairo_line_to(cr_, p.x, p.y);
  }
  apply_stroke(stroke);
  cairo_stroke(cr_);
}

void Renderer::stroke_line(Point a, Point b, const Stroke& stroke) {
  const Point pts[2] = {a, b};
  stroke_polyline(pts, stroke);
}

void Renderer::draw_circle(Point center, double radius, const Color& fill, const Stroke* edge) {
  if (!(radius > 0)) return;
  cairo_new_path(cr_);
  cairo_arc(cr_, center.x, center.y, radius, 0, 2 * std::numbers::pi);
  cairo_close_path(cr_);
  if (!fill.transparent()) {
    set_source(fill);
    if (edge && edge->width > 0 && !edge->color.transparent())
      cairo_fill_preserve(cr_);
    else
      cairo_fill(cr_);
  }
  if (edge && edge->width > 0 && !edge->color.transparent()) {
    apply_stroke(*edge);
    cairo_stroke(cr_);
  }
  cairo_new_path(cr_);
}

void Renderer::fill_polygon(std::span<const Point> points, const Color& fill, const Stroke* edge) {
  if (points.size() < 2) return;
  const bool outlined = edge && edge->width > 0 && !edge->color.transparent();
  if (fill.transparent() && !outlined) return;
  cairo_new_path(cr_);
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  cairo_close_path(cr_);
  if (!fill.transparent()) {
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    set_source(fill);
    cairo_fill_preserve(cr_);
  }
  if (outlined) {
    apply_stroke(*edge);
    cairo_stroke(cr_);
  }
  cairo_new_path(cr_);
}

void Renderer::draw_rounded_box(const Box& box, double radius, const Color& fill, const Stroke& edge) {
  const double r = std::min({radius, box.width() / 2, box.height() / 2});
  const double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
  // Quadratic corners (control point at the corner) written as cubics.
  auto corner = [&](double cx, double cy, double ex, double ey) {
    double sx, sy;
    cairo_get_current_point(cr_, &sx, &sy);
    cairo_curve_to(cr_, sx + 2.0 / 3 * (cx - sx), sy + 2.0 / 3 * (cy - sy), ex + 2.0 / 3 * (cx - ex),
                   ey + 2.0 / 3 * (cy - ey), ex, ey);
  };
  cairo_new_path(cr_);
  cairo_move_to(cr_, x0 + r, y1);
  cairo_line_to(cr_, x1 - r, y1);
  corner(x1, y1, x1, y1 - r);
  cairo_line_to(cr_, x1, y0 + r);
  corner(x1, y0, x1 - r, y0);
  cairo_line_to(cr_, x0 + r, y0);
  corner(x0, y0, x0, y0 + r);
  cairo_line_to(cr_, x0, y1 - r);
  corner(x0, y1, x0 + r, y1);
  cairo_close_path(cr_);
  set_source(fill);
  cairo_fill_preserve(cr_);
  apply_stroke(edge);
  cairo_stroke(cr_);
}

void Renderer::draw_text(const PlacedText& text) { plot::draw_text(cr_, text, ppp_); }

void Renderer::push_clip(const Box& box) {
  cairo_save(cr_);
  const Point a = snap({box.x0, box.y0}, 0), b = snap({box.x1, box.y1}, 0);
  cairo_rectangle(cr_, a.x, a.y, b.x - a.x, b.y - a.y);
  cairo_clip(cr_);
}

void Renderer::pop_clip() { cairo_restore(cr_); }

}  // namespace vesiq::plot
