/*
 * Computes the inch size and sample-label rotation of the three standard figures from their sample
 * count and longest sample name, and the highest dpi that all of them allow.
 */
#include "figures/figure_size.hpp"

#include <algorithm>
#include <cmath>

#include "plot/figure.hpp"

namespace vesiq::figures {

bool has_long_names(std::span<const std::size_t> lanelens) {
  return !lanelens.empty() && *std::max_element(lanelens.begin(), lanelens.end()) > long_name_limit;
}

StandardLayout standard_layout(StandardFigure figure, std::size_t samples, std::span<const std::size_t> lanelens) {
  const double n = static_cast<double>(samples);
  StandardLayout out;
  switch (figure) {
    case StandardFigure::cluster_counts:
      // One sample gets 2.0 in rather than 1.5 in; three samples give 4.5 in.
      out.width_in = samples == 1 ? 2.0 : 1.5 * n;
      break;
    case StandardFigure::biotype_distribution:
      out.width_in = 1.5 * n + 5;
      break;
    case StandardFigure::marker_positivity:
      out.width_in = 1.5 * n + 3;
      break;
  }
  // A longest name of 16 characters is long (8 in, 90 degrees); 15 is not.
  const bool tall = has_long_names(lanelens);
  out.height_in = tall ? 8 : 5;
  out.rotation = tall ? 90 : 45;
  return out;
}

int max_standard_dpi() {
  double smallest = 1e9;
  for (StandardFigure f :
       {StandardFigure::cluster_counts, StandardFigure::biotype_distribution, StandardFigure::marker_positivity}) {
    // With one sample and no names the widths are 2.0, 6.5 and 4.5 and every height is 5, so the
    // smallest side is 2.0 and the result is floor(kMaxPixels / 2).
    const StandardLayout l = standard_layout(f, 1, {});
    smallest = std::min({smallest, l.width_in, l.height_in});
  }
  return static_cast<int>(std::floor(plot::kMaxPixels / smallest));
}

}  // namespace vesiq::figures
