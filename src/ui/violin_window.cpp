#include "ui/violin_window.hpp"

#include "figures/violin.hpp"
#include "ui/analysis_run.hpp"
#include "ui/plot_vocabulary.hpp"

namespace vesiq::ui {

ViolinWindow::ViolinWindow(PlotWindows& owner, SharedPlotContext context)
    : owner_(owner), context_(std::move(context)), form_(owner.tk(), ".violin") {
    const analysis::PlotContext& c = *context_;
    try {
        form_.open(title, caption, [this] { on_close(); });
        parameter_ = &form_.add_choice("Plotting Parameter:", plotting_parameters(c.channels, c.key_list), "");
        split_ = &form_.add_choice("Split Parameter:",
                                   split_parameters(SplitListKind::violin_or_histogram, c.channels, c.key_list), "None");
        log_scale_ = &form_.add_check("Log Scale?", false);
        legend_ = &form_.add_check("Include Legend", true);
        form_.add_logo_and_buttons(c.logo, [this] { on_go(); }, [this] { on_skip(); });
    } catch (...) {
        form_.tear_down();
        throw;
    }
}

ViolinWindow::~ViolinWindow() { form_.tear_down(); }

void ViolinWindow::on_go() {
    if (!open_) return;
    const analysis::PlotContext& c = *context_;
    const figures::ViolinRequest request{.data = c.data,
                                         .plotting_Stat = parameter_->get(),
                                         .split = figures::parse_split(split_->get()),
                                         .log_scale = log_scale_->get_bool(),
                                         .resolution_dpi = c.resolution_dpi,
                                         .path = c.folder,
                                         .color_mode = c.color_mode,
                                         .svg = c.svg,
                                         .populations = c.populations,
                                         .order = c.order,
                                         .legend = legend_->get_bool(),
                                         .palettes = c.palettes};
    figures::ViolinResult result;
    form_.status().show_step("Drawing the violin plot");
    {
        BusyCursor busy(owner_.tk());
        result = figures::violin(request);
    }
    owner_.show(result.png, viewer_title, viewer_zoom(static_cast<long long>(result.scale)));
}

void ViolinWindow::on_skip() {
    if (!open_) return;
    owner_.open_histogram(context_);
}

void ViolinWindow::on_close() {
    if (!open_) return;
    open_ = false;
    form_.close();
}

}  // namespace vesiq::ui
