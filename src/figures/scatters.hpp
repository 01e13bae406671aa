#pragma once
// `scatters`: the custom scatter plots, one figure per sample of one cluster metric against another.
//
//   std::string last = scatters({.data = clusters, .xAx = "Diameter (nm)", .split = parse_split("Chip #"),
//                                .yAx = "Circularity", .axes = std::array<double, 4>{0, 100, 0, 1},
//                                .path = folder, .populations = pops, .palettes = palettes});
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

#include "data/color_mode.hpp"
#include "data/palettes.hpp"
#include "data/populations.hpp"
#include "figures/sample_order.hpp"
#include "figures/split.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

struct ScatterRequest {
  const table::Table& data;  // the classified cluster table, read only
  std::string xAx;           // X metric: a column of `data`
  Split split = {};
  std::string yAx;  // Y metric: a column of `data`
  // Manual limits X min, X max, Y min, Y max, or none for auto-scale.
  std::optional<std::array<double, 4>> axes = std::array<double, 4>{0, 100, 0, 100};
  double alpha = 0.5;  // opacity of the points
  int resolution_dpi = 300;
  std::string path;  // the results folder
  data::ColorMode color_mode = data::ColorMode::black;
  bool svg = false;
  const data::PopulationMap& populations;
  OrderList order = std::nullopt;
  bool legend = true;
  bool trendline = false;
  int bins = 10;                   // trend-line bins, at least 1 when trend lines are on
  const data::Palettes& palettes;  // sample palette and trendline palette
};

// The path of the PNG written for the last sample in the sample order.
std::string scatters(const ScatterRequest& request);

}  // namespace vesiq::figures
