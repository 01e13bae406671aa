// Horizontal violins with an inner box.

#include "plot/violin.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "plot/axes.hpp"
#include "plot/color_adjust.hpp"
#include "plot/invalid_value.hpp"
#include "plot/renderer.hpp"
#include "plot/ticker.hpp"
#include "stats/kde_curve.hpp"

namespace vesiq::plot {
namespace {

// Length and thickness of the median mark across the box, in points.
constexpr double kMedianLength = 4.6875;
constexpr double kMedianWidth = 1.125;

// Quantile of sorted values by linear interpolation between order statistics.
double quantile(const std::vector<double>& sorted, double q) {
  const double pos = q * static_cast<double>(sorted.size() - 1);
  const std::size_t i = static_cast<std::size_t>(std::floor(pos));
  if (i + 1 >= sorted.size()) return sorted.back();
  return sorted[i] + (pos - static_cast<double>(i)) * (sorted[i + 1] - sorted[i]);
}

ViolinBox box_of(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  ViolinBox b;
  b.q1 = quantile(values, 0.25);
  b.median = quantile(values, 0.5);
  b.q3 = quantile(values, 0.75);
  const double reach = 1.5 * (b.q3 - b.q1);
  b.whisker_low = *std::lower_bound(values.begin(), values.end(), b.q1 - reach);
  b.whisker_high = *(std::upper_bound(values.begin(), values.end(), b.q3 + reach) - 1);
  return b;
}

}  // namespace

ViolinArtist::ViolinArtist(std::vector<ViolinShape> violins, Color line_color, double line_width, bool inner_box,
                           std::vector<LegendEntry> entries)
    : Artist(1),
      violins_(std::move(violins)),
      line_color_(line_color),
      line_width_(line_width),
      inner_box_(inner_box),
      entries_(std::move(entries)) {}

void ViolinArtist::add_bounds(DataBounds& bounds) const {
  for (const ViolinShape& v : violins_) {
    for (double x : v.value) bounds.add_x(x);
    if (v.single_value) bounds.add_x(*v.single_value);
    bounds.add_y(v.center - v.slot_width / 2);
    bounds.add_y(v.center + v.slot_width / 2);
  }
}

void ViolinArtist::draw(Renderer& renderer, const DataTransform& t) const {
  const Stroke outline{line_color_, line_width_, Cap::butt, Join::round};
  std::vector<Point> body;
  for (const ViolinShape& v : violins_) {
    if (v.single_value) {
      renderer.stroke_line(t(*v.single_value, v.center - v.slot_width / 2), t(*v.single_value, v.center + v.slot_width / 2),
                           outline);
      continue;
    }
    body.clear();
    for (std::size_t i = 0; i < v.value.size(); ++i) body.push_back(t(v.value[i], v.center - v.half_width[i]));
    for (std::size_t i = v.value.size(); i-- > 0;) body.push_back(t(v.value[i], v.center + v.half_width[i]));
    renderer.fill_polygon(body, v.fill, &outline);
    if (!inner_box_) continue;
    const ViolinBox& b = v.box;
    renderer.stroke_line(t(b.whisker_low, v.center), t(b.whisker_high, v.center),
                         Stroke{line_color_, 1.5 * line_width_, Cap::projecting, Join::round});
    renderer.stroke_line(t(b.q1, v.center), t(b.q3, v.center),
                         Stroke{line_color_, 4.5 * line_width_, Cap::projecting, Join::round});
    const Point m = t(b.median, v.center);
    renderer.stroke_line({m.x, m.y - kMedianLength / 2}, {m.x, m.y + kMedianLength / 2},
                         Stroke{Color{1, 1, 1}, kMedianWidth, Cap::butt, Join::round});
  }
}

ViolinArtist& Axes::violins(std::span<const double> values, const ViolinOptions& o) {
  if (!(o.width > 0) || !std::isfinite(o.width)) throw InvalidValueError("violins: the width must be greater than 0");
  if (!(o.saturation >= 0 && o.saturation <= 1))
    throw InvalidValueError("violins: saturation " + format_number(o.saturation) + " is not between 0 and 1");
  if (!o.row.empty() && o.row.size() != values.size())
    throw std::invalid_argument("violins: " + std::to_string(values.size()) + " values but " +
                                std::to_string(o.row.size()) + " row codes");
  const bool by_hue = !o.hue.empty() || !o.levels.empty();
  const std::vector<Color> colors =
      by_hue ? hue_colors("violins", o.hue, values.size(), o.levels) : std::vector<Color>{resolve(o.color)};
  const Color grey = o.line_color.value_or(palette_grey(colors));

  // Values per (row, level), on log10 for a log axis.
  std::map<std::pair<int, int>, std::vector<double>> groups;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int row = o.row.empty() ? 0 : o.row[i];
    const int level = o.hue.empty() ? 0 : o.hue[i];
    const double v = values[i];
    if (row < 0 || level < 0 || !std::isfinite(v) || (o.log_values && !(v > 0))) continue;
    groups[{row, level}].push_back(o.log_values ? std::log10(v) : v);
  }

  // Dodge when some row holds more than one level.
  bool dodge = false;
  if (o.dodge) {
    dodge = *o.dodge;
  } else {
    std::map<int, int> levels_in_row;
    for (const auto& [key, vals] : groups) dodge = dodge || ++levels_in_row[key.first] > 1;
  }
  const std::size_t slots = dodge ? std::max<std::size_t>(colors.size(), 1) : 1;
  const double slot_width = o.width / static_cast<double>(slots);
  auto back = [&](double v) { return o.log_values ? std::pow(10.0, v) : v; };

  std::vector<ViolinShape> shapes;
  std::vector<std::vector<double>> densities;
  std::map<int, double> group_max;  // normalising maximum per hue level
  for (auto& [key, vals] : groups) {
    ViolinShape s;
    s.row = key.first;
    s.level = key.second;
    s.slot_width = slot_width;
    s.center = s.row + (dodge ? (s.level + 0.5) * slot_width - o.width / 2 : 0.0);
    s.fill = desaturate(colors[s.level], o.saturation);
    const auto curve = stats::kde_curve(vals, o.cut, o.grid_size);
    ViolinBox b = box_of(vals);
    s.box = {back(b.q1), back(b.median), back(b.q3), back(b.whisker_low), back(b.whisker_high)};
    if (!curve) {
      s.single_value = back(vals.front());
      densities.emplace_back();
    } else {
      for (double x : curve->x) s.value.push_back(back(x));
      double& peak = group_max[by_hue ? s.level : 0];
      for (double d : curve->density) peak = std::max(peak, d);
      densities.push_back(curve->density);
    }
    vals = {};
    shapes.push_back(std::move(s));
  }
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const double peak = group_max[by_hue ? shapes[i].level : 0];
    for (double d : densities[i]) shapes[i].half_width.push_back(peak > 0 ? slot_width / 2 * d / peak : 0.0);
  }

  std::vector<LegendEntry> entries;
  if (by_hue)
    for (std::size_t k = 0; k < o.levels.size(); ++k)
      entries.push_back({o.levels[k].label, LegendHandle::patch(desaturate(colors[k], o.saturation), grey, o.line_width)});
  return static_cast<ViolinArtist&>(
      add(std::make_unique<ViolinArtist>(std::move(shapes), grey, o.line_width, o.inner_box, std::move(entries))));
}

}  // namespace vesiq::plot
