#pragma once
// The "Violin Plot Generator" window: plotting parameter, split, log scale and
// legend; "Plot" draws the violin figure and shows it in a viewer titled
// "Custom Violin Plot" (zoom 0.25 when the figure's scale is over 5, else
// 0.4), "Skip" opens a histogram window with the same plot context.

#include <string>

#include "tk/var.hpp"
#include "ui/plot_form.hpp"
#include "ui/plot_windows.hpp"

namespace vesiq::ui {

class ViolinWindow {
public:
    static constexpr const char* title = "Violin Plot Generator";
    static constexpr const char* caption = "Enter parameters to generate violin plot";
    static constexpr const char* viewer_title = "Custom Violin Plot";

    // The viewer's first zoom for a figure of this scale.
    static double viewer_zoom(long long scale) { return scale > 5 ? 0.25 : 0.4; }

    ViolinWindow(PlotWindows& owner, SharedPlotContext context);
    ~ViolinWindow();
    ViolinWindow(const ViolinWindow&) = delete;
    ViolinWindow& operator=(const ViolinWindow&) = delete;

    void on_go();
    void on_skip();
    void on_close();
    bool is_open() const { return open_; }

    const PlotForm& form() const { return form_; }
    tk::Var& parameter_field() { return *parameter_; }
    tk::Var& split_field() { return *split_; }
    tk::Var& log_scale_field() { return *log_scale_; }
    tk::Var& legend_field() { return *legend_; }

private:
    PlotWindows& owner_;
    SharedPlotContext context_;
    PlotForm form_;
    bool open_ = true;
    tk::Var *parameter_, *split_, *log_scale_, *legend_;
};

}  // namespace vesiq::ui
