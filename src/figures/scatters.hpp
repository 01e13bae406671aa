#pragma once
// `scatters`: the custom scatter plots, one figure per sample of one cluster metric against another.
//
//   std::string last = scatters({.run = {.data = clusters, .path = folder, .populations = pops, .palettes = palettes},
//                                .xAx = "Diameter (nm)", .split = parse_split("Chip #"),
//                                .yAx = "Circularity", .axes = std::array<double, 4>{0, 100, 0, 1}});
//   // one file per sample, e.g. folder + "/Circularity vs. Diameter (nm) for S1 with Chip # split"
//   //   "_xmin_0.0_xmax100.0_ymin0.0_ymax1.0_legend.png"; returns the last sample's PNG path
//
// Figure kind by split (scatter_kind(), custom_names.hpp): a split joint plot,
// a density heatmap ("None - Heatmap") or an unsplit joint plot ("None"), each
// 5 x 5 inches. Trend lines: binned_means() (stats/binned_means.hpp) per
// group, in its trend-line colour (grouping.hpp). A sample whose density
// cannot be estimated prints heatmap_message and is drawn in the first sample
// colour. Other errors throw; files of earlier samples remain.
//
// Beside each sample's figure: its numbers (figure_data.hpp; the points with
// their group and, on a heatmap, density; the trend-line bins with centre,
// mean, SEM and n) and its manifest (figure_manifest.hpp).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "figures/custom_run.hpp"
#include "figures/split.hpp"

namespace vesiq::figures {

struct ScatterRequest {
  CustomRun run;    // the table, the folder, the file settings, the order and the palettes
  std::string xAx = {};  // X metric: a column of the cluster table
  Split split = {};
  std::string yAx = {};  // Y metric: a column of the cluster table
  // Manual limits X min, X max, Y min, Y max, or none for auto-scale.
  std::optional<std::array<double, 4>> axes = std::array<double, 4>{0, 100, 0, 100};
  double alpha = 0.5;  // opacity of the points
  bool legend = true;
  bool trendline = false;
  int bins = 10;  // trend-line bins, at least 1 when trend lines are on
};

// The path of the PNG written for the last sample in the sample order.
std::string scatters(const ScatterRequest& request);

// One sample's figure: the sample and its PNG's path.
struct SampleFigure {
  std::string sample;
  std::string png;
};
// The same figures, every sample's named, in the sample order.
std::vector<SampleFigure> scatter_figures(const ScatterRequest& request);

}  // namespace vesiq::figures
