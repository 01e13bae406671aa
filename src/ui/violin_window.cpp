/*
 * Violin figure window whose Skip does nothing once the window is closed and otherwise opens a
 * histogram on the same context.
 */
#include "ui/violin_window.hpp"

namespace vesiq::ui {

ViolinWindow::ViolinWindow(PlotWindows& owner, SharedPlotContext context)
    : CustomPlotWindow(owner, std::move(context), FigureKind::violin, ".violin", [this] { on_skip(); }) {}

void ViolinWindow::on_skip() {
    if (!is_open()) return;
    owner_.open_histogram(context_);
}

}  // namespace vesiq::ui
