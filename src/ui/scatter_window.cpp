#include "ui/scatter_window.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "figures/scatters.hpp"
#include "ui/whole_number.hpp"

namespace vesiq::ui {

ScatterWindow::ScatterWindow(PlotWindows& owner, SharedPlotContext context)
    : CustomPlotWindow(owner, std::move(context), ".scatter") {
    build(
        title, caption,
        [this] {
            x_ = &add_parameter_choice("X Axis Parameter:");
            split_ = &add_split_choice(SplitListKind::scatter);
            y_ = &add_parameter_choice("Y Axis Parameter:");
            trendline_ = &form_.add_check("Add Trendline", false);
            auto_scale_ = &form_.add_check("Auto-Scale Axes", false);
            legend_ = &form_.add_check("Include Legend", true);
            bins_ = &form_.add_entry("Trendline Bins:", "10");
            x_min_ = &form_.add_entry("X Axis Min:", "0");
            x_max_ = &form_.add_entry("X Axis Max:", "100");
            y_min_ = &form_.add_entry("Y Axis Min:", "0");
            y_max_ = &form_.add_entry("Y Axis Max:", "100");
            alpha_ = &form_.add_entry("Transparency:", "0.5");
        },
        [this] { on_go(); }, [this] { on_skip(); });
}

void ScatterWindow::on_go() {
    if (!is_open()) return;
    // Every entry is read before anything is drawn; the limits only when the
    // axes are not scaled automatically.
    std::optional<std::array<double, 4>> axes;
    if (!auto_scale_->get_bool())
        axes = std::array<double, 4>{read_real_number(x_min_->get(), "X Axis Min:"),
                                     read_real_number(x_max_->get(), "X Axis Max:"),
                                     read_real_number(y_min_->get(), "Y Axis Min:"),
                                     read_real_number(y_max_->get(), "Y Axis Max:")};
    const double alpha = read_real_number(alpha_->get(), "Transparency:");
    const std::int64_t bins = read_whole_number(bins_->get(), "Trendline Bins:");
    const bool trendline = trendline_->get_bool();
    if (trendline && bins < 1)
        throw EntryError("Trendline Bins: must be at least 1 with a trend line: '" + bins_->get() + "'");

    const figures::ScatterRequest request{.run = run(),
                                          .xAx = x_->get(),
                                          .split = figures::parse_split(split_->get()),
                                          .yAx = y_->get(),
                                          .axes = axes,
                                          .alpha = alpha,
                                          .legend = legend_->get_bool(),
                                          .trendline = trendline,
                                          .bins = static_cast<int>(std::min<std::int64_t>(bins, 1 << 30))};
    const std::string png = drawing("Drawing the scatter plot", [&] { return figures::scatters(request); });
    owner_.show(png, viewer_title, viewer_zoom);
}

void ScatterWindow::on_skip() {
    if (!is_open()) return;
    owner_.open_violin(context_);
}

}  // namespace vesiq::ui
