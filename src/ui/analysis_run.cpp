#include "ui/analysis_run.hpp"

#include <malloc.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <utility>

#include "base/executor.hpp"

namespace vesiq::ui {

BusyCursor::BusyCursor(tk::Interp& tk) : tk_(tk) {
    std::vector<std::string> windows = {"."};
    for (const std::string& w : tk_.split_list(tk_.call("winfo", "children", ".")))
        if (tk_.call("winfo", "toplevel", w) == w) windows.push_back(w);
    try {
        for (const std::string& w : windows) {
            if (tk_.call("winfo", "exists", w) != "1") continue;
            tk_.call("tk", "busy", "hold", w);
            held_.push_back(w);
        }
        // Show the busy windows now: the run keeps the event loop away until
        // it ends. Only idle tasks run here, so no queued click can start a
        // second Go inside this one. Asking the display where the pointer is
        // waits for its answer, and so sends it every request queued before,
        // the new cursor among them.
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

    BusyCursor busy(tk_);
    const bool show_graphs = inputs.show_graphs;
    // The computing steps (the marker figure only with two or three
    // channels), the run manifest, then the windows.
    const int steps = 6 + (inputs.channels.size() > 1 ? 1 : 0) + 1 + 1;
    RunProgress progress(status, steps);
    const analysis::StepObserver observe = [&](analysis::RunStep step, bool done) {
        if (!done) progress.start(step);
        if (observer_) observer_(step, done);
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
    analysis::RunResult result =
        analysis::run_analysis(std::move(inputs), observe, show_graphs ? load : analysis::FigureObserver{});
    progress.start(analysis::RunStep::windows);
    loaders.wait();
    // The run's working tables are gone; give their memory back before the
    // viewers' pictures are made, rather than keep it beside them.
    malloc_trim(0);
    if (show_graphs) {
        const std::pair<const std::string*, const char*> figures[] = {{&result.cluster_counts_png, cluster_counts_title},
                                                                      {&result.biotype_png, biotype_title},
                                                                      {&result.marker_png, marker_title}};
        for (const auto& [png, title] : figures) {
            if (png->empty()) continue;
            auto it = std::find_if(loaded.begin(), loaded.end(), [&](const auto& l) { return l.first == *png; });
            open_viewer(it != loaded.end() ? std::move(it->second) : GenericPlotWindow::load(*png, viewer_zoom), title);
        }
    }
    // Last, whether or not the figures were shown: the scatter parameter
    // window with the plot context, which the windows of its Skip chain share.
    auto context = std::make_shared<const analysis::PlotContext>(std::move(result.graph_params));
    plots_.open_scatter(context);
    return context;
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
