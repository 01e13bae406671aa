/*
 * Checks a custom figure's entered choices against what the run's plot context offers, then draws
 * the figure. draw_custom_figure runs figures::check_values on the typed values first, then
 * check_choices on the metric and split parameters. Only after both pass does it read the kind's
 * request from the values and the context's custom run and call the figure routine. A scatter plot
 * returns every sample's figure and the last one's PNG. A violin or histogram returns one PNG with
 * its scale, and a histogram whose routine returns nothing gives std::nullopt.
 */
#include "analysis/custom_plot.hpp"

#include <algorithm>

#include "analysis/plot_vocabulary.hpp"
#include "base/quoted_list.hpp"

namespace vesiq::analysis {

void check_choices(FigureKind kind, const EnteredValues& entered, const PlotContext& c) {
    const figures::FigureKindInfo& k = figures::figure_kind(kind);
    for (const figures::ParamInfo& p : k.params) {
        const auto it = entered.find(p.key);
        // A parameter that was not entered is checked as the empty text, so a metric left out must
        // still pass the list check below.
        const std::string text = it != entered.end() ? it->second.text : "";
        if (p.type == figures::ParamType::metric) {
            // Only the listed parameters: a column the list leaves out (a position, the counts of
            // a channel that was not named) is no metric of the run.
            const std::vector<std::string> metrics = plotting_parameters(c.channels, c.key_list);
            // A metric passes only when it is both in the run's plotting list and a column of the
            // cluster table.
            if (std::find(metrics.begin(), metrics.end(), text) != metrics.end() && c.data.has(text)) continue;
            throw ChoiceError("no " + std::string(p.help) + " '" + figures::shortened(text) + "' (choices: " +
                              base::quoted_list(metrics) + ")");
        }
        // Only split parameters are checked from here on, and only when they were entered; an
        // absent split is not checked here.
        if (p.type != figures::ParamType::split || it == entered.end()) continue;
        const std::vector<std::string> choices = split_parameters(k.splits, c.channels, c.key_list);
        if (std::find(choices.begin(), choices.end(), text) != choices.end()) continue;
        // A split outside the offered list is still accepted when it parses, divides and names a
        // column the cluster table holds. A parse failure only leaves split empty, so the error
        // below lists the offered choices.
        std::optional<figures::Split> split;
        try {
            split = figures::parse_split(text);
        } catch (const std::exception&) {
        }
        if (split && split->divides() && c.data.has(split->column())) continue;
        throw ChoiceError("no " + std::string(p.help) + " '" + figures::shortened(text) + "' (choices: " +
                          base::quoted_list(choices) + ")");
    }
}

std::optional<CustomPlotResult> draw_custom_figure(FigureKind kind, const EnteredValues& entered,
                                                   const PlotContext& c) {
    figures::check_values(kind, entered);  // the values typed first, as they stand in the form
    check_choices(kind, entered, c);
    switch (kind) {
        case FigureKind::scatter: {
            std::vector<figures::SampleFigure> samples =
                figures::scatter_figures(figures::read_request<figures::ScatterRequest>(entered, c.custom_run()));
            // An empty scatter result gives an empty PNG name instead of calling back() on an
            // empty vector.
            std::string last = samples.empty() ? std::string() : samples.back().png;
            return CustomPlotResult{.png = std::move(last), .samples = std::move(samples)};
        }
        case FigureKind::violin: {
            const figures::ViolinResult r =
                figures::violin(figures::read_request<figures::ViolinRequest>(entered, c.custom_run()));
            return CustomPlotResult{.png = r.png, .scale = r.scale};
        }
        case FigureKind::histogram: {
            const std::optional<figures::HistResult> r =
                figures::hists(figures::read_request<figures::HistRequest>(entered, c.custom_run()));
            if (!r) return std::nullopt;
            return CustomPlotResult{.png = r->png, .scale = r->scale};
        }
    }
    // Reached only for a kind that none of the cases above handles.
    return std::nullopt;
}

}  // namespace vesiq::analysis
