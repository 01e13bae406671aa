/*
 * Builds a density curve by keeping only the finite values and checking their spread, then fitting
 * a GaussianKde1d and evaluating it on an evenly spaced grid that reaches cut bandwidths past the
 * extremes; gives nullopt when there are too few values, too few grid points or too small a
 * spread, or when the estimator throws SingularDataError.
 */
#include "stats/kde_curve.hpp"

#include <algorithm>
#include <cmath>

#include "stats/gaussian_kde.hpp"

namespace vesiq::stats {

std::optional<DensityCurve> kde_curve(std::span<const double> values, double cut, std::size_t grid_size) {
  // The values that are not finite left out; no copy when all are finite.
  std::vector<double> kept;
  std::span<const double> finite = values;
  if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
    kept.reserve(values.size());
    for (double v : values)
      if (std::isfinite(v)) kept.push_back(v);
    finite = kept;
  }
  if (finite.size() < 2 || grid_size < 2) return std::nullopt;
  const auto [lo, hi] = std::minmax_element(finite.begin(), finite.end());
  const double min = *lo, max = *hi;
  double mean = 0;
  for (double v : finite) mean += v;
  mean /= static_cast<double>(finite.size());
  double ss = 0;
  for (double v : finite) ss += (v - mean) * (v - mean);
  const double sd = std::sqrt(ss / static_cast<double>(finite.size() - 1));
  // Written as !(sd > ...) so that a NaN sd also fails; all values 5 give sd 0, and 0 > 5e-12 is
  // false.
  if (!(sd > 1e-12 * std::abs(mean)) || !std::isfinite(sd)) return std::nullopt;

  std::optional<GaussianKde1d> kde;
  try {
    kde.emplace(finite);
  } catch (const SingularDataError&) {
    return std::nullopt;
  }
  kept = {};
  finite = {};
  DensityCurve out;
  out.bandwidth = kde->bandwidth();
  const double a = min - cut * out.bandwidth, b = max + cut * out.bandwidth;
  out.x.resize(grid_size);
  // Example: a = 0, b = 1, grid_size 5 gives step 0.25 and x = 0, 0.25, 0.5, 0.75, 1.
  const double step = (b - a) / static_cast<double>(grid_size - 1);
  for (std::size_t i = 0; i < grid_size; ++i) out.x[i] = a + static_cast<double>(i) * step;
  // Pins the last point to b exactly, since a + (n-1) * step may round off it.
  out.x.back() = b;
  out.density = kde->evaluate(out.x);
  return out;
}

}  // namespace vesiq::stats
