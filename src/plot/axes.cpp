// Axes: marks, limits, ticks, labels, legend; layout and drawing.

#include "plot/axes.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>

#include "plot/invalid_value.hpp"
#include "plot/renderer.hpp"
#include "plot/ticker.hpp"

namespace vesiq::plot {
namespace {

bool finite(double v) { return std::isfinite(v); }

// Throws invalid_argument naming both arrays and their lengths, such as "bars: x has 3 values but
// heights has 2".
void require_same_size(const char* verb, const char* a_name, std::size_t a, const char* b_name, std::size_t b) {
  if (a != b)
    throw std::invalid_argument(std::string(verb) + ": " + a_name + " has " + std::to_string(a) + " values but " +
                                b_name + " has " + std::to_string(b));
}

// A size of zero means the optional array was left out, so only a non-empty array must match `a`.
void require_optional_size(const char* verb, const char* a_name, std::size_t a, const char* b_name, std::size_t b) {
  if (b != 0) require_same_size(verb, a_name, a, b_name, b);
}

}  // namespace

// Each axes starts in its own one-member x and y groups, which hold a pointer to itself. Both
// margins start from the style's margin.
Axes::Axes(const Style* style)
    : style_(style), x_group_(std::make_shared<Group>(Group{this})), y_group_(std::make_shared<Group>(Group{this})) {
  x_.margin = style_->margin;
  y_.margin = style_->margin;
}

// Runs `f` on the matching Axis of every axes in the group, this one included. This is how limits,
// scale and direction set on one shared axes reach all of them.
template <typename F>
void Axes::for_group(bool x, F&& f) {
  for (Axes* a : x ? *x_group_ : *y_group_) f(x ? a->x_ : a->y_);
}

// The index advances only when a colour is taken from the cycle. With three cycle colours, the
// fourth call returns the first colour again. An empty cycle always yields line_color and leaves
// the index alone.
Color Axes::next_color() {
  if (style_->cycle.empty()) return style_->line_color;
  return style_->cycle[cycle_index_++ % style_->cycle.size()];
}

Color Axes::resolve(const std::optional<Color>& c) { return c ? *c : next_color(); }

// The returned reference stays valid while the vector grows, because the vector holds owning
// pointers and the artist itself does not move.
Artist& Axes::add(std::unique_ptr<Artist> artist) {
  if (!artist) throw std::invalid_argument("Axes::add: no artist given");
  artists_.push_back(std::move(artist));
  return *artists_.back();
}

// --- marks ---------------------------------------------------------------------

BarArtist& Axes::bars(std::span<const double> x, std::span<const double> heights, const BarOptions& o) {
  require_same_size("bars", "x", x.size(), "heights", heights.size());
  require_optional_size("bars", "x", x.size(), "bottom", o.bottom.size());
  require_optional_size("bars", "x", x.size(), "colors", o.colors.size());
  // When per-bar colours are given, the colour cycle is not consulted, so the next mark still gets
  // the colour it would have had.
  const Color base = o.colors.empty() ? resolve(o.color) : Color{};
  std::vector<BarRect> rects;
  rects.reserve(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double bottom = o.bottom.empty() ? 0.0 : o.bottom[i];
    // A bar with any non-finite value is dropped without leaving a gap. A non-finite width drops
    // every bar.
    if (!finite(x[i]) || !finite(heights[i]) || !finite(bottom) || !finite(o.width)) continue;
    const Color c = (o.colors.empty() ? base : o.colors[i]).faded(o.alpha);
    // For example, x = 2 and width = 0.5 give the span 1.75 to 2.25. A negative height gives a
    // rectangle whose top lies below its bottom.
    rects.push_back({x[i] - o.width / 2, x[i] + o.width / 2, bottom, bottom + heights[i], c});
  }
  std::optional<Color> edge;
  if (o.edge_color) edge = o.edge_color->faded(o.alpha);
  return static_cast<BarArtist&>(add(std::make_unique<BarArtist>(std::move(rects), edge, o.edge_width, o.label, o.zorder)));
}

ErrorBarArtist& Axes::error_bars(std::span<const double> x, std::span<const double> y, std::span<const double> err,
                      const ErrorBarOptions& o) {
  // Symmetric bars pass the same array as both the lower and the upper error.
  return error_bars(x, y, err, err, o);
}

ErrorBarArtist& Axes::error_bars(std::span<const double> x, std::span<const double> y, std::span<const double> below,
                      std::span<const double> above, const ErrorBarOptions& o) {
  require_same_size("error_bars", "x", x.size(), "y", y.size());
  require_same_size("error_bars", "x", x.size(), "lower errors", below.size());
  require_same_size("error_bars", "x", x.size(), "upper errors", above.size());
  std::vector<ErrorBar> bars;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The sign check runs before the finiteness check, so a negative error throws even at a point
    // that would be skipped. NaN errors fail both comparisons and are dropped by the check below
    // instead.
    if (below[i] < 0 || above[i] < 0)
      throw std::invalid_argument("error_bars: error lengths must not be negative (value " + std::to_string(i) +
                                  " is " + format_number(std::min(below[i], above[i])) + ")");
    const double low = y[i] - below[i], high = y[i] + above[i];
    if (!finite(x[i]) || !finite(low) || !finite(high)) continue;
    bars.push_back({x[i], low, high});
  }
  // Error bars do not take a colour from the cycle. They fall back to the style's line colour.
  const Color color = o.color ? *o.color : style_->line_color;
  return static_cast<ErrorBarArtist&>(add(std::make_unique<ErrorBarArtist>(std::move(bars), color, o.line_width, o.cap_size, o.cap_thickness, o.label,
                                       o.zorder)));
}

