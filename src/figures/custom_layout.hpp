#pragma once
// Layouts of the custom figures: figure sizes in inches, panels, height
// ratios, which panels carry titles, tight-layout margins, and the returned
// `scale`.
//
//   HistLayout h = hist_layout(parse_split("None"), 7);
//   h.height_in          // 2 * (7 + 1) = 16: seven sample panels and "All Data Combined"
//   ViolinLayout v = violin_layout({.split = parse_split("FOV"), .samples = 2, .split_values = 3,
//                                   .per_sample = {3, 2}});
//   v.height_in          // S * V = 6, two stacked panels with height ratios 3 : 2
//   custom_scale(parse_split("Lane"), 2, 2)   // V * N = 4
//
// S is the number of samples in the sample order (fixed before the
// positive-value filter); V the distinct split values, L the distinct lanes
// and N the distinct sample names, all three counted after the filter.

#include <cstddef>
#include <string>
#include <vector>

#include "figures/split.hpp"

namespace vesiq::figures {

inline constexpr double custom_figure_width_in = 8;  // histogram and violin
inline constexpr double scatter_figure_in = 5;       // every scatter figure is 5 x 5 inches
inline constexpr const char* combined_panel_title = "All Data Combined";
inline constexpr const char* sample_name_label = "Sample Name";

struct HistLayout {
  double width_in = custom_figure_width_in;
  double height_in = 0;
  std::size_t sample_panels = 0;   // one per sample, in sample order
  bool combined_panel = false;     // a last panel "All Data Combined" (no split, 2 to 7 samples)
  bool sample_titles = false;      // sample panels titled with the sample name (any split)
  bool tighten = false;            // tight layout after the sample panels, before the combined one
  double tight_margin = 2.2;       // in multiples of the font size
  std::size_t panels() const { return sample_panels + (combined_panel ? 1 : 0); }
};

// Throws FigureError for "None - Heatmap", which the histogram does not offer.
HistLayout hist_layout(const Split& split, std::size_t samples);

struct ViolinLayoutRequest {
  const Split& split;
  std::size_t samples = 0;       // S
  std::size_t split_values = 0;  // V
  std::size_t lanes = 0;         // L
  // Stacked layouts: per sample in sample order, the count of its own split
  // values (or lanes) after the filter.
  std::vector<std::size_t> per_sample = {};
};

struct ViolinLayout {
  double width_in = custom_figure_width_in;
  double height_in = 0;
  bool stacked = false;                // one panel per sample, sharing the X axis
  std::vector<double> height_ratios;   // stacked: one per sample
  bool sample_name_label = false;      // the single panel's Y axis reads "Sample Name"
  double tight_margin = 1.1;           // in multiples of the font size
};

// Throws FigureError for "None - Heatmap", which the violin does not offer.
ViolinLayout violin_layout(const ViolinLayoutRequest& request);

// The `scale` the histogram and violin return: N without a split, V * N under
// any split (under "Lane" V is L).
std::size_t custom_scale(const Split& split, std::size_t split_values, std::size_t sample_names);

}  // namespace vesiq::figures
