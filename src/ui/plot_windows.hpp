#pragma once
// The owner of the plot parameter windows and of the viewers they open: the
// analysis run opens a scatter window at its end, "Skip" opens the next kind
// of window, and every successful "Plot" opens a viewer.
//
//   ui::PlotWindows plots(tk);
//   plots.open_scatter(std::make_shared<const analysis::PlotContext>(std::move(context)));
//
// A window's context is shared, read-only, with the windows its "Skip" opens.
// Closed windows are let go of when the next window or viewer opens, never in
// their own handlers.

#include <memory>
#include <string>
#include <vector>

#include "analysis/plot_context.hpp"
#include "tk/interp.hpp"
#include "ui/generic_plot_window.hpp"

namespace vesiq::ui {

class ScatterWindow;
class ViolinWindow;
class HistWindow;

using SharedPlotContext = std::shared_ptr<const analysis::PlotContext>;

class PlotWindows {
public:
    explicit PlotWindows(tk::Interp& tk);
    ~PlotWindows();
    PlotWindows(const PlotWindows&) = delete;
    PlotWindows& operator=(const PlotWindows&) = delete;

    ScatterWindow& open_scatter(SharedPlotContext context);
    ViolinWindow& open_violin(SharedPlotContext context);
    HistWindow& open_histogram(SharedPlotContext context);
    // A viewer of a custom figure. Throws (after the titled window is made)
    // when the file cannot be read, as every viewer does.
    GenericPlotWindow& show(const std::string& path, const std::string& title, double zoom);
    // One viewer of the figures one Plot wrote (one a sample), paged with
    // Page Up and Page Down; at least one. Throws as above for the first.
    GenericPlotWindow& show(std::vector<GenericPlotWindow::Page> pages, const std::string& title, double zoom);

    // The windows and viewers still open, oldest first.
    std::vector<ScatterWindow*> scatter_windows() const;
    std::vector<ViolinWindow*> violin_windows() const;
    std::vector<HistWindow*> histogram_windows() const;
    std::vector<const GenericPlotWindow*> viewers() const;

    tk::Interp& tk() { return tk_; }

private:
    void let_go_of_closed();

    tk::Interp& tk_;
    std::vector<std::unique_ptr<ScatterWindow>> scatter_;
    std::vector<std::unique_ptr<ViolinWindow>> violin_;
    std::vector<std::unique_ptr<HistWindow>> hist_;
    std::vector<std::unique_ptr<GenericPlotWindow>> viewers_;
};

}  // namespace vesiq::ui
