/*
 * Builds the scatter window on the shared custom plot window; its Skip action opens a violin
 * window with the same plot context.
 */
#include "ui/scatter_window.hpp"

namespace vesiq::ui {

ScatterWindow::ScatterWindow(PlotWindows& owner, SharedPlotContext context)
    : CustomPlotWindow(owner, std::move(context), FigureKind::scatter, ".scatter", [this] { on_skip(); }) {}

void ScatterWindow::on_skip() {
    if (!is_open()) return;
    owner_.open_violin(context_);
}

}  // namespace vesiq::ui
