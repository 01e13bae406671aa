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
// The computing steps work on a worker thread (ui/background_work.hpp) while
// the Tk thread goes on handling events: windows repaint and the program
// answers. Given the calling window's status line, the run shows there the
// step it is doing ("Classifying the clusters (step 1 of 9)", ...), and once
// it has taken longer than `progress_bar_after` a determinate progress bar as
// well, with a "Cancel" (Escape too) that stops it before its next step.
//
// While a run works every toplevel of the program shows the busy cursor and
// takes no pointer input ("tk busy"), but for the status line of the calling
// window; it is released when the run ends or fails. A failing step throws analysis::RunError naming it, and no viewer of
// that run opens; the caller's handler stops there (the dispatcher reports
// it). The object keeps the viewers of every run until their windows are
// closed.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/run_analysis.hpp"
#include "tk/interp.hpp"
#include "ui/generic_plot_window.hpp"
#include "ui/plot_windows.hpp"
#include "ui/status_line.hpp"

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

    // Runs that take longer than this show the progress bar.
    static constexpr std::chrono::milliseconds progress_bar_after{2000};

    // One whole run; its steps are shown on `status` when given. Returns the
    // plot context that the scatter parameter window received.
    SharedPlotContext run(analysis::RunInputs inputs, StatusLine* status = nullptr);

    // The viewers still open, oldest first.
    std::vector<const GenericPlotWindow*> viewers() const;
    // The plot parameter windows of every run and their viewers.
    PlotWindows& plot_windows() { return plots_; }
    // Told of every computing step, on the Tk thread (tests; a progress display).
    void set_step_observer(analysis::StepObserver observer) { observer_ = std::move(observer); }
    // Told of every computing step on the worker thread, the moment it
    // starts or ends (tests: to act between two steps); touches no Tk.
    void set_work_step_observer(analysis::StepObserver observer) { work_observer_ = std::move(observer); }
    // Told of each viewer of a run once its window shows the figure (tests;
    // timing the way from the last figure to the viewers).
    using ViewerObserver = std::function<void(const GenericPlotWindow&)>;
    void set_viewer_observer(ViewerObserver observer) { viewer_observer_ = std::move(observer); }

private:
    void open_scatter(SharedPlotContext context);
    void open_viewer(GenericPlotWindow::Loaded loaded, const char* title);

    tk::Interp& tk_;
    analysis::StepObserver observer_;
    analysis::StepObserver work_observer_;
    ViewerObserver viewer_observer_;
    std::vector<std::unique_ptr<GenericPlotWindow>> viewers_;
    PlotWindows plots_;
};

// Holds the busy cursor over every toplevel of the program for as long as it
// lives ("tk busy hold" / "tk busy forget"): no click reaches them meanwhile,
// and none is kept for later. Given a widget to keep free (the status line of
// the window whose work runs, with its Cancel), its toplevel is held piece by
// piece instead: every sibling of that widget, and the toplevel shows the
// busy cursor.
class BusyCursor {
public:
    explicit BusyCursor(tk::Interp& tk, const std::string& keep_free = {});
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    void release() noexcept;
    tk::Interp& tk_;
    std::vector<std::string> held_;
    std::string cursor_window_;  // the toplevel whose cursor was set, to reset
};

}  // namespace vesiq::ui
