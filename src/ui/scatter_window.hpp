#pragma once
// The "Scatter Plot Generator" window: X and Y parameters, split, trend line,
// limits, legend and transparency (the scatter's parameter table); "Plot"
// draws one scatter figure per sample and shows the last in a viewer titled
// "Custom Scatter Plot" at zoom 0.4, "Skip" opens a violin window with the
// same plot context.

#include "ui/custom_plot_window.hpp"

namespace vesiq::ui {

class ScatterWindow : public CustomPlotWindow {
public:
    ScatterWindow(PlotWindows& owner, SharedPlotContext context);

    void on_skip();

private:
    // Whatever the number of samples: one figure per sample, each 5 x 5 inches.
    double viewer_zoom(std::size_t) const override { return 0.4; }
};

}  // namespace vesiq::ui
