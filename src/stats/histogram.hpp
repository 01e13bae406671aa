#pragma once
// Histogram bins: edges from a bin width or evenly spaced in log10, and the
// counting of values into bins.

#include <cstddef>
#include <span>
#include <vector>

namespace vesiq::stats {

// Edges min, min + w, min + 2w, … up to the first edge at or above max, as an
// arange from min to max + w (rounding can leave one more edge, and an empty
// top bin: 1.1 … 2.2 by 0.1 gives 12 bins), with one more edge appended when
// the last falls short of max. At least two edges. `width` must be positive
// and the values finite (std::invalid_argument otherwise).
std::vector<double> bin_edges_by_width(double min, double max, double width);

// How many edges bin_edges_by_width would return (to refuse absurd counts
// before allocating them).
std::size_t edge_count_by_width(double min, double max, double width);

// `bins` + 1 edges spaced evenly in log10 between min and max (both > 0);
// equal min and max give one decade, half below and half above.
std::vector<double> log_bin_edges(double min, double max, std::size_t bins);

// The most bins the "auto" rule below gives. A marginal panel cannot show
// more (bars narrower than a pixel of the widest figure), and one far outlier
// would otherwise ask for hundreds of millions of Freedman-Diaconis bins.
inline constexpr std::size_t max_auto_bins = 100'000;

// The bin count of the usual "auto" rule of numerical Python for finite
// values sorted ascending, the first below the last: bin width = the smaller
// of Sturges' (range / (log2 n + 1)) and Freedman-Diaconis' (2 IQR n^(-1/3),
// quartiles by linear interpolation), Sturges' alone when the IQR is 0; then
// ceil(range / width) bins, at most max_auto_bins. A range beyond the largest
// double (values near it of both signs) is counted on halved values, which
// gives the same widths relative to the range.
std::size_t auto_bin_count(std::span<const double> sorted);

// Edges by that rule: auto_bin_count() bins spread evenly from min to max.
// Equal values give one bin from v - 0.5 to v + 0.5. Values that are not
// finite are left out; none at all give no edges.
std::vector<double> auto_bin_edges(std::span<const double> values);

// The bin of v: bins are [e_i, e_i+1), the last one closed; -1 outside (or NaN).
std::ptrdiff_t bin_index(std::span<const double> edges, double v);

}  // namespace vesiq::stats
