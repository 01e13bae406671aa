#pragma once
// The line at the foot of every window whose button starts an action: while
// the action runs, the step it is doing (and, for a long run, a determinate
// progress bar); afterwards, the diagnostic line of its failure in the
// danger colour. Nothing is modal: the line is cleared at the window's next
// press.
//
//   ui::StatusLine status(tk, content + ".status");
//   tk.call("grid", status.path(), "-row", 9, "-column", 0, "-sticky", "ew");
//   tk.call("ttk::button", go, "-command", frame.command([&] { status.run_action([&] { on_go(); }); }));
//   status.show_step("Drawing the scatter plot");   // inside on_go: shown at once
//
// The failure's line is the one the diagnostics sink writes on standard error
// (base/diagnostics.hpp): the action listens to the sink while it runs, so
// the window shows exactly what the terminal gets, warnings included. Every
// text reaches Tk through a variable, never as script.
//
// The line is always one line of the window's width: a text too long for it
// is cut at a character and ends in "…" (the whole text stays in text()), so
// that a long value never grows the window. While a piece of work can be
// stopped, a "Cancel" button stands at the line's right end.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tk/interp.hpp"
#include "tk/var.hpp"

namespace vesiq::ui {

class StatusLine {
public:
    // Makes the frame `path` (not placed: the window grids it) with the text
    // label in it; the progress bar is made but shown only when asked for.
    StatusLine(tk::Interp& tk, std::string path);
    // Deletes its command; the widgets go with their window.
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // Clears the line and runs `action`, showing every diagnostic written
    // meanwhile. A failure is reported as the dispatcher reports it (standard
    // error) and stays on the line; returns false then. After a success the
    // line is cleared, or shows the action's last warning if it had any.
    bool run_action(const std::function<void()>& action);

    // The step being done, in the ordinary text colour, painted at once (the
    // action keeps the event loop away until it ends).
    void show_step(std::string_view text);
    // A diagnostic line, in the danger colour.
    void show_problem(std::string_view line);
    void clear();
    // Keeps what the line shows now after the running action ends well
    // (a refusal told on standard output, a cancelled Plot), until the next
    // press clears it.
    void keep_shown() { kept_ = true; }

    // The determinate bar, `fraction` of it filled (0 to 1); shown from the
    // first call until hide_progress().
    void show_progress(double fraction);
    void hide_progress();

    // A "Cancel" button at the right end that runs `on_cancel`, until
    // hide_cancel().
    void show_cancel(std::function<void()> on_cancel);
    void hide_cancel();

    const std::string& path() const { return path_; }
    std::string label() const { return path_ + ".text"; }
    std::string bar() const { return path_ + ".bar"; }
    std::string cancel_button() const { return path_ + ".cancel"; }
    // The whole text of the line, and the part of it that is shown.
    const std::string& text() const { return full_; }
    std::string shown_text() const { return text_.get(); }
    // The shown text for a line `width` pixels wide in `font`: the text
    // itself when it fits, else its longest head (whole characters) that
    // fits with "…" after it.
    static std::string cut_to_width(tk::Interp& tk, const std::string& text, const std::string& font, int width);
    bool shows_problem() const { return problem_; }
    bool shows_progress() const { return bar_shown_; }

private:
    void repaint();
    void set_text(std::string_view text);
    void fit_text_to_width(int width);
    bool exists() const;

    tk::Interp& tk_;
    std::shared_ptr<const bool> alive_;
    std::string path_;
    tk::Var text_;    // shown
    std::string full_;
    tk::Var fill_;  // the bar's value, 0 to 100
    std::string configure_command_;
    bool problem_ = false;
    bool kept_ = false;
    bool bar_shown_ = false;
    int width_ = 0;  // of the label, once laid out
    std::string cancel_command_;
};

}  // namespace vesiq::ui