LineArtist& Axes::line(std::span<const double> x, std::span<const double> y, const LineOptions& o) {
  require_same_size("line", "x", x.size(), "y", y.size());
  // A non-finite point starts a new run only when the current run is non-empty, so a stretch of
  // missing values splits the line once. For example, y = 1, NaN, NaN, 2, 3 gives the runs {1} and
  // {2, 3}.
  std::vector<std::vector<Point>> runs(1);
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (finite(x[i]) && finite(y[i])) {
      runs.back().push_back({x[i], y[i]});
    } else if (!runs.back().empty()) {
      runs.emplace_back();
    }
  }
  // An empty run can remain only when no point was valid or the last points were missing. Removing
  // it keeps every run non-empty.
  std::erase_if(runs, [](const auto& r) { return r.empty(); });
  const Stroke stroke{resolve(o.color).faded(o.alpha), o.width, o.cap, o.join};
  return static_cast<LineArtist&>(add(std::make_unique<LineArtist>(std::move(runs), stroke, o.label, o.zorder)));
}

LineArtist& Axes::segments(std::span<const Segment> segs, const LineOptions& o) {
  std::vector<std::vector<Point>> runs;
  // Each finite segment becomes its own two-point run, so segments are never joined to one
  // another.
  for (const Segment& s : segs) {
    if (finite(s.x0) && finite(s.y0) && finite(s.x1) && finite(s.y1))
      runs.push_back({{s.x0, s.y0}, {s.x1, s.y1}});
  }
  const Stroke stroke{resolve(o.color).faded(o.alpha), o.width, o.cap, o.join};
  return static_cast<LineArtist&>(add(std::make_unique<LineArtist>(std::move(runs), stroke, o.label, o.zorder)));
}

namespace {
// The edge is faded by the same alpha as the face. When no edge colour is given, the edge uses the
// face colour.
std::vector<Marker> make_markers(const char* verb, std::span<const double> x, std::span<const double> y,
                                 const Color& base, std::span<const Color> colors, double alpha,
                                 const std::optional<Color>& edge) {
  require_same_size(verb, "x", x.size(), "y", y.size());
  require_optional_size(verb, "x", x.size(), "colors", colors.size());
  std::vector<Marker> markers;
  markers.reserve(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    const Color face = (colors.empty() ? base : colors[i]).faded(alpha);
    markers.push_back({x[i], y[i], face, edge ? edge->faded(alpha) : face});
  }
  return markers;
}
}  // namespace

ScatterArtist& Axes::scatter(std::span<const double> x, std::span<const double> y, const ScatterOptions& o) {
  // Any hue or levels input sends the markers through hue_markers. The plain colour and colours
  // options are then not used.
  require_opacity("scatter", o.alpha);
  if (!o.hue.empty() || !o.levels.empty())
    return static_cast<ScatterArtist&>(
        add(std::make_unique<ScatterArtist>(hue_markers(x, y, o), o.size, o.edge_width, o.label, o.zorder)));
  const Color base = o.colors.empty() ? resolve(o.color) : Color{};
  return static_cast<ScatterArtist&>(add(std::make_unique<ScatterArtist>(make_markers("scatter", x, y, base, o.colors, o.alpha, o.edge_color), o.size,
                                      o.edge_width, o.label, o.zorder)));
}

SwarmArtist& Axes::swarm(std::span<const double> x, std::span<const double> y, const SwarmOptions& o) {
  const Color base = o.colors.empty() ? resolve(o.color) : Color{};
  return static_cast<SwarmArtist&>(add(std::make_unique<SwarmArtist>(make_markers("swarm", x, y, base, o.colors, o.alpha, o.edge_color), o.size,
                                    o.edge_width, o.width, o.label, o.zorder)));
}

