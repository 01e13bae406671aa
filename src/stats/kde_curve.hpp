#pragma once
// A one-dimensional density curve: the Gaussian KDE of a set of values (Scott's
// rule) evaluated on an evenly spaced grid that runs `cut` bandwidths beyond
// the smallest and the largest value.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vesiq::stats {

struct DensityCurve {
  std::vector<double> x = {};        // grid, increasing
  std::vector<double> density = {};  // estimate at each grid point (integrates to 1)
  double bandwidth = 0;              // kernel standard deviation
};

// No curve (nullopt) for fewer than two values, for equal values and for a
// spread too small to estimate (standard deviation below 1e-12 of the mean's
// magnitude). Values that are not finite are left out first.
std::optional<DensityCurve> kde_curve(std::span<const double> values, double cut, std::size_t grid_size);

}  // namespace vesiq::stats
