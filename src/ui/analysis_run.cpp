#include "ui/analysis_run.hpp"

#include <malloc.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <optional>
#include <utility>

#include "base/cancel.hpp"
#include "base/executor.hpp"
#include "ui/background_work.hpp"
#include "ui/scatter_window.hpp"
#include "ui/window_frame.hpp"

namespace vesiq::ui {

BusyCursor::BusyCursor(tk::Interp& tk, const std::string& keep_free) : tk_(tk) {
    std::string free_top, free_parent;
    if (!keep_free.empty() && tk_.call("winfo", "exists", keep_free) == "1") {
        free_top = tk_.call("winfo", "toplevel", keep_free);
        free_parent = tk_.call("winfo", "parent", keep_free);
    }
    std::vector<std::string> windows = {"."};
    for (const std::string& w : tk_.split_list(tk_.call("winfo", "children", ".")))
        if (tk_.call("winfo", "toplevel", w) == w) windows.push_back(w);
    try {
        for (const std::string& w : windows) {
            if (tk_.call("winfo", "exists", w) != "1") continue;
            if (w == free_top) {
                for (const std::string& c : tk_.split_list(tk_.call("winfo", "children", free_parent))) {
                    if (c == keep_free || tk_.call("winfo", "toplevel", c) != free_top) continue;
                    tk_.call("tk", "busy", "hold", c);
                    held_.push_back(c);
                }
                if (free_top != ".") {
                    tk_.call(free_top, "configure", "-cursor", "watch");
                    cursor_window_ = free_top;
                }
                continue;
            }
            tk_.call("tk", "busy", "hold", w);
            held_.push_back(w);
        }
        // Show the busy windows now. Only idle tasks run here, so no queued
        // click can start a second Go inside this one. Asking the display
        // where the pointer is waits for its answer, and so sends it every
        // request queued before, the new cursor among them.
        tk_.call("update", "idletasks");
        tk_.call("winfo", "pointerxy", ".");
    } catch (...) {
        release();
        throw;
    }
}

BusyCursor::~BusyCursor() { release(); }

void BusyCursor::release() noexcept {
    for (const std::string& w : held_) {
        try {
            if (tk_.call("winfo", "exists", w) == "1") tk_.call("tk", "busy", "forget", w);
        } catch (const std::exception&) {
            // The window went away meanwhile; nothing to release.
        }
    }
    held_.clear();
    try {
        if (!cursor_window_.empty() && tk_.call("winfo", "exists", cursor_window_) == "1")
            tk_.call(cursor_window_, "configure", "-cursor", "");
    } catch (const std::exception&) {
    }
    cursor_window_.clear();
}

namespace {

// Shows a run's steps on a status line: each step's text as it starts, and
// the progress bar once the run has gone on for a while.
class RunProgress {
public:
    RunProgress(StatusLine* status, int steps) : status_(status), steps_(steps) {}

