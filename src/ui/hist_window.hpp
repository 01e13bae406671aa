#pragma once
// The "Histogram Generator" window: plotting parameter, split, stat type,
// limits, log scale, legend, bin size and transparency; "Plot" draws the
// histogram figure and shows it in a viewer titled "Custom Histogram" (zoom
// 0.25 when the figure's scale is over 5, else 0.3). No viewer opens when the
// histogram turned the choices down with its console message.

#include "tk/var.hpp"
#include "ui/custom_plot_window.hpp"

namespace vesiq::ui {

class HistWindow : public CustomPlotWindow {
public:
    static constexpr const char* title = "Histogram Generator";
    static constexpr const char* caption = "Enter parameters to generate histograms";
    static constexpr const char* viewer_title = "Custom Histogram";

    static double viewer_zoom(long long scale) { return scale > 5 ? 0.25 : 0.3; }

    HistWindow(PlotWindows& owner, SharedPlotContext context);

    void on_go();

    tk::Var& parameter_field() { return *parameter_; }
    tk::Var& split_field() { return *split_; }
    tk::Var& stat_type_field() { return *stat_type_; }
    tk::Var& auto_scale_field() { return *auto_scale_; }
    tk::Var& log_scale_field() { return *log_scale_; }
    tk::Var& legend_field() { return *legend_; }
    tk::Var& bin_size_field() { return *bin_size_; }
    tk::Var& x_min_field() { return *x_min_; }
    tk::Var& x_max_field() { return *x_max_; }
    tk::Var& alpha_field() { return *alpha_; }

private:
    tk::Var *parameter_, *split_, *stat_type_, *auto_scale_, *log_scale_, *legend_, *bin_size_, *x_min_, *x_max_,
        *alpha_;
};

}  // namespace vesiq::ui
