#pragma once
// The "Violin Plot Generator" window: plotting parameter, split, log scale and
// legend; "Plot" draws the violin figure and shows it in a viewer titled
// "Custom Violin Plot" (zoom 0.25 when the figure's scale is over 5, else
// 0.4), "Skip" opens a histogram window with the same plot context.

#include "tk/var.hpp"
#include "ui/custom_plot_window.hpp"

namespace vesiq::ui {

class ViolinWindow : public CustomPlotWindow {
public:
    static constexpr const char* title = "Violin Plot Generator";
    static constexpr const char* caption = "Enter parameters to generate violin plot";
    static constexpr const char* viewer_title = "Custom Violin Plot";

    // The viewer's first zoom for a figure of this scale.
    static double viewer_zoom(long long scale) { return scale > 5 ? 0.25 : 0.4; }

    ViolinWindow(PlotWindows& owner, SharedPlotContext context);

    void on_go();
    void on_skip();

    tk::Var& parameter_field() { return *parameter_; }
    tk::Var& split_field() { return *split_; }
    tk::Var& log_scale_field() { return *log_scale_; }
    tk::Var& legend_field() { return *legend_; }

private:
    tk::Var *parameter_, *split_, *log_scale_, *legend_;
};

}  // namespace vesiq::ui
