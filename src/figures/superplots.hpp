#pragma once
// "Sample SuperPlots": one panel per key quantity, the samples side by side in
// the run's order. Every field of view is a small point coloured by its lane
// (the lane's place within its sample, cycling the sample palette), every
// lane mean a large marker of the same colour, and the sample's mean with its
// 95% confidence interval a bar with caps. Brackets with stars mark the pairs
// whose Holm-adjusted Welch p is below 0.05 ("*"), 0.01 ("**") or 0.001
// ("***"), stacked above the values so that no two brackets of one height
// overlap. With more than 8 samples the brackets are left out and a line under
// each panel points to the "Pairwise" sheet.
//
//   SuperPlotRequest r{.samples = {"A", "B"}, .panels = {...}, .resolution_dpi = 300,
//                      .color_mode = ColorMode::white, .svg = false, .palettes = palettes};
//   std::string png = superplots(r, folder);   // folder + "/Sample SuperPlots.png", and "_data.csv"
//
// The routine draws numbers it is given (the statistics between samples
// compute them); it computes none of its own.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "data/color_mode.hpp"
#include "data/palettes.hpp"
#include "figures/staged_files.hpp"
#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

inline constexpr const char* superplots_name = "Sample SuperPlots";

// Above this many samples a panel gets no brackets.
inline constexpr std::size_t superplot_bracket_samples = 8;

struct SuperPlotLane {
    std::string lane;
    std::vector<double> fov_values;
    double mean = 0;
};

struct SuperPlotSample {
    std::vector<SuperPlotLane> lanes;
    double mean = 0, ci_low = 0, ci_high = 0;  // NaN where undefined
};

struct SuperPlotPair {
    std::size_t a = 0, b = 0;  // sample positions
    double p = 0;               // Holm-adjusted Welch p (NaN when untested)
};

struct SuperPlotPanel {
    std::string quantity;                  // the panel's title
    std::vector<SuperPlotSample> samples;  // one per SuperPlotRequest::samples
    std::vector<SuperPlotPair> pairs;
};

struct SuperPlotRequest {
    std::vector<std::string> samples = {};  // in run order
    std::vector<SuperPlotPanel> panels = {};
    int resolution_dpi = 300;
    data::ColorMode color_mode = data::ColorMode::white;
    bool svg = false;
    data::Palettes palettes = data::builtin_palettes();
};

// "*", "**", "***" below 0.05, 0.01, 0.001; "" otherwise (and for NaN).
std::string significance_stars(double p);

// The height (0 = lowest) of each bracket spanning samples a..b: brackets are
// placed from the narrowest up, each at the lowest height where it shares no
// stretch of the axis with another bracket (two brackets may meet at a sample).
std::vector<std::size_t> stack_brackets(std::span<const SuperPlotPair> brackets);

// The figure, laid out. With `drawn`, the numbers it draws: per panel and
// sample, a "FOV" row per point, a "Lane Mean" row per lane, a "Sample Mean"
// row (with its CI), and a "Bracket" row per bracket drawn (Sample B, the
// p, the stars and the height).
plot::Figure superplots_figure(const SuperPlotRequest& request, table::Table* drawn = nullptr);

void stage_superplots(StagedFiles& out, const SuperPlotRequest& request, const std::string& folder);

// Writes "Sample SuperPlots" (SVG first when asked for, then PNG, then
// "_data.csv") into the folder; returns the PNG's path.
std::string superplots(const SuperPlotRequest& request, const std::string& folder);

}  // namespace vesiq::figures
