#pragma once
// What the start window's Go leads to: results loading of the chosen folder,
// then a new Experiment Details window with what was loaded. Its Go opens a
// Sample Order window with the order context (when "Choose Sample Order" is
// ticked) or starts the analysis run; the Sample Order window's Go starts the
// run with the order list. The wizard owns every window opened this way; each
// stays open until the user closes it, and Go may be pressed any number of
// times.
//
//   app::FilePathEntry start(tk, logo);
//   app::Wizard wizard(tk, start);   // sets the start window's Go handler
//   tk.run();
//
// While loading, the start window's status line says so. When loading fails,
// the one-line diagnostic goes to standard error and stays on that status
// line; no window opens. A run shows its steps, and its failure, on the
// status line of the window whose Go started it.
// The drop-down's color mode text is read here, once: exactly "Black" gives
// dark figures, any other text light ones.

#include <memory>
#include <vector>

#include "app/file_path_entry.hpp"
#include "tk/interp.hpp"
#include "ui/analysis_run.hpp"
#include "ui/sample_name_window.hpp"
#include "ui/sample_order_window.hpp"

namespace vesiq::app {

class Wizard {
public:
    Wizard(tk::Interp& tk, FilePathEntry& start);
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;

    // Results loading with the start window's inputs, then the window.
    void on_start_go(const StartInputs& inputs);

    // The newest Experiment Details window, or nullptr before the first Go.
    ui::SampleNameWindow* newest() { return windows_.empty() ? nullptr : windows_.back().get(); }
    // The windows still open, oldest first.
    std::vector<ui::SampleNameWindow*> open_windows();
    // The newest Sample Order window, or nullptr before the first one.
    ui::SampleOrderWindow* newest_order() { return order_windows_.empty() ? nullptr : order_windows_.back().get(); }
    // The analysis runs started from the windows, and the viewers they opened.
    ui::AnalysisRun& runs() { return runs_; }

private:
    void open_sample_order(ui::OrderParams params);

    tk::Interp& tk_;
    FilePathEntry& start_;
    std::vector<std::unique_ptr<ui::SampleNameWindow>> windows_;
    std::vector<std::unique_ptr<ui::SampleOrderWindow>> order_windows_;
    ui::AnalysisRun runs_;
};

}  // namespace vesiq::app
