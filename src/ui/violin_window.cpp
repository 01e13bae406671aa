#include "ui/violin_window.hpp"

#include "figures/violin.hpp"

namespace vesiq::ui {

ViolinWindow::ViolinWindow(PlotWindows& owner, SharedPlotContext context)
    : CustomPlotWindow(owner, std::move(context), ".violin") {
    build(
        title, caption,
        [this] {
            parameter_ = &add_parameter_choice("Plotting Parameter:");
            split_ = &add_split_choice(SplitListKind::violin_or_histogram);
            log_scale_ = &form_.add_check("Log Scale?", false);
            legend_ = &form_.add_check("Include Legend", true);
        },
        [this] { on_go(); }, [this] { on_skip(); });
}

void ViolinWindow::on_go() {
    if (!is_open()) return;
    const figures::ViolinRequest request{.run = run(),
                                         .plotting_Stat = parameter_->get(),
                                         .split = figures::parse_split(split_->get()),
                                         .log_scale = log_scale_->get_bool(),
                                         .legend = legend_->get_bool()};
    const figures::ViolinResult result = drawing("Drawing the violin plot", [&] { return figures::violin(request); });
    owner_.show(result.png, viewer_title, viewer_zoom(static_cast<long long>(result.scale)));
}

void ViolinWindow::on_skip() {
    if (!is_open()) return;
    owner_.open_histogram(context_);
}

}  // namespace vesiq::ui
