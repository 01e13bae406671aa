#pragma once
// The biotype distribution figures: one stacked bar per sample, one segment per
// population (biotype), each with a one-standard-deviation error bar at its top.
//
//   std::string png = stackedHists(means, folder, lanelens, 300, populations, ColorMode::white, true,
//                                  std::nullopt, palettes);
//   // writes, in this order: "Biotype Distribution by Sample.svg", ".png", "_data.csv",
//   //   "Normalized Biotype Distribution by Sample.svg", ".png", "_data.csv";
//   // png == folder + "/Normalized Biotype Distribution by Sample.png"
//
// Count version: segments are the mean population counts per field of view.
// Normalised version: the mean over the fields of view of each population's
// share of the field's EVs, from the " Norm" columns that stackedHists adds to
// the table it is given (see norm_columns.hpp; the summary workbook reads them).
// The last population lies at the bottom of the stack; colours come from the
// sample palette taken from its last colour back, and the legend lists the
// populations in population-map order from the top. Both files are cropped to
// the drawn content, so that the legend right of the plot is kept whole.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "data/color_mode.hpp"
#include "data/palettes.hpp"
#include "data/populations.hpp"
#include "figures/sample_order.hpp"
#include "figures/staged_files.hpp"
#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

inline constexpr const char* biotype_distribution_name = "Biotype Distribution by Sample";
inline constexpr const char* normalized_biotype_distribution_name = "Normalized Biotype Distribution by Sample";

std::string stackedHists(table::Table& data_mean_by_dataset, const std::string& path,
                         std::span<const std::size_t> lanelens, int resolution_dpi,
                         const data::PopulationMap& populations, data::ColorMode color_mode, bool svg,
                         const OrderList& order, const data::Palettes& palettes);

enum class Measure {
  counts,       // the count columns ("Number of Clusters")
  percentages,  // the percentage columns ("Percentage of Clusters")
};

// The files of one version as stackedHists writes them (figure, then its
// numbers), staged (staged_files.hpp) instead of put in place. The
// percentages version reads the " Norm" columns, which must be there already;
// the table is only read.
void stage_biotype_distribution(StagedFiles& out, const table::Table& data_mean_by_dataset, Measure measure,
                                const std::string& path, std::span<const std::size_t> lanelens, int resolution_dpi,
                                const data::PopulationMap& populations, data::ColorMode color_mode, bool svg,
                                const OrderList& order, const data::Palettes& palettes);

// One version as stackedHists saves it, laid out. The percentages version reads
// the " Norm" columns, which must be there already. With `drawn`, also its
// bars (figure_data.hpp; series column "Population"), from the bottom of the
// stack up, sample by sample.
plot::Figure biotype_distribution_figure(const table::Table& data_mean_by_dataset, Measure measure,
                                         std::span<const std::size_t> lanelens, int resolution_dpi,
                                         const data::PopulationMap& populations, data::ColorMode color_mode,
                                         const OrderList& order, const data::Palettes& palettes,
                                         table::Table* drawn = nullptr);

}  // namespace vesiq::figures
