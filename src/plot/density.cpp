// Density curves (filled or as lines).

#include "plot/density.hpp"

#include <cmath>

#include "plot/axes.hpp"
#include "plot/invalid_value.hpp"
#include "plot/renderer.hpp"
#include "stats/kde_curve.hpp"

namespace vesiq::plot {

DensityArtist::DensityArtist(std::vector<DensityShape> curves, bool fill, double fill_alpha, double line_width,
                             ValueAxis value_axis, double zorder)
    : Artist(zorder),
      curves_(std::move(curves)),
      fill_(fill),
      fill_alpha_(fill_alpha),
      line_width_(line_width),
      value_axis_(value_axis) {}

// Places a (value, density) pair in display space, swapping the coordinates when values run along
// y.
Point DensityArtist::at(const DataTransform& t, double value, double density) const {
  return value_axis_ == ValueAxis::x ? t(value, density) : t(density, value);
}

void DensityArtist::add_bounds(DataBounds& bounds) const {
  for (const DensityShape& c : curves_) {
    for (std::size_t i = 0; i < c.value.size(); ++i) {
      if (value_axis_ == ValueAxis::x) {
        bounds.add_point(c.value[i], c.density[i]);
      } else {
        bounds.add_point(c.density[i], c.value[i]);
      }
    }
    // Density 0 is added and made sticky for each curve, so the baseline is always in view and the
    // automatic margin does not extend below it.
    if (value_axis_ == ValueAxis::x) {
      bounds.add_y(0);
      bounds.add_sticky_y(0);
    } else {
      bounds.add_x(0);
      bounds.add_sticky_x(0);
    }
  }
}

void DensityArtist::draw(Renderer& renderer, const DataTransform& t) const {
  std::vector<Point> path;
  // Curves are drawn last to first, so the first curve ends up on top of the others.
  for (auto c = curves_.rbegin(); c != curves_.rend(); ++c) {
    path.clear();
    for (std::size_t i = 0; i < c->value.size(); ++i) path.push_back(at(t, c->value[i], c->density[i]));
    // Outlines of filled shapes get butt caps; bare lines get projecting caps.
    const Stroke outline{c->color, line_width_, fill_ ? Cap::butt : Cap::projecting, Join::round};
    if (fill_) {
      // Closing the path down to density 0 under the last and then the first value turns the curve
      // into the area beneath it.
      path.push_back(at(t, c->value.back(), 0));
      path.push_back(at(t, c->value.front(), 0));
      renderer.fill_polygon(path, c->color.faded(fill_alpha_), &outline);
    } else {
      renderer.stroke_polyline(path, outline);
    }
  }
}

void DensityArtist::add_obstacles(const DataTransform& t, Obstacles& out) const {
  if (fill_) return;  // filled areas do not keep a legend away
  for (const DensityShape& c : curves_) {
    std::vector<Point> line;
    for (std::size_t i = 0; i < c.value.size(); ++i) line.push_back(at(t, c.value[i], c.density[i]));
    out.lines.push_back(std::move(line));
  }
}

// Splits the usable values into one group per colour (by hue code, or a single group without hue),
// estimates each group's curve, and scales its density.
DensityArtist& Axes::kde(std::span<const double> values, const KdeOptions& o) {
  require_opacity("kde", o.fill_alpha);
  if (!(o.cut >= 0) || !std::isfinite(o.cut)) throw InvalidValueError("kde: the cut must be 0 or more");
  const bool by_hue = !o.hue.empty() || !o.levels.empty();
  const std::vector<Color> colors =
      by_hue ? hue_colors("kde", o.hue, values.size(), o.levels) : std::vector<Color>{resolve(o.color)};
  // In log mode non-positive values are dropped, since their log10 is undefined.
  auto usable = [&](double v) { return std::isfinite(v) && (!o.log_values || v > 0); };

  std::vector<std::vector<double>> groups(colors.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!usable(values[i])) continue;
    // total counts every usable value, including ones whose hue code is negative and which join no
    // group.
    ++total;
    const int code = o.hue.empty() ? 0 : o.hue[i];
    // Log mode estimates the density of log10 of the values; points are mapped back with 10^x
    // below while the density heights are kept as estimated.
    if (code >= 0) groups[code].push_back(o.log_values ? std::log10(values[i]) : values[i]);
  }
  std::vector<DensityShape> curves;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const std::size_t n = groups[k].size();
    const auto curve = stats::kde_curve(groups[k], o.cut, o.grid_size);
    // Releases the group's memory once its curve is made.
    groups[k] = {};
    // Groups without a curve are skipped, so there can be fewer curves than colours.
    if (!curve) continue;
    // With common_norm each curve is scaled by its group's share of all usable values: 30 of 120
    // values gives 0.25, so larger groups draw taller curves; otherwise each keeps its own scale.
    const double share = o.common_norm ? static_cast<double>(n) / static_cast<double>(total) : 1.0;
    DensityShape shape;
    shape.color = colors[k];
    for (std::size_t j = 0; j < curve->x.size(); ++j) {
      shape.value.push_back(o.log_values ? std::pow(10.0, curve->x[j]) : curve->x[j]);
      shape.density.push_back(curve->density[j] * share);
    }
    curves.push_back(std::move(shape));
  }
  return static_cast<DensityArtist&>(add(
      std::make_unique<DensityArtist>(std::move(curves), o.fill, o.fill_alpha, o.line_width, o.value_axis, o.zorder)));
}

}  // namespace vesiq::plot
