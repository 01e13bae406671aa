/*
 * Lays out a plot parameter form inside a WindowFrame. open makes the toplevel and the caption in
 * grid row 0, each add_* call takes the next grid row for one control, and add_logo_and_buttons
 * places the logo, buttons and status line below the last row and shows the window. Calls must
 * come in that order, because the logo's row is worked out from the rows counted so far. Each
 * control's value lives in a tk::Var kept in a deque, so the references handed back stay valid as
 * more rows are added.
 */
#include "ui/plot_form.hpp"

#include "tk/theme.hpp"

namespace vesiq::ui {

void PlotForm::open(const std::string& title, const std::string& caption_text, std::function<void()> on_close) {
    frame_.open(title, std::move(on_close));
    tk_.call("ttk::labelframe", caption(), "-text", caption_text, "-padding", caption_padding);
    tk_.call("grid", caption(), "-row", 0, "-column", 0, "-sticky", "ew");
    // A frame with nothing in it asks for no room at all, which would hide
    // the caption: an empty spacer makes it take its text and padding.
    tk_.call("ttk::frame", caption() + ".space", "-width", 1, "-height", 1);
    tk_.call("grid", caption() + ".space");
}

// Form rows start in grid row 1, below the caption.
std::string PlotForm::next_row() {
    // The row's widget index is rows_ before the increment, while its grid row is one more: the
    // third row added is .row2 in grid row 3.
    const std::string path = row(rows_);
    tk_.call("ttk::frame", path);
    tk_.call("grid", path, "-row", rows_ + 1, "-column", 0, "-sticky", "ew");
    ++rows_;
    return path;
}

tk::Var& PlotForm::add_choice(const std::string& label, const std::vector<std::string>& values,
                              const std::string& initial, bool readonly) {
    // Read before next_row, so the label and field go into the row just made.
    const int index = rows_;
    next_row();
    tk::Var& var = vars_.emplace_back(tk_, initial);
    tk_.call("ttk::label", row_label(index), "-text", label);
    tk_.call("pack", row_label(index), "-side", "left", "-padx", label_padding);
    tk_.call("ttk::combobox", row_field(index), "-textvariable", var.name(), "-values", tk::list(values), "-state",
             readonly ? "readonly" : "normal");
    tk_.call("pack", row_field(index), "-side", "left", "-fill", "x", "-expand", 1);
    return var;
}

tk::Var& PlotForm::add_check(const std::string& label, bool initial) {
    const int index = rows_;
    next_row();
    // The variable holds "1" or "0", the checkbutton's default on and off values; the label is the
    // checkbutton's own text, with no separate label widget.
    tk::Var& var = vars_.emplace_back(tk_, initial ? "1" : "0");
    tk_.call("ttk::checkbutton", row_field(index), "-text", label, "-variable", var.name());
    tk_.call("pack", row_field(index), "-side", "left", "-fill", "x", "-expand", 1);
    return var;
}

tk::Var& PlotForm::add_entry(const std::string& label, const std::string& initial) {
    const int index = rows_;
    const std::string path = next_row();
    tk_.call("grid", "configure", path, "-pady", entry_row_padding);
    tk::Var& var = vars_.emplace_back(tk_, initial);
    // The fixed label width puts every entry field at the same column.
    tk_.call("ttk::label", row_label(index), "-text", label, "-width", entry_label_width);
    tk_.call("pack", row_label(index), "-side", "left", "-padx", label_padding);
    tk_.call("ttk::entry", row_field(index), "-textvariable", var.name());
    tk_.call("pack", row_field(index), "-side", "right", "-fill", "x", "-expand", 1);
    return var;
}

void PlotForm::add_logo_and_buttons(const std::string& logo, std::function<void()> on_plot,
                                    std::function<void()> on_skip) {
    // With three rows in grid rows 1 to 3, the logo goes in row 4, the buttons in row 5 and the
    // status line in row 6.
    const int logo_row = rows_ + 1;
    tk_.call("ttk::label", logo_label(), "-image", logo);
    tk_.call("grid", logo_label(), "-row", logo_row, "-column", 0, "-pady", 1);

    const std::string buttons = frame_.content() + ".buttons";
    tk_.call("ttk::frame", buttons);
    tk_.call("grid", buttons, "-row", logo_row + 1, "-column", 0, "-sticky", "e", "-pady", tk::list({15, 10}));
    frame_.add_status_line(logo_row + 2);
    // Packed to the right first, so Plot sits at the right edge and Skip, packed after it, sits to
    // its left.
    tk_.call("ttk::button", plot_button(), "-text", "Plot", "-width", button_width, "-style", tk::success_button,
             "-command", frame_.action(std::move(on_plot)));
    tk_.call("pack", plot_button(), "-side", "right", "-padx", 5);
    const bool has_skip = static_cast<bool>(on_skip);
    if (has_skip) {
        tk_.call("ttk::button", skip_button(), "-text", "Skip", "-width", button_width, "-style", tk::danger_button,
                 "-command", frame_.action(std::move(on_skip)));
        tk_.call("pack", skip_button(), "-side", "right", "-padx", 5);
    }
    frame_.set_keys(plot_button(), has_skip ? skip_button() : std::string());
    frame_.show();
}

}  // namespace vesiq::ui