// --- axes settings ---------------------------------------------------------------

void Axes::set_xlim(Limits limits) {
  for_group(true, [&](Axis& a) { a.fixed = limits; });
}
void Axes::set_ylim(Limits limits) {
  for_group(false, [&](Axis& a) { a.fixed = limits; });
}
void Axes::set_x_inverted(bool inverted) {
  for_group(true, [&](Axis& a) { a.inverted = inverted; });
}
void Axes::set_y_inverted(bool inverted) {
  for_group(false, [&](Axis& a) { a.inverted = inverted; });
}

void Axes::set_xscale(std::unique_ptr<Scale> scale) {
  // A null scale is ignored. Otherwise the unique_ptr becomes one shared_ptr, so every axes in the
  // group uses the same scale object.
  if (!scale) return;
  std::shared_ptr<const Scale> shared = std::move(scale);
  for_group(true, [&](Axis& a) { a.set_scale(shared); });
}
void Axes::set_yscale(std::unique_ptr<Scale> scale) {
  if (!scale) return;
  std::shared_ptr<const Scale> shared = std::move(scale);
  for_group(false, [&](Axis& a) { a.set_scale(shared); });
}
void Axes::set_xscale(ScaleType type) { set_xscale(make_scale(type)); }
void Axes::set_yscale(ScaleType type) { set_yscale(make_scale(type)); }

// Every member of the other group takes this axes' x scale, fixed limits and direction, and joins
// this group. For example, if A shares with B, and B already shares with C, then B and C take A's
// settings and all three hold one group {A, B, C}. Sharing with itself, or with an axes already in
// the group, does nothing.
void Axes::share_x(Axes& other) {
  if (&other == this || x_group_ == other.x_group_) return;
  const std::shared_ptr<Group> joined = x_group_;
  const Group members = *other.x_group_;  // a copy: the loop lets go of the old group
  for (Axes* a : members) {
    a->x_.set_scale(x_.shared_scale());
    a->x_.fixed = x_.fixed;
    a->x_.inverted = x_.inverted;
    a->x_group_ = joined;
    joined->push_back(a);
  }
}

void Axes::share_y(Axes& other) {
  if (&other == this || y_group_ == other.y_group_) return;
  const std::shared_ptr<Group> joined = y_group_;
  const Group members = *other.y_group_;  // a copy: the loop lets go of the old group
  for (Axes* a : members) {
    a->y_.set_scale(y_.shared_scale());
    a->y_.fixed = y_.fixed;
    a->y_.inverted = y_.inverted;
    a->y_group_ = joined;
    joined->push_back(a);
  }
}

void Axes::set_xticks(std::span<const double> positions, std::span<const std::string> labels) {
  require_optional_size("set_xticks", "positions", positions.size(), "labels", labels.size());
  x_.set_ticks(positions, labels);
}

void Axes::set_yticks(std::span<const double> positions, std::span<const std::string> labels) {
  require_optional_size("set_yticks", "positions", positions.size(), "labels", labels.size());
  y_.set_ticks(positions, labels);
}

// The ticks are set on this axis only. The fixed limits that set_categories may have set are then
// pushed to the whole group through set_xlim.
void Axes::set_x_categories(std::span<const std::string> names, CategoryOptions options) {
  x_.set_categories(names, options);
  set_xlim(x_.fixed);
}

// Axis::set_categories already inverts this vertical axis. This call spreads the inversion, and
// the limits above, to every axes sharing y.
void Axes::set_y_categories(std::span<const std::string> names, CategoryOptions options) {
  y_.set_categories(names, options);
  set_ylim(y_.fixed);
  set_y_inverted(true);
}

void Axes::set_xtick_labels(TickLabelOptions options) { x_.set_tick_label_options(options); }
void Axes::set_ytick_labels(TickLabelOptions options) { y_.set_tick_label_options(options); }
void Axes::set_xlabel(std::string text) { x_.set_label(std::move(text)); }
void Axes::set_ylabel(std::string text) { y_.set_label(std::move(text)); }
void Axes::set_title(std::string text) { title_ = std::move(text); }
void Axes::set_spines(Spines spines) { spines_ = spines; }

void Axes::set_margins(double x, double y) {
  // The negated comparisons also reject NaN.
  if (!(x > -0.5) || !(y > -0.5)) throw std::invalid_argument("margins must be greater than -0.5");
  x_.margin = x;
  y_.margin = y;
}

