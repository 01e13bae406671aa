#pragma once
// Density curves: the Gaussian KDE of each hue level's values, filled down to
// zero with an outline (the marginal panels of a joint plot) or as lines.
// With common normalisation each curve's area is its level's share of all the
// values passed, values outside the hue order included; curves are drawn in
// reverse hue order, so the first level is on top.
//
//   top.kde(x, {.hue = codes, .levels = levels});                          // values along x
//   right.kde(y, {.hue = codes, .levels = levels, .value_axis = plot::ValueAxis::y});

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/artist.hpp"
#include "plot/hue.hpp"
#include "plot/value_axis.hpp"

namespace vesiq::plot {

struct KdeOptions {
  std::span<const int> hue = {};  // hue level per value (negative: counted, not drawn)
  std::span<const HueLevel> levels = {};
  std::optional<Color> color = {};  // without hue; default: the next colour of the cycle
  double cut = 3;                   // grid from min - cut bw to max + cut bw
  std::size_t grid_size = 200;
  bool fill = true;
  double fill_alpha = 0.25;  // opacity of the fill; the outline is opaque
  double line_width = 1.0;
  bool common_norm = true;  // areas = share of all values; otherwise each curve has area 1
  ValueAxis value_axis = ValueAxis::x;
  bool log_values = false;  // estimate on log10 of the (positive) values, for a log axis
  double zorder = 1;
};

struct DensityShape {
  std::vector<double> value = {};    // grid, in data units
  std::vector<double> density = {};  // scaled height at each grid point
  Color color;                       // opaque level colour
};

class DensityArtist final : public Artist {
 public:
  DensityArtist(std::vector<DensityShape> curves, bool fill, double fill_alpha, double line_width,
                ValueAxis value_axis, double zorder);

  // In hue order (levels without a curve left out).
  const std::vector<DensityShape>& curves() const { return curves_; }

  void add_bounds(DataBounds& bounds) const override;
  void draw(Renderer& renderer, const DataTransform& t) const override;
  void add_obstacles(const DataTransform& t, Obstacles& out) const override;

 private:
  Point at(const DataTransform& t, double value, double density) const;
  std::vector<DensityShape> curves_;
  bool fill_;
  double fill_alpha_, line_width_;
  ValueAxis value_axis_;
};

}  // namespace vesiq::plot
