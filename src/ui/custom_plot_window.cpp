#include "ui/custom_plot_window.hpp"

namespace vesiq::ui {

void CustomPlotWindow::build(const std::string& title, const std::string& caption, const std::function<void()>& rows,
                             std::function<void()> on_plot, std::function<void()> on_skip) {
    form_.open(title, caption, [this] { on_close(); });
    rows();
    form_.add_logo_and_buttons(context_->logo, std::move(on_plot), std::move(on_skip));
}

tk::Var& CustomPlotWindow::add_parameter_choice(const std::string& label) {
    return form_.add_choice(label, plotting_parameters(context_->channels, context_->key_list), "");
}

tk::Var& CustomPlotWindow::add_split_choice(SplitListKind kind) {
    return form_.add_choice("Split Parameter:", split_parameters(kind, context_->channels, context_->key_list), "None");
}

void CustomPlotWindow::on_close() {
    if (!open_) return;
    open_ = false;
    form_.close();
}

}  // namespace vesiq::ui
