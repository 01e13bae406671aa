#pragma once
// File names and console messages of the custom figures, built from the
// parameters the user chose.
//
//   hist_title("Diameter (nm)", parse_split("None"), true)
//       // "Diameter (nm) by Sample Name_legend"
//   hist_file_stem(title, 0.0, 100.0, false)
//       // "Diameter (nm) by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram"
//   figure_path(folder, stem, ".png")   // output_files.hpp: folder + "/" + stem + ".png"
//
// Axis limits in file names: rounded to one decimal place, halves to even,
// shortest form with a decimal point (0.0, 100.0, 12.25 -> 12.2). A limit
// taken in auto-scale from a whole-number column is a whole number and is
// written without a point (150). A whole-number column is one whose cells are
// written as whole numbers in every result file, none missing: the CSV typing
// gives exactly those columns the whole-number type, and classification keeps
// it, so the column type of the classified cluster table tells.
//
// A "/" inside a name (a sample or channel name) is not a path separator:
// safe_file_name() replaces it, so that files never leave the results folder.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "figures/split.hpp"
#include "table/column.hpp"

namespace vesiq::figures {

// An axis limit as a file name carries it: a number, or a whole number taken
// from a whole-number column.
using Limit = std::variant<double, std::int64_t>;

std::string format_limit(const Limit& limit);

// Whether the column holds whole numbers only, as written in every result file.
bool is_whole_number_column(const table::Column& column);

// The smallest and largest value of a number column among `rows`, missing
// cells left out: whole numbers for a whole-number column, NaN for both when
// no value is left. Throws TableError for a text column.
struct ColumnRange {
  Limit min, max;
};
ColumnRange column_range(const table::Column& column, std::span<const std::size_t> rows);

// The limit as a number, for axes.
double limit_value(const Limit& limit);

// --- histogram ------------------------------------------------------------------------------

// "{plotting_title} by Sample Name" (no split) or "... with {split} split", then
// "_legend" when the legend is on.
std::string hist_title(std::string_view plotting_title, const Split& split, bool legend);
// "{title}_xmin_{lower}_xmax_{upper}_Histogram", "_logscale_Histogram" on a log
// scale, the title from hist_title() (file stems: see fit_file_stem below).
std::string hist_file_stem(std::string_view plotting_title, const Split& split, bool legend, const Limit& lower,
                           const Limit& upper, bool log_scale);

// The histogram guard's console message, with the data range written in full:
// "Bin Size too large for dataset: Try again. Range of data: 0.5 - 150.25".
std::string bin_size_message(const Limit& smallest, const Limit& largest);

// --- violin ---------------------------------------------------------------------------------

std::string violin_title(std::string_view plotting_title, const Split& split, bool legend);
// "{title}_Violin", "{title}_logscale_Violin" on a log scale, the title from
// violin_title().
std::string violin_file_stem(std::string_view plotting_title, const Split& split, bool legend, bool log_scale);

// --- scatter --------------------------------------------------------------------------------

enum class ScatterKind { split_joint, density_heatmap, unsplit_joint };
ScatterKind scatter_kind(const Split& split);

// "{yAx} vs. {xAx} for {sample} with {split} split", "... colored with Density
// Heatmap" or "{yAx} vs. {xAx} for {sample}", by the split's figure kind.
std::string scatter_title(std::string_view yAx, std::string_view xAx, std::string_view sample, const Split& split);
// "{title}_xmin_{x0}_xmax{x1}_ymin{y0}_ymax{y1}", then "_legend" when the legend
// is on (also for the unsplit joint plot, which draws none), the title from
// scatter_title().
std::string scatter_file_stem(std::string_view yAx, std::string_view xAx, std::string_view sample, const Split& split,
                              const std::array<Limit, 4>& limits, bool legend);

inline constexpr const char* heatmap_message = "All Values Same: Cannot Generate Heatmap";

// The scatter panel's Y label: the Y parameter, with " (Mean +/- SEM)" when
// trend lines are on.
std::string scatter_y_label(std::string_view yAx, bool trendline);

// --- legends --------------------------------------------------------------------------------

// The title of a split figure's legend: the split parameter text, "Sample
// Name" when the samples themselves are the groups.
std::string legend_title(const Split& split);

// --- file names -----------------------------------------------------------------------------

// The longest file stem the custom figures write. Beside the figure a stem
// gets " Manifest.json" and "_data.csv", and while one is written its hidden
// temporary adds a "." and ".tmp-XXXXXX" (26 bytes at most in all); the rest
// of the 255 bytes a file name may have is left to later companions.
inline constexpr std::size_t max_stem_bytes = 200;

// The stem `assemble` makes of `parts` (the user's texts and the limits it
// is built from) when it has at most max_stem_bytes; otherwise the longest
// parts are each cut to the same length, just short enough: the start of
// the part (whole UTF-8 characters) followed by "~" and the first 8 hex
// digits of the SHA-256 of the whole part, so that different long texts
// still give different names. Ordinary names are left as they are.
std::string fit_file_stem(std::vector<std::string> parts,
                          const std::function<std::string(const std::vector<std::string>&)>& assemble);

struct SafeName {
  std::string name;
  bool changed = false;  // a "/" was replaced
};
// The name with every "/" replaced by "_".
SafeName safe_file_name(std::string_view name);

}  // namespace vesiq::figures
