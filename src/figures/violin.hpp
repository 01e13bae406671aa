#pragma once
// `violin`: the custom violin plot, horizontal violins of one cluster metric per sample, optionally split.
//
//   ViolinResult r = violin({.run = {.data = clusters, .path = folder, .populations = pops, .palettes = palettes},
//                            .plotting_Stat = "Diameter (nm)", .split = parse_split("Lane"),
//                            .log_scale = true, .legend = false});
//   // r.png == folder + "/Diameter (nm) by Sample Name with Lane split_logscale_Violin.png"
//   // r.scale == N (no split) or V * N (under "Lane" V is the lanes of the whole table)
//
// Layout: violin_layout() (custom_layout.hpp); grouping: grouping.hpp, with
// positivity colours in ascending order; names: custom_names.hpp. Errors throw
// before any file is written.
//
// Each panel's legend sits outside it, its top-left corner at the panel's
// top-right one. Stacked panels share the metric axis, labelled under the
// bottom panel only. Clusters outside the hue order (the empty biotype, a
// missing positivity or split value) are not drawn. A sample with no cluster
// left (on a log scale: none above 0) keeps a thin, empty panel or an empty
// row, and one line on standard error names it.

#include <cstddef>
#include <string>
#include <vector>

#include "figures/custom_run.hpp"
#include "figures/split.hpp"
#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

struct ViolinRequest {
  CustomRun run;  // the table, the folder, the file settings, the order and the palettes
  std::string plotting_Stat = {};  // the metric: a column of the cluster table
  Split split = {};
  bool log_scale = false;  // also drops the clusters whose value is not above 0
  bool legend = true;
};

struct ViolinResult {
  std::string png;        // folder + "/" + file name, as written
  std::size_t scale = 0;  // chooses the viewer's zoom
};

// Draws the figure and writes it (the SVG first when asked for, then the
// PNG, then its numbers and its manifest: figure_data.hpp, figure_manifest.hpp). Throws FigureError naming the request field at fault (a plotting
// parameter or split column the table lacks, nothing left to draw), and the
// errors of the table and plotting facilities, before any file is written.
ViolinResult violin(const ViolinRequest& request);

// The figure as violin() writes it, not yet saved.
struct ViolinFigure {
  plot::Figure figure;
  std::string file_stem;  // the file name without ".png"; a "/" of the title replaced
  std::size_t scale = 0;
  // Samples of the sample order without a cluster to draw (after the filter),
  // in sample order: their rows or panels stay empty.
  std::vector<std::string> empty_samples = {};
  // The numbers drawn, one row per violin (written beside the figure as
  // "..._data.csv"): "Sample Name", "Group", "n" and its inner box
  // ("Whisker Low", "Q1", "Median", "Q3", "Whisker High").
  table::Table data = {};
};
ViolinFigure violin_figure(const ViolinRequest& request);

}  // namespace vesiq::figures
