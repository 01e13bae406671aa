#pragma once
// The form of a plot parameter window: a captioned frame at the top, rows of
// labelled drop-down lists, check boxes and entry fields, the logo, and the
// button row ("Plot" green at the right edge, "Skip" red to its left).
//
//   ui::PlotForm form(tk, ".scatter");
//   form.open("Scatter Plot Generator", "Enter parameters to generate scatterplot", [this] { on_close(); });
//   tk::Var& x = form.add_choice("X Axis Parameter:", parameters, "");
//   tk::Var& trend = form.add_check("Add Trendline", false);
//   tk::Var& bins = form.add_entry("Trendline Bins:", "10");
//   form.add_logo_and_buttons(logo, [this] { on_go(); }, [this] { on_skip(); });
//
// Plot and Skip are actions: the status line under the buttons shows what
// Plot is drawing and, should it fail, its diagnostic line.
//
// The values live in Tcl variables linked to the widgets: what the user typed
// or chose is read from them when a button is pressed, as plain text.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tk/interp.hpp"
#include "tk/var.hpp"
#include "ui/window_frame.hpp"

namespace vesiq::ui {

class PlotForm {
public:
    static constexpr int caption_padding = 15;
    static constexpr int label_padding = 5;      // left of every row's label
    static constexpr int entry_label_width = 30;  // characters
    static constexpr int entry_row_padding = 5;   // above and below an entry row
    static constexpr int button_width = 6;        // characters

    PlotForm(tk::Interp& tk, const std::string& prefix) : tk_(tk), frame_(tk, prefix) {}
    PlotForm(const PlotForm&) = delete;
    PlotForm& operator=(const PlotForm&) = delete;

    // Makes the toplevel titled `title` and its caption frame.
    void open(const std::string& title, const std::string& caption, std::function<void()> on_close);

    // A drop-down list that also takes typed text, or with `readonly` only
    // its listed values.
    tk::Var& add_choice(const std::string& label, const std::vector<std::string>& values, const std::string& initial,
                        bool readonly = false);
    tk::Var& add_check(const std::string& label, bool initial);
    tk::Var& add_entry(const std::string& label, const std::string& initial);
    // The logo centred under the rows, then the buttons, then the status
    // line; no "Skip" when `on_skip` is empty. Enter presses "Plot", Escape
    // "Skip". Then shows the window.
    void add_logo_and_buttons(const std::string& logo, std::function<void()> on_plot, std::function<void()> on_skip = {});

    void close() { frame_.close(); }
    void tear_down() noexcept {
        frame_.destroy_window();
        vars_.clear();
        frame_.delete_commands();
    }

    // Widget paths, for tests and a look at the layout.
    const std::string& toplevel() const { return frame_.toplevel(); }
    std::string caption() const { return frame_.content() + ".caption"; }
    std::string row(int index) const { return frame_.content() + ".row" + std::to_string(index); }
    std::string row_label(int index) const { return row(index) + ".label"; }
    std::string row_field(int index) const { return row(index) + ".field"; }  // the control of the row
    std::string logo_label() const { return frame_.logo_label(); }
    std::string plot_button() const { return frame_.content() + ".buttons.plot"; }
    std::string skip_button() const { return frame_.content() + ".buttons.skip"; }
    int rows() const { return rows_; }
    StatusLine& status() { return frame_.status(); }
    WindowFrame& frame() { return frame_; }
    const StatusLine& status() const { return frame_.status(); }

private:
    std::string next_row();

    tk::Interp& tk_;
    WindowFrame frame_;
    std::deque<tk::Var> vars_;  // stable addresses for the returned references
    int rows_ = 0;
};

}  // namespace vesiq::ui
