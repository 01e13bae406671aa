#pragma once
// `hists`: the custom histogram, stacked panels of one cluster metric per sample, layered by a split.
//
//   std::optional<HistResult> r = hists({.run = {.data = clusters, .path = folder,
//                                                .populations = pops, .palettes = palettes},
//                                        .plotting_Stat = "Diameter (nm)", .split = parse_split("None")});
//   // r->png == folder + "/Diameter (nm) by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram.png"
//   // r->scale == N (no split) or V * N; std::nullopt when the guard fired
//
// Beside the figure: its numbers (figure_data.hpp; per panel, layer and bin
// the bin's edges and the bar's height) and its manifest (figure_manifest.hpp).
// The guard: a value the drawing rejects (a bin width of zero or less on a
// linear scale, an opacity outside 0 to 1) prints bin_size_message() with the
// data range to standard output and returns no result. Other errors throw.
// Layout: hist_layout() (custom_layout.hpp); grouping: grouping.hpp, with
// positivity colours in order of first occurrence; names: custom_names.hpp.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "figures/custom_run.hpp"
#include "figures/split.hpp"
#include "plot/figure.hpp"

namespace vesiq::figures {

// "Stat Type: ": "Percentage" gives percentages of the panel's clusters,
// "Count" (or the empty choice) counts (figure_kinds.hpp reads the text).
enum class HistStat { count, percentage };

struct HistRequest {
  CustomRun run;  // the table, the folder, the file settings, the order and the palettes
  std::string plotting_Stat = {};  // the metric: a column of the cluster table
  HistStat stat_Type = HistStat::count;
  Split split = {};
  bool log_scale = false;
  double bin_size = 10;  // bin width in the metric's units; ignored on a log scale (30 bins)
  // Manual X limits, or none for auto-scale (the range of the whole filtered table).
  std::optional<std::array<double, 2>> axes = std::array<double, 2>{0, 100};
  double alpha = 0.5;  // opacity of the bars
  bool legend = true;
};

struct HistResult {
  std::string png;        // folder + "/" + file name, as written
  std::size_t scale = 0;  // chooses the viewer's zoom
};

std::optional<HistResult> hists(const HistRequest& request);

// The figure that hists() saves, without its guard and without writing files:
// a rejected value throws plot::InvalidValueError. For tests and tools.
plot::Figure hists_figure(const HistRequest& request);

}  // namespace vesiq::figures
