#pragma once
// What the three plot parameter windows (scatter, violin, histogram) share:
// their owner, the plot context they draw from, and a form built from their
// figure kind's parameter table (figures/figure_kinds.hpp): drop-down lists
// for the plotting and split parameters and the listed choices, check boxes,
// and entry fields, each with the request's default. "Plot" reads every
// field, draws as vesiq-batch's PLOTs draw (analysis/custom_plot.hpp) and
// shows the figure; a refused value is named in the status line.
//
// The figure is drawn on a worker thread (ui/background_work.hpp): the
// window shows its steps and a "Cancel" (Escape too) in its status line, the
// program's other windows are busy meanwhile, and a cancelled Plot leaves no
// partial or temporary file and opens no viewer. Whatever the figure routine
// says on standard output (the histogram's "Bin Size too large ...", "All
// Values Same: Cannot Generate Heatmap") is shown in the status line as well.
//
//   class ViolinWindow : public CustomPlotWindow {
//       ViolinWindow(PlotWindows& owner, SharedPlotContext context)
//           : CustomPlotWindow(owner, std::move(context), FigureKind::violin, ".violin", [this] { on_skip(); }) {}
//   };
//   window.field("plotting_Stat").set("Diameter (nm)");   // by the request field's name
//
// The form is torn down when the window goes, and also when a constructor
// fails half way through building it.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/custom_plot.hpp"
#include "analysis/plot_context.hpp"
#include "tk/var.hpp"
#include "ui/plot_form.hpp"
#include "ui/plot_windows.hpp"

namespace vesiq::ui {

using figures::FigureKind;

class CustomPlotWindow {
public:
    CustomPlotWindow(const CustomPlotWindow&) = delete;
    CustomPlotWindow& operator=(const CustomPlotWindow&) = delete;

    // "Plot": reads the fields, draws the figure and opens its viewer.
    void on_go();
    void on_close();
    bool is_open() const { return open_; }
    const PlotForm& form() const { return form_; }
    // The run's context the window draws from; a later run on the same
    // results folder (and channels) hands the window its own.
    const analysis::PlotContext& context() const { return *context_; }
    void set_context(SharedPlotContext context) { context_ = std::move(context); }

    // The control of a parameter, by its request field ("bins", "split");
    // of axis limits, the "Auto-Scale Axes" check box.
    tk::Var& field(std::string_view key);
    // The entry of one axis limit (0: X Axis Min, 1: X Axis Max, ...).
    tk::Var& limit_field(std::size_t index);

    // The status line's words when a Plot was cancelled.
    static constexpr const char* cancelled_text = "Plot cancelled: no figure was written";

protected:
    CustomPlotWindow(PlotWindows& owner, SharedPlotContext context, FigureKind kind, const std::string& prefix,
                     std::function<void()> on_skip = {});
    ~CustomPlotWindow() { form_.tear_down(); }

    // The viewer's first zoom for a figure of this scale.
    virtual double viewer_zoom(std::size_t scale) const = 0;

    PlotWindows& owner_;
    SharedPlotContext context_;
    PlotForm form_;

private:
    // Opens the viewer of a drawn figure.
    void show_figure(analysis::CustomPlotResult& result);

    const figures::FigureKindInfo& kind_;
    std::map<std::string, tk::Var*, std::less<>> fields_;
    std::vector<tk::Var*> limits_;
    bool open_ = true;
};

}  // namespace vesiq::ui
