/*
 * Computes the mean of y and its standard error for each equal-width bin of x, in two passes over
 * the pairs. Any pair with a NaN is skipped in both passes. The first pass finds the range of x,
 * and the second finds each pair's bin by binary search over the edges while adding up the count,
 * the sum and the sum of squares. A bin with fewer than two pairs keeps an empty point.
 */
#include "stats/binned_means.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace vesiq::stats {

BinnedMeans binned_means(std::span<const double> x, std::span<const double> y, int bins) {
  if (bins < 1) throw std::invalid_argument("the number of trend-line bins must be at least 1, got " + std::to_string(bins));
  if (x.size() != y.size()) throw std::invalid_argument("binned means need as many y values as x values");
  BinnedMeans out;
  double lo = 0, hi = 0;
  bool any = false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(x[i]) || std::isnan(y[i])) continue;
    lo = any ? std::min(lo, x[i]) : x[i];
    hi = any ? std::max(hi, x[i]) : x[i];
    any = true;
  }
  if (!any) return out;
  if (lo == hi) {
    lo -= 0.5;
    hi += 0.5;
  }
  const auto b = static_cast<std::size_t>(bins);
  out.edges.resize(b + 1);
  const double width = (hi - lo) / static_cast<double>(b);
  for (std::size_t i = 0; i < b; ++i) out.edges[i] = lo + static_cast<double>(i) * width;
  // The last edge is set exactly, so rounding in lo + b * width cannot leave the largest x above
  // the last edge.
  out.edges[b] = hi;

  std::vector<std::size_t> n(b, 0);
  std::vector<double> sum(b, 0.0), sum_sq(b, 0.0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(x[i]) || std::isnan(y[i])) continue;
    // The last edge not above x; x equal to the top edge falls in the last bin.
    const auto above = std::upper_bound(out.edges.begin(), out.edges.end(), x[i]);
    std::size_t k = static_cast<std::size_t>(above - out.edges.begin());
    // For example, with edges 0, 1, 2 and x = 2, upper_bound gives 3, so k - 1 = 2, which is
    // clamped to the last bin, 1.
    k = k == 0 ? 0 : std::min(k - 1, b - 1);
    ++n[k];
    sum[k] += y[i];
    sum_sq[k] += y[i] * y[i];
  }
  out.points.resize(b);
  for (std::size_t k = 0; k < b; ++k) {
    if (n[k] < 2) continue;
    const double count = static_cast<double>(n[k]);
    const double mean = sum[k] / count;
    const double sd = std::sqrt(std::max(0.0, sum_sq[k] / count - mean * mean));
    out.points[k] = BinPoint{(out.edges[k] + out.edges[k + 1]) / 2, mean, sd / std::sqrt(count), n[k]};
  }
  return out;
}

}  // namespace vesiq::stats
