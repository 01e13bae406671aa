#pragma once
// The "Violin Plot Generator" window: plotting parameter, split, log scale and
// legend (the violin's parameter table); "Plot" draws the violin figure and
// shows it in a viewer titled "Custom Violin Plot" (zoom 0.25 when the
// figure's scale is over 5, else 0.4), "Skip" opens a histogram window with
// the same plot context.

#include "ui/custom_plot_window.hpp"

namespace vesiq::ui {

class ViolinWindow : public CustomPlotWindow {
public:
    ViolinWindow(PlotWindows& owner, SharedPlotContext context);

    void on_skip();

private:
    double viewer_zoom(std::size_t scale) const override { return scale > 5 ? 0.25 : 0.4; }
};

}  // namespace vesiq::ui
