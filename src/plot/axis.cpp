// One axis: limits, ticks and labels, laid out and drawn on its side.

#include "plot/axis.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "plot/artist.hpp"
#include "plot/renderer.hpp"
#include "plot/ticker.hpp"

namespace vesiq::plot {

void Axis::set_side(Side side) {
  // Only bottom and top, or left and right, can be swapped. A horizontal axis cannot become
  // vertical.
  if (is_horizontal(side) != is_horizontal(side_))
    throw std::invalid_argument("an axis can only move to the opposite side of the plot area");
  side_ = side;
}

void Axis::set_scale(std::shared_ptr<const Scale> scale) {
  // A null scale is ignored, so the axis always keeps a scale to work with.
  if (scale) scale_ = std::move(scale);
}

void Axis::set_ticks(std::span<const double> positions, std::span<const std::string> labels) {
  if (!labels.empty() && labels.size() != positions.size())
    throw std::invalid_argument("ticks: " + std::to_string(positions.size()) + " positions but " +
                                std::to_string(labels.size()) + " labels");
  // Fixed positions replace automatic ticks even when the span is empty. An empty span then leaves
  // the axis with no major ticks.
  tick_positions_ = std::vector<double>(positions.begin(), positions.end());
  tick_labels_.assign(labels.begin(), labels.end());
}

void Axis::set_categories(std::span<const std::string> names, CategoryOptions options) {
  std::vector<double> positions(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) positions[i] = static_cast<double>(i);
  set_ticks(positions, names);
  // For example, three names give ticks at 0, 1 and 2 and, with half_unit_limits, fixed limits of
  // -0.5 to 2.5. Each category then gets one unit of width.
  if (options.half_unit_limits) fixed = {-0.5, static_cast<double>(names.size()) - 0.5};
  // Categories read from the top down on a vertical axis.
  if (!is_horizontal(side_)) inverted = true;
}

// --- limits ----------------------------------------------------------------------

ViewLimits Axis::view(const Interval& data, std::vector<double> sticky) const {
  const Scale& sc = *scale_;
  // A limit the scale cannot show (zero on a log axis) leaves that end automatic.
  std::optional<double> fixed_min = fixed.min, fixed_max = fixed.max;
  // Dropping a limit the scale does not accept turns only that end back to automatic.
  if (fixed_min && !sc.accepts(*fixed_min)) fixed_min.reset();
  if (fixed_max && !sc.accepts(*fixed_max)) fixed_max.reset();

  const bool log = sc.type() == ScaleType::log;
  // These are the ends used when nothing else applies: no data and no fixed limits give 0 to 1, or
  // 1 to 10 on a log axis.
  double lo = log ? 1 : 0, hi = log ? 10 : 1;
  if (fixed_min && fixed_max) {
    lo = *fixed_min;
    hi = *fixed_max;
  } else {
    if (!data.empty()) {
      auto [x0, x1] = sc.widen(data.min, data.max);
      std::sort(sticky.begin(), sticky.end());
      // The tolerance is relative to the size of the data. It lets a sticky value that is only a
      // rounding error outside the data still bound it.
      const double tol = 1e-5 * std::max({std::abs(x0), std::abs(x1), std::abs(x1 - x0)});
      std::optional<double> low_bound, high_bound;
      // The values are sorted, so the last one kept is the largest at or below the data minimum.
      // The loop below stops at the smallest at or above the data maximum.
      for (double s : sticky)
        if (s < x0 + tol) low_bound = s;  // the largest below the data minimum
      for (double s : sticky) {
        if (s >= x1 - tol) {
          high_bound = s;  // the smallest above the data maximum
          break;
        }
      }
      const double t0 = sc.forward(x0), t1 = sc.forward(x1);
      // The margin is taken in the scale's transformed space, so it looks the same on linear and
      // log axes. For example, linear data from 0 to 10 with margin 0.05 gives -0.5 to 10.5.
      double delta = (t1 - t0) * margin;
      if (!std::isfinite(delta)) delta = 0;
      lo = sc.inverse(t0 - delta);
      hi = sc.inverse(t1 + delta);
      // Sticky bounds cut the margin back. For example, bars starting at 0 with a sticky 0 keep
      // the lower limit at 0 instead of -0.5.
      if (low_bound) lo = std::max(lo, *low_bound);
      if (high_bound) hi = std::min(hi, *high_bound);
    }
    // A single fixed end overrides the automatic value only at its own end.
    if (fixed_min) lo = *fixed_min;
    if (fixed_max) hi = *fixed_max;
  }
  // The test is true when lo equals hi, and also when either is NaN. Such a view is widened into a
  // usable range: by the scale on a log axis, and by nonsingular otherwise.
  if (!(lo < hi) && !(lo > hi)) std::tie(lo, hi) = log ? sc.widen(lo, hi) : nonsingular(lo, hi);
  return {lo, hi};
}

// --- layout ------------------------------------------------------------------------

namespace {

ScaleTicks ticks_for(const Scale& scale, const std::optional<std::vector<double>>& fixed,
                     const std::vector<std::string>& fixed_labels, double v0, double v1, double length,
                     double label_size, bool horizontal) {
  const double lo = std::min(v0, v1), hi = std::max(v0, v1);
  // Without fixed positions, the scale picks both the ticks and their labels.
  if (!fixed) return scale.ticks(lo, hi, length, label_size, horizontal);
  ScaleTicks out;
  // Scale-made labels cover all fixed positions before filtering, and are matched to them by
  // index.
  const std::vector<std::string> labels = fixed_labels.empty() ? scale.labels_for(*fixed, lo, hi) : fixed_labels;
  // Markup is turned on only for labels the log scale made itself. Labels the caller gave are
  // shown as plain text.
  out.markup = fixed_labels.empty() && scale.type() == ScaleType::log;
  // Positions within a tolerance of 1e-10 of the span outside the view still get ticks, so ticks
  // exactly on a limit survive rounding.
  const double tol = 1e-10 * (hi - lo);
  for (std::size_t i = 0; i < fixed->size(); ++i) {
    const double t = (*fixed)[i];
    if (std::isfinite(t) && t >= lo - tol && t <= hi + tol) {
      out.major.push_back(t);
      // A position with no label at its index still gets a tick, with an empty label.
      out.labels.push_back(i < labels.size() ? labels[i] : std::string());
    }
  }
  return out;
}

}  // namespace

AxisLayout Axis::layout(const Box& area, const DataTransform& t, const Style& s) const {
  AxisLayout out;
  out.side = side_;
  const bool horizontal = is_horizontal(side_);
  const auto [v0, v1] = horizontal ? t.xview() : t.yview();
  const double length = horizontal ? area.width() : area.height();
  const ScaleTicks ts =
      ticks_for(*scale_, tick_positions_, tick_labels_, v0, v1, length, s.font_size, horizontal);
  auto along = [&](double v) { return horizontal ? t.x(v) : t.y(v); };

  TextStyle tick_text{s.font_size, s.tick_color, s.font_family};
  tick_text.markup = ts.markup;
  // Outward from the plot area: +1 below and right, -1 above and left.
  const double dir = (side_ == Side::bottom || side_ == Side::right) ? 1 : -1;
  const double edge = side_ == Side::bottom ? area.y1 : side_ == Side::top ? area.y0
                      : side_ == Side::left ? area.x0 : area.x1;
  const double label_at = edge + dir * (s.tick_length + s.tick_pad);
  // Each placed tick label pushes `outer` further out. The axis label is then set beyond the
  // farthest one.
  double outer = edge + dir * s.tick_length;  // the far side of ticks and tick labels

  const TickLabelOptions& o = tick_label_options_;
  auto place_label = [&](const std::string& text, double pos) {
    PlacedText label;
    switch (side_) {
      case Side::bottom:
        label = place_text(text, tick_text, {pos, label_at}, o.ha.value_or(HAlign::center), VAlign::top, o.rotation);
        break;
      case Side::top:
        label = place_text(text, tick_text, {pos, label_at}, o.ha.value_or(HAlign::center), VAlign::bottom, o.rotation);
        break;
      case Side::left:
        label = place_text(text, tick_text, {label_at, pos}, o.ha.value_or(HAlign::right), VAlign::center_baseline,
                           o.rotation);
        break;
      case Side::right:
        label = place_text(text, tick_text, {label_at, pos}, o.ha.value_or(HAlign::left), VAlign::center_baseline,
                           o.rotation);
        break;
    }
    // An empty label box does not move `outer`, so a blank label leaves no space.
    if (!label.box.empty()) {
      switch (side_) {
        case Side::bottom: outer = std::max(outer, label.box.y1); break;
        case Side::top: outer = std::min(outer, label.box.y0); break;
        case Side::left: outer = std::min(outer, label.box.x0); break;
        case Side::right: outer = std::max(outer, label.box.x1); break;
      }
    }
    return label;
  };

  // Hiding ticks and hiding their labels are independent. The major labels are indexed in step
  // with the major positions.
  for (std::size_t i = 0; i < ts.major.size(); ++i) {
    const double pos = along(ts.major[i]);
    if (ticks_visible_) out.ticks.push_back(pos);
    if (tick_labels_visible_) out.tick_labels.push_back(place_label(ts.labels[i], pos));
  }
  if (minor_visible_) {
    for (std::size_t i = 0; i < ts.minor.size(); ++i) {
      const double pos = along(ts.minor[i]);
      if (ticks_visible_) out.minor_ticks.push_back(pos);
      if (tick_labels_visible_)
        out.minor_tick_labels.push_back(place_label(i < ts.minor_labels.size() ? ts.minor_labels[i] : "", pos));
    }
  }

  const TextStyle label_text{s.font_size, s.label_color, s.font_family};
  // The offset text, such as a shared exponent, is hidden whenever the tick labels are hidden.
  const std::string offset = tick_labels_visible_ ? ts.offset_text : std::string();
  const std::string label = label_visible_ ? label_ : std::string();
  const double cx = (area.x0 + area.x1) / 2, cy = (area.y0 + area.y1) / 2;
  switch (side_) {
    case Side::bottom:
      // The offset text sits at the area's right end, just past the outermost tick label.
      out.offset_text = place_text(offset, tick_text, {area.x1, outer + s.offset_text_pad}, HAlign::right, VAlign::top);
      out.label = place_text(label, label_text, {cx, outer + s.label_pad}, HAlign::center, VAlign::top);
      break;
    case Side::top:
      out.offset_text = place_text(offset, tick_text, {area.x1, outer - s.offset_text_pad}, HAlign::right,
                                   VAlign::bottom);
      out.label = place_text(label, label_text, {cx, outer - s.label_pad}, HAlign::center, VAlign::bottom);
      break;
    case Side::left:
      // On a vertical axis the offset text sits above the top corner of the area, not beside the
      // tick labels.
      out.offset_text = place_text(offset, tick_text, {area.x0, area.y0 - s.offset_text_pad}, HAlign::left,
                                   VAlign::baseline);
      // The y label is turned 90 degrees about its anchor and placed `label_pad` outside the
      // widest tick label.
      out.label = place_text(label, label_text, {outer - s.label_pad, cy}, HAlign::center, VAlign::bottom, 90,
                             RotationMode::anchor);
      break;
    case Side::right:
      out.offset_text = place_text(offset, tick_text, {area.x1, area.y0 - s.offset_text_pad}, HAlign::right,
                                   VAlign::baseline);
      out.label = place_text(label, label_text, {outer + s.label_pad, cy}, HAlign::center, VAlign::top, 90,
                             RotationMode::anchor);
      break;
  }
  return out;
}

Box AxisLayout::extent(const Box& area, const Style& style, bool line, bool for_layout) const {
  Box b;
  // The tick band is counted when the spine on this side is drawn, or when there are ticks, even
  // with no tick labels.
  if (line || !ticks.empty()) {
    const double len = style.tick_length;
    switch (side) {
      case Side::bottom: b = Box{area.x0, area.y1, area.x1, area.y1 + len}; break;
      case Side::top: b = Box{area.x0, area.y0 - len, area.x1, area.y0}; break;
      case Side::left: b = Box{area.x0 - len, area.y0, area.x0, area.y1}; break;
      case Side::right: b = Box{area.x1, area.y0, area.x1 + len, area.y1}; break;
    }
  }
  for (const PlacedText& t : tick_labels) b = b.united(t.box);
  for (const PlacedText& t : minor_tick_labels) b = b.united(t.box);
  b = b.united(offset_text.box);
  Box l = label.box;
  // For tight layout, only the label's depth away from the axis counts: a horizontal axis keeps
  // its label's height, and a vertical axis keeps its label's width.
  if (for_layout && !l.empty()) {
    if (is_horizontal(side))
      l.x0 = l.x1 = (l.x0 + l.x1) / 2;
    else
      l.y0 = l.y1 = (l.y0 + l.y1) / 2;
  }
  return b.united(l);
}

// --- drawing -------------------------------------------------------------------------

void Axis::draw(Renderer& renderer, const Box& a, const AxisLayout& L, const Style& s) const {
  auto ticks = [&](const std::vector<double>& at, double length, double width) {
    const Stroke stroke{s.tick_color, width, Cap::butt, Join::round};
    for (double p : at) {
      switch (L.side) {
        case Side::bottom: renderer.stroke_line({p, a.y1}, {p, a.y1 + length}, stroke); break;
        case Side::top: renderer.stroke_line({p, a.y0}, {p, a.y0 - length}, stroke); break;
        case Side::left: renderer.stroke_line({a.x0, p}, {a.x0 - length, p}, stroke); break;
        case Side::right: renderer.stroke_line({a.x1, p}, {a.x1 + length, p}, stroke); break;
      }
    }
  };
  // Minor ticks are drawn first, so major ticks lie over them where they meet.
  ticks(L.minor_ticks, s.minor_tick_length, s.minor_tick_width);
  ticks(L.ticks, s.tick_length, s.tick_width);
  for (const PlacedText& t : L.tick_labels) renderer.draw_text(t);
  for (const PlacedText& t : L.minor_tick_labels) renderer.draw_text(t);
}

}  // namespace vesiq::plot
