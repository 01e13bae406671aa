#pragma once
// Means of y in equal-width bins of x, with the standard error of each mean:
// the points of a trend line.
//
//   BinnedMeans b = binned_means(x, y, 10);
//   b.edges           // 11 edges from min(x) to max(x); from v - 0.5 to v + 0.5 when all x equal v
//   b.points[i]       // bin i: centre, mean of its y, standard error; nullopt for fewer than 2 values
//
// Every bin holds its lower edge and not its upper one, except the last, which
// holds both. The standard deviation is the population form, computed as
// sqrt(sum(y^2) / n - mean^2) (never below 0), and the standard error is it
// divided by sqrt(n). Pairs whose x or y is missing (NaN) are left out; no
// pair left gives no edges and no points.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vesiq::stats {

struct BinPoint {
  double x = 0;     // the bin's centre
  double mean = 0;  // of the y values in the bin
  double sem = 0;   // standard error of that mean
  std::size_t n = 0;
};

struct BinnedMeans {
  std::vector<double> edges;                   // bins + 1, ascending
  std::vector<std::optional<BinPoint>> points;  // one per bin
};

// Throws std::invalid_argument when bins < 1 or x and y differ in length.
BinnedMeans binned_means(std::span<const double> x, std::span<const double> y, int bins);

}  // namespace vesiq::stats