// Entries whose artist reports listed_last go after all the others. Each part keeps the order in
// which the artists were added, and unlabelled artists give no entry.
std::vector<LegendEntry> Axes::labelled_entries() const {
  std::vector<LegendEntry> first, last;
  for (const auto& a : artists_) {
    if (auto e = a->legend_entry()) (a->listed_last() ? last : first).push_back(std::move(*e));
  }
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

void Axes::legend(LegendOptions options) {
  std::vector<LegendEntry> entries = labelled_entries();
  // Reversing happens after the listed-last entries are moved to the end, so those entries come
  // first in a reversed legend.
  if (options.reverse) std::reverse(entries.begin(), entries.end());
  // A later call replaces any earlier legend.
  legend_.emplace(std::move(entries), std::move(options));
}

void Axes::legend(std::vector<LegendEntry> entries, LegendOptions options) {
  legend_.emplace(std::move(entries), std::move(options));
}

// --- limits ----------------------------------------------------------------------

ViewLimits Axes::view_of(bool x) const {
  // The data interval is united over every axes in the group. Each axes measures its own marks
  // with its own two scales. The sticky edges of all members are pooled.
  Interval data;
  std::vector<double> sticky;
  for (const Axes* member : x ? *x_group_ : *y_group_) {
    DataBounds bounds(member->x_.scale(), member->y_.scale());
    for (const auto& a : member->artists_) a->add_bounds(bounds);
    data.add(x ? bounds.x : bounds.y);
    const std::vector<double>& s = x ? bounds.sticky_x : bounds.sticky_y;
    sticky.insert(sticky.end(), s.begin(), s.end());
  }
  // This axes' own axis settings turn the pooled data into the view. Shared members hold the same
  // settings, so they arrive at the same view.
  return (x ? x_ : y_).view(data, std::move(sticky));
}

ViewLimits Axes::xlim() const { return view_of(true); }
ViewLimits Axes::ylim() const { return view_of(false); }

// --- layout ------------------------------------------------------------------------

Obstacles Axes::obstacles(const DataTransform& t) const {
  Obstacles o;
  for (const auto& a : artists_) a->add_obstacles(t, o);
  return o;
}

namespace {

// A legend beside the plot area, on its right, may reach down (or up) to the
// tick labels of the x axis, whose right-most label sticks out past the
// area's corner: it moves right, `gap` clear of every tick label and
// exponent text it would cover. A legend inside the area never meets them.
void clear_axis_texts(LegendLayout& legend, const AxesLayout& L, double gap) {
  // A legend whose left edge lies left of the area's right edge counts as inside the area and
  // stays where it is.
  if (legend.frame.x0 < L.area.x1) return;
  std::vector<Box> texts;
  for (const AxisLayout* axis : {&L.x, &L.y}) {
    for (const PlacedText& t : axis->tick_labels) texts.push_back(t.box);
    for (const PlacedText& t : axis->minor_tick_labels) texts.push_back(t.box);
    texts.push_back(axis->offset_text.box);
  }
  // Moving right can bring a text further right into reach: until none is.
  for (bool moved = true; moved;) {
    moved = false;
    for (const Box& t : texts) {
      if (t.empty() || !legend.frame.overlaps_strictly(Box{t.x0 - gap, t.y0, t.x1 + gap, t.y1})) continue;
      // The legend's left edge moves to `gap` past the text's right edge. For example, text ending
      // at 410 with a gap of 5 moves a frame that starts at 400 right by 15.
      legend = legend.moved(t.x1 + gap - legend.frame.x0, 0);
      moved = true;
    }
  }
}

}  // namespace

// The order matters here: the view limits give the transform, the transform places the axis texts,
// and the legend is cleared of those texts last.
AxesLayout Axes::layout(const Box& area) const {
  AxesLayout out;
  out.area = area;
  const ViewLimits xv = view_of(true), yv = view_of(false);
  // An inverted axis swaps its ends, so the transform maps the maximum to the area's left or
  // bottom edge.
  auto oriented = [](ViewLimits v, bool inverted) {
    return inverted ? std::pair{v.max, v.min} : std::pair{v.min, v.max};
  };
  out.transform = DataTransform(area, oriented(xv, x_.inverted), oriented(yv, y_.inverted), &x_.scale(),
                                &y_.scale());
  out.x = x_.layout(area, out.transform, *style_);
  out.y = y_.layout(area, out.transform, *style_);

  const Style& s = *style_;
  const TextStyle title_style{s.title_size, s.text_color, s.font_family};
  const Point title_at{(area.x0 + area.x1) / 2, area.y0 - s.title_pad};
  out.title = place_text(title_, title_style, title_at, HAlign::center, VAlign::baseline);
  // Keep the title clear of the y axis' "1e6" text.
  if (!out.title.box.empty() && !out.y.offset_text.box.empty() &&
      out.title.box.overlaps_strictly(out.y.offset_text.box)) {
    // y grows downward. The lift is how far the title's bottom reaches below the top of the offset
    // text, and raising the title by that much makes the two just touch.
    const double lift = out.title.box.y1 - out.y.offset_text.box.y0;
    out.title = place_text(title_, title_style, {title_at.x, title_at.y - lift}, HAlign::center, VAlign::baseline);
  }

  // A legend with no entries and no title is not laid out, so it is neither drawn nor counted in
  // tight_box.
  if (legend_ && (!legend_->entries().empty() || !legend_->options().title.empty())) {
    // Only Loc::best needs the marks' extents, so they are gathered only then.
    const Obstacles obs = legend_->options().loc == Loc::best ? obstacles(out.transform) : Obstacles{};
    out.legend = legend_->layout(area, obs, s);
    // The clearance gap is a pad measured in legend font sizes, multiplied out into display units.
    clear_axis_texts(*out.legend, out, s.legend_border_axes_pad * s.legend_font_size);
  }
  return out;
}

Box AxesLayout::tight_box(bool for_layout, const Style& style, const Spines& spines) const {
  Box b = area;
  b = b.united(x.extent(area, style, spines.on(x.side), for_layout));
  b = b.united(y.extent(area, style, spines.on(y.side), for_layout));
  Box tl = title.box;
  // Collapsing the title's box to its horizontal centre keeps its height but drops its width, so a
  // long title cannot widen the tight layout.
  if (for_layout && !tl.empty()) tl.x0 = tl.x1 = (tl.x0 + tl.x1) / 2;
  b = b.united(tl);
  if (legend) b = b.united(legend->frame);
  return b;
}

// --- drawing -------------------------------------------------------------------------

void Axes::draw(Renderer& renderer, const AxesLayout& L) const {
  const Style& s = *style_;
  // The face is filled first, so every item is drawn over it.
  renderer.fill_rect(L.area, s.axes_face);

  // Everything in one list ordered by z-order; ties keep this order: marks,
  // spines, axes, title, legend.
  enum class Kind { artist, axes_lines, spines, title, legend };
  struct Item {
    double z;
    Kind kind;
    std::size_t index;
  };
  std::vector<Item> items;
  for (std::size_t i = 0; i < artists_.size(); ++i) items.push_back({artists_[i]->zorder(), Kind::artist, i});
  items.push_back({2.5, Kind::spines, 0});
  items.push_back({1.5, Kind::axes_lines, 0});
  items.push_back({3, Kind::title, 0});
  if (L.legend) items.push_back({5, Kind::legend, 0});
  // The stable sort keeps the push order among equal z values. An artist whose zorder is below 1.5
  // is drawn under the ticks, the axis labels and the spines.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });

  const Box& a = L.area;
  for (const Item& item : items) {
    switch (item.kind) {
      case Kind::artist: {
        const Artist& artist = *artists_[item.index];
        // Clipping is pushed and popped around each clipped artist separately, so the clip never
        // reaches the axis texts or the legend.
        if (artist.clipped()) renderer.push_clip(a);
        artist.draw(renderer, L.transform);
        if (artist.clipped()) renderer.pop_clip();
        break;
      }
      case Kind::axes_lines: {
        x_.draw(renderer, a, L.x, s);
        y_.draw(renderer, a, L.y, s);
        renderer.draw_text(L.x.offset_text);
        renderer.draw_text(L.y.offset_text);
        renderer.draw_text(L.x.label);
        renderer.draw_text(L.y.label);
        break;
      }
      case Kind::spines: {
        const Stroke spine{s.axes_edge, s.spine_width, Cap::projecting, Join::miter};
        // y grows downward: a.y1 is the bottom edge of the area and a.y0 the top.
        if (spines_.left) renderer.stroke_line({a.x0, a.y1}, {a.x0, a.y0}, spine);
        if (spines_.right) renderer.stroke_line({a.x1, a.y1}, {a.x1, a.y0}, spine);
        if (spines_.bottom) renderer.stroke_line({a.x0, a.y1}, {a.x1, a.y1}, spine);
        if (spines_.top) renderer.stroke_line({a.x0, a.y0}, {a.x1, a.y0}, spine);
        break;
      }
      case Kind::title: renderer.draw_text(L.title); break;
      case Kind::legend: legend_->draw(renderer, *L.legend, s); break;
    }
  }
}

}  // namespace vesiq::plot
