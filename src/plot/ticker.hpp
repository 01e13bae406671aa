#pragma once
// Tick positions and tick label texts of linear axes, following the familiar
// defaults: at most N "nice" intervals with step mantissas 1, 2, 2.5, 5, 10,
// all labels of an axis with one number of decimals, scientific scaling
// ("1e6") for very large or small values and an offset for narrow ranges far
// from zero.

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vesiq::plot {

inline constexpr double kDefaultTickSteps[] = {1, 2, 2.5, 5, 10};

// Widens a degenerate interval: equal ends move apart by `expander` times
// their magnitude (or to ±expander around zero); non-finite ends give
// (-expander, expander).
std::pair<double, double> nonsingular(double vmin, double vmax, double expander = 0.001, double tiny = 1e-15);

// How many intervals fit on an axis: one per 3 label sizes along x, one per
// 2 along y, clamped to 1..9.
int tick_bins(double axis_length_pt, double label_size_pt, bool horizontal);

// Tick positions covering [vmin, vmax] with at most `nbins` intervals; the
// first and last may lie just outside the interval (see visible_ticks).
// `steps` are increasing mantissas starting at 1 and ending at 10.
std::vector<double> nice_ticks(double vmin, double vmax, int nbins,
                               std::span<const double> steps = kDefaultTickSteps);

// The ticks inside [vmin, vmax], with a relative tolerance of 1e-10.
std::vector<double> visible_ticks(std::span<const double> ticks, double vmin, double vmax);

struct TickLabels {
  std::vector<std::string> labels = {};  // one per tick given
  std::string offset_text = {};          // e.g. "1e6" or "+1e5"; empty when not used
};

// Labels for `ticks` (as returned by nice_ticks) on the view [vmin, vmax].
// Minus signs are U+2212.
TickLabels format_ticks(std::span<const double> ticks, double vmin, double vmax);

// Shortest round-trip text of a number, locale-independent ("0.5", "12", "1e-07").
std::string format_number(double v);

}  // namespace vesiq::plot
