/*
 * Builds histogram bin edges from a fixed width, from log10 spacing, or from an automatic
 * Sturges/Freedman-Diaconis width, and maps a value to its bin. The width and log routines
 * validate their arguments and throw std::invalid_argument. auto_bin_edges drops non-finite values
 * and sorts before calling auto_bin_count, which relies on sorted finite input. bin_index expects
 * ascending edges, as each builder here produces.
 */
#include "stats/histogram.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vesiq::stats {
namespace {

// min == max is accepted; the edge builders then still return two edges.
void require_bin_args(double min, double max, double width) {
  if (!std::isfinite(min) || !std::isfinite(max) || min > max)
    throw std::invalid_argument("histogram bins: the value range is not finite");
  if (!(width > 0) || !std::isfinite(width)) throw std::invalid_argument("histogram bins: the bin width must be positive");
}

}  // namespace

std::size_t edge_count_by_width(double min, double max, double width) {
  require_bin_args(min, max, width);
  // The edges form an arange from min up to max + width. For example, min 0, max 1 and width 0.3
  // give ceil(1.3 / 0.3) = 5 edges, 0 … 1.2, whose last edge already covers max.
  const double stop = max + width;
  const double n = std::ceil((stop - min) / width);
  std::size_t count = n > 0 ? static_cast<std::size_t>(std::min(n, 1e18)) : 0;
  // This repeats the append rule of bin_edges_by_width without building the vector. The 1e18 cap
  // keeps the conversion to size_t in range.
  if (count == 0 || min + static_cast<double>(count - 1) * width < max || count < 2) ++count;
  return count;
}

std::vector<double> bin_edges_by_width(double min, double max, double width) {
  require_bin_args(min, max, width);
  const double stop = max + width;
  const double n = std::ceil((stop - min) / width);
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  std::vector<double> edges;
  edges.reserve(count + 1);
  for (std::size_t i = 0; i < count; ++i) edges.push_back(min + static_cast<double>(i) * width);
  // One edge is appended when there are none, when the last edge falls short of max, or when only
  // one exists. With no edges the appended edge is min itself.
  if (edges.empty() || edges.back() < max || edges.size() < 2)
    edges.push_back((edges.empty() ? min - width : edges.back()) + width);
  return edges;
}

std::vector<double> log_bin_edges(double min, double max, std::size_t bins) {
  if (!(min > 0) || !(max >= min) || !std::isfinite(max))
    throw std::invalid_argument("histogram bins: log bins need positive, finite values");
  if (bins == 0) throw std::invalid_argument("histogram bins: at least one bin");
  double lo = std::log10(min), hi = std::log10(max);
  // Equal ends would give zero-width bins, so the range is widened by half a decade on each side.
  // For example, min = max = 10 gives edges from about 3.16 to 31.6.
  if (lo == hi) {
    lo -= 0.5;
    hi += 0.5;
  }
  std::vector<double> edges(bins + 1);
  const double step = (hi - lo) / static_cast<double>(bins);
  for (std::size_t i = 0; i <= bins; ++i) edges[i] = std::pow(10.0, lo + static_cast<double>(i) * step);
  // The outer edges exactly at the data ends, so that no value falls outside.
  if (min != max) {
    edges.front() = min;
    edges.back() = max;
  }
  return edges;
}

std::size_t auto_bin_count(std::span<const double> sorted) {
  const std::size_t size = sorted.size();
  // Fewer than two values, or no range, give a single bin.
  if (size < 2 || !(sorted.front() < sorted.back())) return 1;
  // Halved values when the range itself overflows: every width below is then
  // half its true size, and the count (range / width) stays the same.
  const double half = std::isfinite(sorted.back() - sorted.front()) ? 1.0 : 0.5;
  auto at = [&](std::size_t i) { return sorted[i] * half; };
  const double n = static_cast<double>(size);
  auto quantile = [&](double q) {
    // Linear interpolation at position q (n - 1). For example, n = 6 and q = 0.25 give position
    // 1.25, a quarter of the way from the second value to the third.
    const double pos = q * (n - 1);
    const std::size_t lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, size - 1);
    return at(lo) + (at(hi) - at(lo)) * (pos - static_cast<double>(lo));
  };
  const double range = at(size - 1) - at(0);
  const double iqr = quantile(0.75) - quantile(0.25);
  // For example, the 8 values 0 … 7 have IQR 3.5. Sturges gives 7/4 = 1.75 and Freedman-Diaconis
  // gives 2·3.5·0.5 = 3.5, so the width is 1.75 and the count is ceil(7 / 1.75) = 4.
  double width = range / (std::log2(n) + 1);
  if (iqr > 0) width = std::min(width, 2 * iqr * std::cbrt(1 / n));
  const double bins = std::ceil(range / width);
  // Also a width that underflows to 0 (bins infinite) ends at the cap.
  if (!(bins < static_cast<double>(max_auto_bins))) return max_auto_bins;
  return bins < 1 ? 1 : static_cast<std::size_t>(bins);
}

std::vector<double> auto_bin_edges(std::span<const double> values) {
  std::vector<double> sorted;
  sorted.reserve(values.size());
  for (double v : values)
    if (std::isfinite(v)) sorted.push_back(v);
  if (sorted.empty()) return {};
  std::sort(sorted.begin(), sorted.end());
  double first = sorted.front(), last = sorted.back();
  std::size_t bins = 1;
  // Constant data get one bin of width 1 centred on the value, because a zero range has no width
  // to divide.
  if (first == last) {
    first -= 0.5;
    last += 0.5;
  } else {
    bins = auto_bin_count(sorted);
  }
  std::vector<double> edges(bins + 1);
  if (const double step = (last - first) / static_cast<double>(bins); std::isfinite(step)) {
    for (std::size_t i = 0; i <= bins; ++i) edges[i] = first + static_cast<double>(i) * step;
  } else {
    // A range beyond the largest double: stepped in halved values.
    const double half_step = (last * 0.5 - first * 0.5) / static_cast<double>(bins);
    for (std::size_t i = 0; i <= bins; ++i) edges[i] = (first * 0.5 + static_cast<double>(i) * half_step) * 2;
  }
  // The top edge is pinned to the largest value so that rounding in the stepped edges cannot leave
  // it outside the closed last bin.
  edges.back() = last;
  return edges;
}

std::ptrdiff_t bin_index(std::span<const double> edges, double v) {
  // The negated range test also rejects NaN.
  if (edges.size() < 2 || !(v >= edges.front() && v <= edges.back())) return -1;
  // The top edge belongs to the last bin, which is closed, so it is handled before upper_bound
  // would place it past the end.
  if (v == edges.back()) return static_cast<std::ptrdiff_t>(edges.size()) - 2;
  // upper_bound finds the first edge above v, so v's bin starts one edge earlier. A value equal to
  // an inner edge falls into the bin that starts at that edge.
  const auto it = std::upper_bound(edges.begin(), edges.end(), v);
  return (it - edges.begin()) - 1;
}

}  // namespace vesiq::stats