    void start(analysis::RunStep step) {
        if (!status_) return;
        const int n = ++started_;
        status_->show_step(std::string(analysis::step_text(step)) + " (step " + std::to_string(n) + " of " +
                           std::to_string(steps_) + ")");
        if (status_->shows_progress() || std::chrono::steady_clock::now() - began_ >= AnalysisRun::progress_bar_after)
            status_->show_progress(static_cast<double>(n - 1) / steps_);
    }

private:
    StatusLine* status_;
    int steps_;
    int started_ = 0;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};

}  // namespace

AnalysisRun::AnalysisRun(tk::Interp& tk) : tk_(tk), plots_(tk) {}

SharedPlotContext AnalysisRun::run(analysis::RunInputs inputs, StatusLine* status) {
    std::erase_if(viewers_, [](const auto& v) { return !v->is_open(); });

    BusyCursor busy(tk_, status ? status->path() : std::string());
    BackgroundWork work(tk_);
    if (status) status->show_cancel([&work] { work.cancel(); });
    struct HideCancel {
        StatusLine* status;
        ~HideCancel() {
            if (status) status->hide_cancel();
        }
    } hide_cancel{status};
    const bool show_graphs = inputs.show_graphs;
    // The computing steps (the statistics between samples when asked for,
    // the marker figure only with two or three channels), the run manifest,
    // then the windows.
    const int steps = 6 + (inputs.sample_statistics ? 1 : 0) + (inputs.channels.size() > 1 ? 1 : 0) + 1 + 1;
    RunProgress progress(status, steps);
    // Told on the worker; shown on the Tk thread. A cancelled run stops
    // before its next step.
    const analysis::StepObserver observe = [&](analysis::RunStep step, bool done) {
        if (!done) base::throw_if_cancelled();
        if (work_observer_) work_observer_(step, done);
        work.post([&, step, done] {
            if (!done) progress.start(step);
            if (observer_) observer_(step, done);
        });
    };
    // Each figure is read, decoded and resized for its viewer as a task of
    // the executor as soon as it is written, while the run goes on; the
    // windows open once the run is done, in the order of the figures.
    // (A deque: each loader writes through a pointer into it while the next
    // figure is added. The loaders are waited for before it goes, on any exit.)
    std::deque<std::pair<std::string, GenericPlotWindow::Loaded>> loaded;
    base::TaskGroup loaders;
    const analysis::FigureObserver load = [&](const std::string& png) {
        loaded.emplace_back(png, GenericPlotWindow::Loaded{});
        GenericPlotWindow::Loaded* into = &loaded.back().second;
        loaders.run([into, png] { *into = GenericPlotWindow::load(png, viewer_zoom); });
    };
    std::optional<analysis::RunResult> result;
    work.run([&] {
        result = analysis::run_analysis(std::move(inputs), observe, show_graphs ? load : analysis::FigureObserver{});
        loaders.wait();
        // The run's working tables are gone; give their memory back before
        // the viewers' pictures are made, rather than keep it beside them.
        malloc_trim(0);
    });
    progress.start(analysis::RunStep::windows);
    if (show_graphs) {
        const std::pair<const std::string*, const char*> figures[] = {{&result->cluster_counts_png, cluster_counts_title},
                                                                      {&result->biotype_png, biotype_title},
                                                                      {&result->marker_png, marker_title}};
        for (const auto& [png, title] : figures) {
            if (png->empty()) continue;
            auto it = std::find_if(loaded.begin(), loaded.end(), [&](const auto& l) { return l.first == *png; });
            open_viewer(it != loaded.end() ? std::move(it->second) : GenericPlotWindow::load(*png, viewer_zoom), title);
        }
    }
    // Last, whether or not the figures were shown: the scatter parameter
    // window with the plot context, which the windows of its Skip chain share.
    auto context = std::make_shared<const analysis::PlotContext>(std::move(result->graph_params));
    open_scatter(context);
    return context;
}

// One scatter parameter window per results folder: a later run on the same
// folder hands its context to the open window and raises it, unless the
// channels differ (the window's lists would be wrong): then that window
// makes way for a new one in its place.
void AnalysisRun::open_scatter(SharedPlotContext context) {
    for (ScatterWindow* w : plots_.scatter_windows()) {
        const analysis::PlotContext& old = w->context();
        if (old.output.folder != context->output.folder) continue;
        if (old.channels == context->channels && old.key_list == context->key_list) {
            w->set_context(std::move(context));
            raise_window(tk_, w->form().toplevel());
            return;
        }
        w->on_close();
    }
    plots_.open_scatter(std::move(context));
}

void AnalysisRun::open_viewer(GenericPlotWindow::Loaded loaded, const char* title) {
    try {
        viewers_.push_back(std::make_unique<GenericPlotWindow>(tk_, std::move(loaded), title));
    } catch (const std::exception& e) {
        throw analysis::RunError(std::string("plot viewer \"") + title + "\"", e.what());
    }
    if (viewer_observer_) viewer_observer_(*viewers_.back());
}

std::vector<const GenericPlotWindow*> AnalysisRun::viewers() const {
    std::vector<const GenericPlotWindow*> out;
    for (const auto& v : viewers_)
        if (v->is_open()) out.push_back(v.get());
    return out;
}

}  // namespace vesiq::ui
