// Bars, error bars, lines and markers.

#include "plot/marks.hpp"

#include <algorithm>
#include <cmath>

namespace vesiq::plot {

namespace {
// Clamps to [0, 1] before scaling, so out-of-range channels saturate. std::lround rounds halves
// away from zero, so 0.5 gives 127.5 and then 128.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }
}  // namespace

// Each channel is rounded to the nearest of 256 steps. A round trip through operator Color can
// therefore be off by up to 1/510 a channel.
PackedColor::PackedColor(const Color& c) : r(to_byte(c.r)), g(to_byte(c.g)), b(to_byte(c.b)), a(to_byte(c.a)) {}
// Rescales each byte to [0, 1], e.g. 128 becomes about 0.502.
PackedColor::operator Color() const { return {r / 255.0, g / 255.0, b / 255.0, a / 255.0}; }

// An empty label, or one starting with '_', keeps the artist out of the legend.
bool is_legend_label(const std::string& label) { return !label.empty() && label[0] != '_'; }

// --- Bars -----------------------------------------------------------------------

BarArtist::BarArtist(std::vector<BarRect> bars, std::optional<Color> edge, double edge_width, std::string label,
                     double zorder)
    : Artist(zorder), bars_(std::move(bars)), edge_(edge), edge_width_(edge_width), label_(std::move(label)) {}

// Adds two opposite corners per bar, which spans the rectangle whether top lies above or below
// base. The base alone is also passed to add_sticky_y.
void BarArtist::add_bounds(DataBounds& bounds) const {
  for (const BarRect& b : bars_) {
    bounds.add_point(b.x0, b.base);
    bounds.add_point(b.x1, b.top);
    bounds.add_sticky_y(b.base);
  }
}

// Maps both corners, then orders each coordinate with min/max. The box is thus well formed
// whichever way the transform or a negative bar turns the corners.
Box BarArtist::display_box(const BarRect& b, const DataTransform& t) const {
  const double xa = t.x(b.x0), xb = t.x(b.x1), ya = t.y(b.base), yb = t.y(b.top);
  return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

void BarArtist::draw(Renderer& renderer, const DataTransform& t) const {
  for (const BarRect& b : bars_) {
    const Box box = display_box(b, t);
    renderer.fill_rect(box, b.color);
    // An outline is drawn only when an edge colour was given and its width is positive.
    if (edge_ && edge_width_ > 0) {
      // The first corner is repeated so that the polyline closes the rectangle.
      const Point outline[5] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}, {box.x0, box.y0}};
      renderer.stroke_polyline(outline, Stroke{*edge_, edge_width_, Cap::butt, Join::miter});
    }
  }
}

// The obstacle is each bar's filled box; the outline's width is not added.
void BarArtist::add_obstacles(const DataTransform& t, Obstacles& out) const {
  for (const BarRect& b : bars_) out.boxes.push_back(display_box(b, t));
}

std::optional<LegendEntry> BarArtist::legend_entry() const {
  // A legend patch needs a bar to take its fill colour from, so an empty bar list gets no entry.
  if (!is_legend_label(label_) || bars_.empty()) return std::nullopt;
  // Without an edge, the patch gets a fully transparent edge of width 0.
  return LegendEntry{label_, LegendHandle::patch(bars_.front().color, edge_.value_or(Color{0, 0, 0, 0}),
                                                 edge_ ? edge_width_ : 0)};
}

// --- Error bars -----------------------------------------------------------------

ErrorBarArtist::ErrorBarArtist(std::vector<ErrorBar> bars, Color color, double line_width, double cap_size,
                               double cap_thickness, std::string label, double zorder)
    : Artist(zorder),
      bars_(std::move(bars)),
      color_(color),
      line_width_(line_width),
      cap_size_(cap_size),
      cap_thickness_(cap_thickness),
      label_(std::move(label)) {}

// Only the stems' data ends count for the limits. Caps are measured in points and add no data
// extent.
void ErrorBarArtist::add_bounds(DataBounds& bounds) const {
  for (const ErrorBar& b : bars_) {
    bounds.add_point(b.x, b.low);
    bounds.add_point(b.x, b.high);
  }
}

// All stems are stroked before any cap, so caps lie over stems.
void ErrorBarArtist::draw(Renderer& renderer, const DataTransform& t) const {
  const Stroke stem{color_, line_width_, Cap::butt, Join::round};
  for (const ErrorBar& b : bars_) {
    const double x = t.x(b.x);
    renderer.stroke_line({x, t.y(b.low)}, {x, t.y(b.high)}, stem);
  }
  if (cap_size_ > 0) {
    const Stroke cap{color_, cap_thickness_, Cap::butt, Join::round};
    for (const ErrorBar& b : bars_) {
      const double x = t.x(b.x);
      for (double v : {b.low, b.high}) {
        const double y = t.y(v);
        // cap_size is half the cap length: a cap_size of 3 draws a cap 6 points long, centred on
        // the stem.
        renderer.stroke_line({x - cap_size_, y}, {x + cap_size_, y}, cap);
      }
    }
  }
}

// Each stem becomes a box whose width is the stem's line width, centred on its x.
void ErrorBarArtist::add_obstacles(const DataTransform& t, Obstacles& out) const {
  // Each stem, as wide as it is drawn.
  for (const ErrorBar& b : bars_) {
    const double x = t.x(b.x), y0 = t.y(b.low), y1 = t.y(b.high);
    out.boxes.push_back({x - line_width_ / 2, std::min(y0, y1), x + line_width_ / 2, std::max(y0, y1)});
  }
  // With no caps, or no bars, the stem boxes are the only obstacles.
  if (cap_size_ <= 0 || bars_.empty()) return;
  // The caps form two marker lines, one through the lower and one through the upper caps.
  std::vector<Point> lower, upper;
  for (const ErrorBar& b : bars_) {
    // Cap centres in display points, one lower and one upper per bar, in bar order.
    lower.push_back(t(b.x, b.low));
    upper.push_back(t(b.x, b.high));
  }
  out.lines.push_back(std::move(lower));
  out.lines.push_back(std::move(upper));
}

