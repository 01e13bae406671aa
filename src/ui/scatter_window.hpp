#pragma once
// The "Scatter Plot Generator" window: X and Y parameters, split, trend line,
// limits, legend and transparency; "Plot" draws one scatter figure per sample
// and shows the last in a viewer titled "Custom Scatter Plot" at zoom 0.4,
// "Skip" opens a violin window with the same plot context.
//
// The controls are read when "Plot" is pressed. An entry that holds no number
// (the limits only when "Auto-Scale Axes" is not ticked) stops the handler
// before anything is drawn, naming the field; so does a trend-line bin count
// below 1 while "Add Trendline" is ticked.

#include "tk/var.hpp"
#include "ui/custom_plot_window.hpp"

namespace vesiq::ui {

class ScatterWindow : public CustomPlotWindow {
public:
    static constexpr const char* title = "Scatter Plot Generator";
    static constexpr const char* caption = "Enter parameters to generate scatterplot";
    static constexpr const char* viewer_title = "Custom Scatter Plot";
    static constexpr double viewer_zoom = 0.4;

    ScatterWindow(PlotWindows& owner, SharedPlotContext context);

    void on_go();
    void on_skip();

    tk::Var& x_field() { return *x_; }
    tk::Var& split_field() { return *split_; }
    tk::Var& y_field() { return *y_; }
    tk::Var& trendline_field() { return *trendline_; }
    tk::Var& auto_scale_field() { return *auto_scale_; }
    tk::Var& legend_field() { return *legend_; }
    tk::Var& bins_field() { return *bins_; }
    tk::Var& x_min_field() { return *x_min_; }
    tk::Var& x_max_field() { return *x_max_; }
    tk::Var& y_min_field() { return *y_min_; }
    tk::Var& y_max_field() { return *y_max_; }
    tk::Var& alpha_field() { return *alpha_; }

private:
    tk::Var *x_, *split_, *y_, *trendline_, *auto_scale_, *legend_, *bins_, *x_min_, *x_max_, *y_min_, *y_max_,
        *alpha_;
};

}  // namespace vesiq::ui
