#include "ui/hist_window.hpp"

#include <array>
#include <optional>

#include "figures/hists.hpp"
#include "ui/analysis_run.hpp"
#include "ui/plot_vocabulary.hpp"
#include "ui/whole_number.hpp"

namespace vesiq::ui {

HistWindow::HistWindow(PlotWindows& owner, SharedPlotContext context)
    : owner_(owner), context_(std::move(context)), form_(owner.tk(), ".hist") {
    const analysis::PlotContext& c = *context_;
    try {
        form_.open(title, caption, [this] { on_close(); });
        parameter_ = &form_.add_choice("Plotting Parameter:", plotting_parameters(c.channels, c.key_list), "");
        split_ = &form_.add_choice("Split Parameter:",
                                   split_parameters(SplitListKind::violin_or_histogram, c.channels, c.key_list), "None");
        stat_type_ = &form_.add_choice("Stat Type: ", stat_types(), "");
        auto_scale_ = &form_.add_check("Auto-Scale Axes", false);
        log_scale_ = &form_.add_check("Log Scale?", false);
        legend_ = &form_.add_check("Include Legend", true);
        bin_size_ = &form_.add_entry("Bin Size:", "10");
        x_min_ = &form_.add_entry("X Axis Min:", "0");
        x_max_ = &form_.add_entry("X Axis Max:", "100");
        alpha_ = &form_.add_entry("Transparency:", "0.5");
        form_.add_logo_and_buttons(c.logo, [this] { on_go(); });
    } catch (...) {
        form_.tear_down();
        throw;
    }
}

HistWindow::~HistWindow() { form_.tear_down(); }

void HistWindow::on_go() {
    if (!open_) return;
    const analysis::PlotContext& c = *context_;
    std::optional<std::array<double, 2>> axes;
    if (!auto_scale_->get_bool())
        axes = std::array<double, 2>{read_real_number(x_min_->get(), "X Axis Min:"),
                                     read_real_number(x_max_->get(), "X Axis Max:")};
    const double bin_size = read_real_number(bin_size_->get(), "Bin Size:");
    const double alpha = read_real_number(alpha_->get(), "Transparency:");

    const figures::HistRequest request{.data = c.data,
                                       .plotting_Stat = parameter_->get(),
                                       .stat_Type = figures::parse_hist_stat(stat_type_->get()),
                                       .split = figures::parse_split(split_->get()),
                                       .log_scale = log_scale_->get_bool(),
                                       .bin_size = bin_size,
                                       .axes = axes,
                                       .alpha = alpha,
                                       .resolution_dpi = c.resolution_dpi,
                                       .path = c.folder,
                                       .color_mode = c.color_mode,
                                       .svg = c.svg,
                                       .populations = c.populations,
                                       .order = c.order,
                                       .legend = legend_->get_bool(),
                                       .palettes = c.palettes};
    std::optional<figures::HistResult> result;
    form_.status().show_step("Drawing the histogram");
    {
        BusyCursor busy(owner_.tk());
        result = figures::hists(request);
    }
    // The histogram turned the choices down and said why on standard output.
    if (!result) return;
    owner_.show(result->png, viewer_title, viewer_zoom(static_cast<long long>(result->scale)));
}

void HistWindow::on_close() {
    if (!open_) return;
    open_ = false;
    form_.close();
}

}  // namespace vesiq::ui
