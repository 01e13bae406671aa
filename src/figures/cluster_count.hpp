#pragma once
// The cluster counts figure, "Cluster Counts by FOV": one point per field of
// view (dataset) at its number of EVs, above its sample and coloured by chip,
// with a mean line and a one-standard-deviation error bar per sample.
//
//   StagedFiles files;
//   clusterCount(files, settings, {.means = means, .lanelens = lanelens});
//   std::string png = files.commit();  // settings.folder + "/Cluster Counts by FOV.png"
//
// Reads "Sample Name", "Chip #" and "EVs" of the dataset means table and
// changes nothing in it. Chips are coloured by cycling the sample palette in
// ascending chip order; the legend "Chip" lists every chip. The y axis starts
// at 0 and its top is fixed by the points and mean lines, so error bars that
// reach beyond it are cut off at the plot edge.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "figures/output_settings.hpp"
#include "figures/staged_files.hpp"
#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

inline constexpr const char* cluster_counts_name = "Cluster Counts by FOV";

// What the figure draws: the dataset means table and the lengths of the
// sample names (analysis::lanelens).
struct ClusterCountRequest {
  const table::Table& means;
  std::span<const std::size_t> lanelens;
};

// Draws the figure and stages (staged_files.hpp) "Cluster Counts by FOV":
// SVG first when settings.svg, then PNG, then the numbers drawn as
// "Cluster Counts by FOV_data.csv", for settings.folder.
void clusterCount(StagedFiles& out, const OutputSettings& settings, const ClusterCountRequest& request);

// The figure as clusterCount saves it, laid out. With `drawn`, also the
// numbers it draws (written beside the figure as "..._data.csv"): per sample a
// "mean" row (EVs = the mean line, SD = the error bar's half length), then one
// "point" row per dataset drawn, with its dataset, chip and EVs.
plot::Figure cluster_count_figure(const OutputSettings& settings, const ClusterCountRequest& request,
                                  table::Table* drawn = nullptr);

}  // namespace vesiq::figures
