// Scatter points coloured by hue level.

#include <cmath>
#include <stdexcept>
#include <string>

#include "plot/marks.hpp"

namespace vesiq::plot {

std::vector<Marker> hue_markers(std::span<const double> x, std::span<const double> y, const ScatterOptions& o) {
  // Mismatched lengths throw before any colour work, and the message gives both counts.
  if (x.size() != y.size())
    throw std::invalid_argument("scatter: x has " + std::to_string(x.size()) + " values but y has " +
                                std::to_string(y.size()));
  // The faces and edges built below are indexed by each point's hue code, so codes are expected to
  // fall within the colours returned here.
  const std::vector<Color> colors = hue_colors("scatter", o.hue, x.size(), o.levels);
  std::vector<PackedColor> faces, edges;
  for (const Color& c : colors) {
    faces.emplace_back(c.faded(o.alpha));
    // The edge takes o.edge_color when one is set and the face colour otherwise; both are faded by
    // the same alpha.
    edges.emplace_back(o.edge_color ? o.edge_color->faded(o.alpha) : c.faded(o.alpha));
  }
  std::vector<Marker> markers;
  markers.reserve(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    // Points with a non-finite coordinate are dropped, so the result can be shorter than x.
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    // Without hue codes every point uses code 0; a negative code, or no colours at all, gives
    // default PackedColor for both face and edge.
    const int code = o.hue.empty() ? 0 : o.hue[i];
    if (code < 0 || colors.empty())
      markers.push_back({x[i], y[i], PackedColor{}, PackedColor{}});
    else
      markers.push_back({x[i], y[i], faces[code], edges[code]});
  }
  return markers;
}

}  // namespace vesiq::plot
