#pragma once
// The biotype distribution figures: one stacked bar per sample, one segment per
// population (biotype), each with a one-standard-deviation error bar at its top.
//
//   StagedFiles files;
//   stackedHists(files, settings, {.means = means, .measure = Measure::counts, .lanelens = lens});
//   add_norm_columns(means, settings.populations);
//   stackedHists(files, settings, {.means = means, .measure = Measure::percentages, .lanelens = lens});
//   std::string png = files.commit();
//   // writes, in this order: "Biotype Distribution by Sample.svg", ".png", "_data.csv",
//   //   "Normalized Biotype Distribution by Sample.svg", ".png", "_data.csv";
//   // png == folder + "/Normalized Biotype Distribution by Sample.png"
//
// Count version: segments are the mean population counts per field of view.
// Normalised version: the mean over the fields of view of each population's
// share of the field's EVs, from the " Norm" columns that the run adds to the
// table before (see norm_columns.hpp; the summary workbook reads them).
// The last population lies at the bottom of the stack; colours come from the
// sample palette taken from its last colour back, and the legend lists the
// populations in population-map order from the top. Both files are cropped to
// the drawn content, so that the legend right of the plot is kept whole.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "figures/output_settings.hpp"
#include "figures/staged_files.hpp"
#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

inline constexpr const char* biotype_distribution_name = "Biotype Distribution by Sample";
inline constexpr const char* normalized_biotype_distribution_name = "Normalized Biotype Distribution by Sample";

enum class Measure {
  counts,       // the count columns ("Number of Clusters")
  percentages,  // the percentage columns ("Percentage of Clusters")
};

// What one version draws: the dataset means table (only read; the
// percentages version reads the " Norm" columns, which must be there
// already), which version, and the lengths of the sample names.
struct BiotypeRequest {
  const table::Table& means;
  Measure measure = Measure::counts;
  std::span<const std::size_t> lanelens;
};

// Draws one version with settings.populations and stages its files (figure,
// then its numbers; staged_files.hpp) for settings.folder.
void stackedHists(StagedFiles& out, const OutputSettings& settings, const BiotypeRequest& request);

// One version as stackedHists saves it, laid out. With `drawn`, also its bars
// (figure_data.hpp; series column "Population"), from the bottom of the stack
// up, sample by sample.
plot::Figure biotype_distribution_figure(const OutputSettings& settings, const BiotypeRequest& request,
                                         table::Table* drawn = nullptr);

}  // namespace vesiq::figures
