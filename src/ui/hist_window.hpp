#pragma once
// The "Histogram Generator" window: plotting parameter, split, stat type,
// limits, log scale, legend, bin size and transparency (the histogram's
// parameter table); "Plot" draws the histogram figure and shows it in a
// viewer titled "Custom Histogram" (zoom 0.25 when the figure's scale is over
// 5, else 0.3). No viewer opens when the histogram turned the choices down
// with its console message. It has no "Skip".

#include "ui/custom_plot_window.hpp"

namespace vesiq::ui {

class HistWindow : public CustomPlotWindow {
public:
    HistWindow(PlotWindows& owner, SharedPlotContext context);

private:
    double viewer_zoom(std::size_t scale) const override { return scale > 5 ? 0.25 : 0.3; }
};

}  // namespace vesiq::ui
