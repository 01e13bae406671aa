#include "figures/figure_size.hpp"

#include <algorithm>

namespace vesiq::figures {

bool has_long_names(std::span<const std::size_t> lanelens) {
  return !lanelens.empty() && *std::max_element(lanelens.begin(), lanelens.end()) > long_name_limit;
}

StandardLayout standard_layout(StandardFigure figure, std::size_t samples, std::span<const std::size_t> lanelens) {
  const double n = static_cast<double>(samples);
  StandardLayout out;
  switch (figure) {
    case StandardFigure::cluster_counts:
      out.width_in = samples == 1 ? 2.0 : 1.5 * n;
      break;
    case StandardFigure::biotype_distribution:
      out.width_in = 1.5 * n + 5;
      break;
    case StandardFigure::marker_positivity:
      out.width_in = 1.5 * n + 3;
      break;
  }
  const bool tall = has_long_names(lanelens);
  out.height_in = tall ? 8 : 5;
  out.rotation = tall ? 90 : 45;
  return out;
}

}  // namespace vesiq::figures
