/*
 * Builds the histogram window as a custom plot window of histogram kind, passing ".hist".
 */
#include "ui/hist_window.hpp"

namespace vesiq::ui {

HistWindow::HistWindow(PlotWindows& owner, SharedPlotContext context)
    : CustomPlotWindow(owner, std::move(context), FigureKind::histogram, ".hist") {}

}  // namespace vesiq::ui
