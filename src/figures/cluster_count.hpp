#pragma once
// The cluster counts figure, "Cluster Counts by FOV": one point per field of
// view (dataset) at its number of EVs, above its sample and coloured by chip,
// with a mean line and a one-standard-deviation error bar per sample.
//
//   std::string png = clusterCount(means, folder, lanelens, 300, ColorMode::black, false, std::nullopt,
//                                  palettes);
//   // png == folder + "/Cluster Counts by FOV.png"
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

#include "data/color_mode.hpp"
#include "data/palettes.hpp"
#include "figures/sample_order.hpp"
#include "figures/staged_files.hpp"
#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

inline constexpr const char* cluster_counts_name = "Cluster Counts by FOV";

// Draws the figure and writes "Cluster Counts by FOV" (SVG first when `svg`,
// then PNG, then the numbers drawn as "Cluster Counts by FOV_data.csv") into
// the folder `path`; returns the PNG's path.
std::string clusterCount(const table::Table& data_mean_by_dataset, const std::string& path,
                         std::span<const std::size_t> lanelens, int resolution_dpi, data::ColorMode color_mode,
                         bool svg, const OrderList& order, const data::Palettes& palettes);

// The files clusterCount writes, staged (staged_files.hpp) instead of put in
// place.
void stage_cluster_count(StagedFiles& out, const table::Table& data_mean_by_dataset, const std::string& path,
                         std::span<const std::size_t> lanelens, int resolution_dpi, data::ColorMode color_mode,
                         bool svg, const OrderList& order, const data::Palettes& palettes);

// The figure as clusterCount saves it, laid out. With `drawn`, also the
// numbers it draws (written beside the figure as "..._data.csv"): per sample a
// "mean" row (EVs = the mean line, SD = the error bar's half length), then one
// "point" row per dataset drawn, with its dataset, chip and EVs.
plot::Figure cluster_count_figure(const table::Table& data_mean_by_dataset, std::span<const std::size_t> lanelens,
                                  int resolution_dpi, data::ColorMode color_mode, const OrderList& order,
                                  const data::Palettes& palettes, table::Table* drawn = nullptr);

}  // namespace vesiq::figures
