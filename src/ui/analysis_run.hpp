#pragma once
// The analysis run as the windows start it: the computing steps of
// analysis::run_analysis, then a plot viewer per standard figure when "Show
// Graphs?" is ticked, each at zoom 0.35:
//   "Cluster Counts"
//   "Biotype Distribution: Normalized [Non-Normalized Saved in Folder]"
//   "Marker Positivity: Normalized [Non-Normalized Saved in Folder]"  (two or three channels)
// and last, whether or not the figures are shown, a "Scatter Plot Generator"
// window with the run's plot context.
//
//   ui::AnalysisRun runs(tk);                                      // one per program
//   details.set_run_handler([&](ui::OrderParams p) { runs.run(std::move(p)); });  // OrderParams is RunInputs
//
// While a run works every toplevel of the program shows the busy cursor and
// takes no pointer input ("tk busy"); it is released when the run ends or
// fails. A failing step throws analysis::RunError naming it, and no viewer of
// that run opens; the caller's handler stops there (the dispatcher reports
// it). The object keeps the viewers of every run until their windows are
// closed.

#include <memory>
#include <string>
#include <vector>

#include "analysis/run_analysis.hpp"
#include "tk/interp.hpp"
#include "ui/generic_plot_window.hpp"
#include "ui/plot_windows.hpp"

namespace vesiq::ui {

class AnalysisRun {
public:
    static constexpr double viewer_zoom = 0.35;
    static constexpr const char* cluster_counts_title = "Cluster Counts";
    static constexpr const char* biotype_title = "Biotype Distribution: Normalized [Non-Normalized Saved in Folder]";
    static constexpr const char* marker_title = "Marker Positivity: Normalized [Non-Normalized Saved in Folder]";

    explicit AnalysisRun(tk::Interp& tk);
    AnalysisRun(const AnalysisRun&) = delete;
    AnalysisRun& operator=(const AnalysisRun&) = delete;

    // One whole run. Returns the plot context that the scatter parameter
    // window received.
    SharedPlotContext run(analysis::RunInputs inputs);

    // The viewers still open, oldest first.
    std::vector<const GenericPlotWindow*> viewers() const;
    // The plot parameter windows of every run and their viewers.
    PlotWindows& plot_windows() { return plots_; }
    // Told of every computing step (tests; a progress display).
    void set_step_observer(analysis::StepObserver observer) { observer_ = std::move(observer); }

private:
    void open_viewer(const std::string& path, const char* title);

    tk::Interp& tk_;
    analysis::StepObserver observer_;
    std::vector<std::unique_ptr<GenericPlotWindow>> viewers_;
    PlotWindows plots_;
};

// Holds the busy cursor over every toplevel of the program for as long as it
// lives ("tk busy hold" / "tk busy forget").
class BusyCursor {
public:
    explicit BusyCursor(tk::Interp& tk);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    void release() noexcept;
    tk::Interp& tk_;
    std::vector<std::string> held_;
};

}  // namespace vesiq::ui
