/*
 * Returns the distinct elements of a span in ascending order. Each overload copies, sorts, then
 * erases adjacent duplicates, so the sort has to come first.
 */
#include "stats/distinct.hpp"

#include <algorithm>
#include <cmath>

namespace vesiq::stats {

std::vector<double> distinct_sorted(std::span<const double> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (double v : values) {
    // NaN is dropped before sorting because it compares unequal to everything, so sort and unique
    // could not place it.
    if (!std::isnan(v)) out.push_back(v);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::string> distinct_sorted(std::span<const std::string> values) {
  std::vector<std::string> out(values.begin(), values.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace vesiq::stats
