#pragma once
// One custom figure drawn from a run's plot context, as the plot parameter
// windows' "Plot" and vesiq-batch's PLOTs both draw it: the choices checked
// against what the run offers, the values read by the figure kind's table
// (figures/figure_kinds.hpp), then the figure routine.
//
//   EnteredValues typed = {{"plotting_Stat", {.text = "Diameter (nm)"}}, {"split", {.text = "Lane"}}};
//   std::optional<CustomPlotResult> r = draw_custom_figure(FigureKind::violin, typed, context);
//   // r->png: the PNG written; std::nullopt when the histogram's guard turned the values down

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/plot_context.hpp"
#include "figures/figure_kinds.hpp"

namespace vesiq::analysis {

using figures::EnteredValues;
using figures::FigureKind;

// A plotting or split parameter that the run does not offer.
class ChoiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ChoiceError naming the parameter and the run's choices: "no split
// parameter 'Chips' (choices: 'None', 'Chip #', ...)". A plotting parameter
// must be one of the listed ones; a split the windows do not offer still
// works when the cluster table has its column.
void check_choices(FigureKind kind, const EnteredValues& entered, const PlotContext& context);

struct CustomPlotResult {
    std::string png;        // the PNG written; of a scatter plot, the last sample's
    std::size_t scale = 0;  // violin and histogram: chooses the viewer's zoom
    std::vector<figures::SampleFigure> samples;  // a scatter plot's figures, one a sample, in order
};

// Throws ChoiceError, figures::ParamError and the figure routine's errors;
// std::nullopt when the histogram's guard turned the values down (its own
// message is on standard output).
std::optional<CustomPlotResult> draw_custom_figure(FigureKind kind, const EnteredValues& entered,
                                                   const PlotContext& context);

}  // namespace vesiq::analysis
