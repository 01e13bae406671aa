// Cairo drawing of primitives.

#include "plot/renderer.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <cmath>
#include <numbers>

namespace vesiq::plot {

Renderer::Renderer(cairo_t* cr, double pixels_per_point) : cr_(cr), ppp_(pixels_per_point) {}

Renderer::~Renderer() = default;

namespace {

std::uint32_t rgba8(const Color& c) {
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

// More distinct marker looks than this in one drawing are drawn as paths.
constexpr std::size_t kMaxStamps = 4096;
// Stamps kept per thread between drawings; the cache starts afresh beyond.
constexpr std::size_t kMaxCachedStamps = 4 * kMaxStamps;

// Stamps by look, exact colours included (two colours of one 8-bit look may
// be drawn apart in different drawings).
struct StampCache {
  using Key = std::pair<std::tuple<double, std::uint32_t, std::uint32_t, double, double, int, int>, std::array<double, 8>>;
  std::map<Key, cairo_surface_t*> stamps;
  StampCache() = default;
  StampCache(const StampCache&) = delete;
  StampCache& operator=(const StampCache&) = delete;
  ~StampCache() { clear(); }
  void clear() {
    for (auto& [key, surface] : stamps) cairo_surface_destroy(surface);
    stamps.clear();
  }
};

}  // namespace

cairo_surface_t* Renderer::marker_stamp(double radius, const Color& fill, const Stroke* edge, double scale,
                                        int phase_x, int phase_y, int half) {
  const bool outlined = edge && edge->width > 0 && !edge->color.transparent();
  const StampKey key{radius * scale, rgba8(fill), outlined ? rgba8(edge->color) : 0u,
                     outlined ? edge->width * scale : 0.0, 0.0, phase_x, phase_y};
  auto look = stamped_.find(key);
  if (look == stamped_.end()) {
    if (stamped_.size() >= kMaxStamps) return nullptr;
    look = stamped_.emplace(key, StampColours{fill, outlined ? edge->color : Color{}}).first;
  }
  const Color& f = look->second.fill;
  const Color& e = look->second.edge;
  // Kept per thread: Cairo surfaces are not safe as sources of several
  // threads at once.
  thread_local StampCache cache;
  const StampCache::Key exact{key, {f.r, f.g, f.b, f.a, e.r, e.g, e.b, e.a}};
  if (auto it = cache.stamps.find(exact); it != cache.stamps.end()) return it->second;
  if (cache.stamps.size() >= kMaxCachedStamps) cache.clear();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * half, 2 * half);
  cairo_t* cr = cairo_create(surface);
  cairo_arc(cr, half + (phase_x + 0.5) / 4, half + (phase_y + 0.5) / 4, radius * scale, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, f.r, f.g, f.b, f.a);
  cairo_fill_preserve(cr);
  if (outlined) {
    cairo_set_line_width(cr, edge->width * scale);
    cairo_set_source_rgba(cr, e.r, e.g, e.b, e.a);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cache.stamps.emplace(exact, surface);
  return surface;
}

void Renderer::draw_marker(Point center, double radius, const Color& fill, const Stroke* edge) {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  const bool plain_scale = m.xy == 0 && m.yx == 0 && m.xx == m.yy && m.xx > 0;
  if (ppp_ <= 0 || !plain_scale || !(radius > 0)) {
    draw_circle(center, radius, fill, edge);
    return;
  }
  double dx = center.x, dy = center.y;
  cairo_user_to_device(cr_, &dx, &dy);
  if (!std::isfinite(dx) || !std::isfinite(dy) || std::abs(dx) > 1e7 || std::abs(dy) > 1e7) return;
  const double fx = std::floor(dx), fy = std::floor(dy);
  const int phase_x = std::min(3, static_cast<int>((dx - fx) * 4)), phase_y = std::min(3, static_cast<int>((dy - fy) * 4));
  const double reach = (radius + (edge ? edge->width / 2 : 0)) * m.xx;
  const int half = static_cast<int>(std::ceil(reach)) + 2;
  cairo_surface_t* stamp = marker_stamp(radius, fill, edge, m.xx, phase_x, phase_y, half);
  if (!stamp) {
    draw_circle(center, radius, fill, edge);
    return;
  }
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_source_surface(cr_, stamp, fx - half, fy - half);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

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
