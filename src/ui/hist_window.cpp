#include "ui/hist_window.hpp"

#include <array>
#include <optional>

#include "figures/hists.hpp"
#include "ui/whole_number.hpp"

namespace vesiq::ui {

HistWindow::HistWindow(PlotWindows& owner, SharedPlotContext context)
    : CustomPlotWindow(owner, std::move(context), ".hist") {
    build(
        title, caption,
        [this] {
            parameter_ = &add_parameter_choice("Plotting Parameter:");
            split_ = &add_split_choice(SplitListKind::violin_or_histogram);
            stat_type_ = &form_.add_choice("Stat Type: ", stat_types(), "");
            auto_scale_ = &form_.add_check("Auto-Scale Axes", false);
            log_scale_ = &form_.add_check("Log Scale?", false);
            legend_ = &form_.add_check("Include Legend", true);
            bin_size_ = &form_.add_entry("Bin Size:", "10");
            x_min_ = &form_.add_entry("X Axis Min:", "0");
            x_max_ = &form_.add_entry("X Axis Max:", "100");
            alpha_ = &form_.add_entry("Transparency:", "0.5");
        },
        [this] { on_go(); });
}

void HistWindow::on_go() {
    if (!is_open()) return;
    std::optional<std::array<double, 2>> axes;
    if (!auto_scale_->get_bool())
        axes = std::array<double, 2>{read_real_number(x_min_->get(), "X Axis Min:"),
                                     read_real_number(x_max_->get(), "X Axis Max:")};
    const double bin_size = read_real_number(bin_size_->get(), "Bin Size:");
    const double alpha = read_real_number(alpha_->get(), "Transparency:");

    const figures::HistRequest request{.run = run(),
                                       .plotting_Stat = parameter_->get(),
                                       .stat_Type = figures::parse_hist_stat(stat_type_->get()),
                                       .split = figures::parse_split(split_->get()),
                                       .log_scale = log_scale_->get_bool(),
                                       .bin_size = bin_size,
                                       .axes = axes,
                                       .alpha = alpha,
                                       .legend = legend_->get_bool()};
    const std::optional<figures::HistResult> result =
        drawing("Drawing the histogram", [&] { return figures::hists(request); });
    // The histogram turned the choices down and said why on standard output.
    if (!result) return;
    owner_.show(result->png, viewer_title, viewer_zoom(static_cast<long long>(result->scale)));
}

}  // namespace vesiq::ui
