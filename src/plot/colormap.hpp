#pragma once
// Colour maps for a numeric hue: values mapped linearly from their minimum to
// their maximum onto a table of colours, looked up (not interpolated), and the
// brief legend that shows a few round levels of such a hue.
//
//   const plot::Colormap& cmap = plot::viridis();
//   std::vector<plot::Color> colors = cmap.map(density);   // NaN -> transparent
//   ax.scatter(x, y, {.colors = colors, .alpha = 0.5});
//   ax.legend(plot::colormap_legend_entries(density, cmap), {.title = ""});

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/artist.hpp"
#include "plot/color.hpp"

namespace vesiq::plot {

class Colormap {
 public:
  explicit Colormap(std::vector<Color> table);

  std::size_t size() const { return table_.size(); }
  const Color& entry(std::size_t i) const { return table_.at(i); }
  // t in 0..1 (clamped): entry min(floor(size * t), size - 1); NaN gives a
  // fully transparent colour.
  Color at(double t) const;
  // Each value normalised by (v - vmin) / (vmax - vmin) and looked up. When all
  // values are equal every one maps to entry 0. Values that are not finite map
  // to a fully transparent colour.
  Color operator()(double v, double vmin, double vmax) const;
  // The values mapped with vmin / vmax = the minimum and maximum of the finite values.
  std::vector<Color> map(std::span<const double> values) const;

 private:
  std::vector<Color> table_;
};

// The 256-colour perceptually uniform blue-green-yellow map.
const Colormap& viridis();

// The levels of the brief legend of a numeric hue: round values from the
// minimum to the maximum of the finite values (nice steps 1, 1.5, 2, 2.5, 3,
// 4, 5, 6, 8, 10 for about six intervals), only those inside the data range.
std::vector<double> brief_legend_levels(double vmin, double vmax);

// One marker entry per brief level, in its colour, labelled as a plain
// decimal ("0.0010"); `marker_size` in points. The edge defaults to the
// marker's own colour, 1 pt wide, so that a legend marker shows the level's
// colour over 7 pt (the thin white rim of the points themselves would leave
// 5.5 pt of colour in a legend, and a white ring on a black background).
struct ColormapLegendOptions {
  double marker_size = 6;
  double alpha = 1;
  std::optional<Color> edge_color = {};  // default: the marker's colour
  double edge_width = 1;
};
std::vector<LegendEntry> colormap_legend_entries(std::span<const double> values, const Colormap& cmap,
                                                 const ColormapLegendOptions& options = {});

}  // namespace vesiq::plot