std::optional<LegendEntry> ErrorBarArtist::legend_entry() const {
  if (!is_legend_label(label_)) return std::nullopt;
  return LegendEntry{label_, LegendHandle::line(color_, line_width_)};
}

// --- Lines ----------------------------------------------------------------------

LineArtist::LineArtist(std::vector<std::vector<Point>> runs, Stroke stroke, std::string label, double zorder)
    : Artist(zorder), runs_(std::move(runs)), stroke_(stroke), label_(std::move(label)) {}

void LineArtist::add_bounds(DataBounds& bounds) const {
  for (const auto& run : runs_)
    for (const Point& p : run) bounds.add_point(p.x, p.y);
}

namespace {
// The runs of a line in display points, broken where a point cannot be shown.
std::vector<std::vector<Point>> display_runs(const std::vector<std::vector<Point>>& runs, const DataTransform& t) {
  std::vector<std::vector<Point>> out;
  for (const auto& run : runs) {
    out.emplace_back();
    for (const Point& p : run) {
      // A point the transform cannot show ends the current piece. A new piece is opened only if
      // the current one holds points, so consecutive hidden points leave no empty pieces. For
      // example, A, B, X, C with X hidden gives [A, B] and [C].
      if (t.shows(p.x, p.y)) {
        out.back().push_back(t(p.x, p.y));
      } else if (!out.back().empty()) {
        out.emplace_back();
      }
    }
    // Drops the piece left empty by an empty run, or by a run ending in hidden points.
    if (out.back().empty()) out.pop_back();
  }
  return out;
}
}  // namespace

void LineArtist::draw(Renderer& renderer, const DataTransform& t) const {
  // Drawing and add_obstacles split the runs the same way, so obstacles follow exactly what is
  // stroked.
  for (const auto& run : display_runs(runs_, t)) renderer.stroke_polyline(run, stroke_);
}

void LineArtist::add_obstacles(const DataTransform& t, Obstacles& out) const {
  for (auto& run : display_runs(runs_, t)) out.lines.push_back(std::move(run));
}

std::optional<LegendEntry> LineArtist::legend_entry() const {
  if (!is_legend_label(label_)) return std::nullopt;
  return LegendEntry{label_, LegendHandle::line(stroke_.color, stroke_.width)};
}

// --- Markers --------------------------------------------------------------------

ScatterArtist::ScatterArtist(std::vector<Marker> markers, double diameter, double edge_width, std::string label,
                             double zorder)
    : Artist(zorder), markers_(std::move(markers)), diameter_(diameter), edge_width_(edge_width),
      label_(std::move(label)) {}

void ScatterArtist::add_bounds(DataBounds& bounds) const {
  for (const Marker& m : markers_) bounds.add_point(m.x, m.y);
}

std::vector<Point> ScatterArtist::positions(const DataTransform& t) const {
  std::vector<Point> out;
  out.reserve(markers_.size());
  for (const Marker& m : markers_) out.push_back(t(m.x, m.y));
  return out;
}

void ScatterArtist::draw(Renderer& renderer, const DataTransform& t) const {
  // Plain markers leave `moved` empty and are transformed one by one below. Only a subclass that
  // moves markers gets the full list of positions.
  const std::vector<Point> moved = moves_markers() ? positions(t) : std::vector<Point>{};
  Stroke edge{Color{}, edge_width_, Cap::butt, Join::round};
  const MarkerRun run(renderer);
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    const Marker& m = markers_[i];
    if (!t.shows(m.x, m.y)) continue;                                     // off a log axis
    // A marker is skipped when its face is transparent and its edge is either transparent or has
    // no width.
    if (m.face.a == 0 && (m.edge.a == 0 || edge_width_ <= 0)) continue;  // invisible (still counted for limits)
    edge.color = m.edge;
    // A width of 0 passes no edge stroke at all. The radius is half the diameter.
    renderer.draw_marker(moved.empty() ? t(m.x, m.y) : moved[i], diameter_ / 2, m.face,
                         edge_width_ > 0 ? &edge : nullptr);
  }
}

void ScatterArtist::add_obstacles(const DataTransform& t, Obstacles& out) const {
  // Whole marker extents, so that a legend placed by the best-location
  // search does not cover half a marker whose centre lies just outside it.
  const std::vector<Point> moved = moves_markers() ? positions(t) : std::vector<Point>{};
  // The edge stroke is centred on the circle, so half its width lies outside it. With diameter 6
  // and edge width 1, r is 3.5 and each box is 7 points wide.
  const double r = diameter_ / 2 + edge_width_ / 2;
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    const Marker& m = markers_[i];
    // Here a marker is left out only when both its face and edge colours are fully transparent;
    // the edge width is not consulted.
    if (!t.shows(m.x, m.y) || (m.face.a == 0 && m.edge.a == 0)) continue;
    const Point at = moved.empty() ? t(m.x, m.y) : moved[i];
    out.boxes.push_back({at.x - r, at.y - r, at.x + r, at.y + r});
  }
}

std::optional<LegendEntry> ScatterArtist::legend_entry() const {
  if (!is_legend_label(label_) || markers_.empty()) return std::nullopt;
  // The legend marker takes the face and edge colours of the first marker.
  return LegendEntry{label_, LegendHandle::marker(markers_.front().face, diameter_, markers_.front().edge, edge_width_)};
}

}  // namespace vesiq::plot
