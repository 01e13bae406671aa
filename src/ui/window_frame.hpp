#pragma once
// The scaffolding of a form window: a toplevel of its own with a title and a
// title-bar close, a padded content frame filling it, the Tcl commands made
// for its widgets, and the logo + Go row at its foot. The Experiment Details
// and Sample Order windows are built on one.
//
//   ui::WindowFrame frame(tk, ".order");        // path ".order1", ".order2", ... (not made yet)
//   frame.open("Select Sample Order", [this] { on_close(); });
//   tk.call("ttk::label", frame.content() + ".heading", ...);
//   tk.call("bind", w, "<Configure>", frame.command([this] { align(); }));
//   frame.add_logo_and_go(logo, 2, [this] { on_go(); });   // logo in row 2, Go in row 3, status line in row 4
//   frame.status().show_step("Drawing ...");                 // inside on_go
//
// The frame's commands live until tear_down() (or the frame's end), which
// also destroys the toplevel if open() made it and it is still there.
//
// Desktop manners: the toplevel has the class "Vesiq" (the task bar groups
// the program's windows), opens withdrawn and is shown by show(), centred on
// the window that was active (cascaded when several open there) and kept
// inside the screen. Enter presses the default button, Escape the button
// that leads away (Skip, Cancel) or, while work of the window runs, cancels
// that work.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tk/commands.hpp"
#include "tk/interp.hpp"
#include "ui/status_line.hpp"

namespace vesiq::ui {

class WindowFrame {
public:
    // Picks a toplevel path not in use, `prefix` followed by a count ("."
    // followed by a name, e.g. ".details"); nothing is made yet.
    WindowFrame(tk::Interp& tk, const std::string& prefix);
    ~WindowFrame() { tear_down(); }
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // Makes the toplevel titled `title`, whose title-bar close runs
    // `on_close`, and in it the content frame (15 pixels of padding, grid
    // column 0 stretching).
    void open(const std::string& title, std::function<void()> on_close);
    // Shows the window once it is built, placed as place_window() does.
    void show();
    // Enter presses `default_button`, Escape `escape_button` (either may be
    // empty); neither does while work runs, when Escape cancels it instead.
    void set_keys(const std::string& default_button, const std::string& escape_button = {});
    // Creates a Tcl command that runs fn; it is deleted with the frame's others.
    std::string command(std::function<void()> fn);
    // The logo image `logo` centred in grid row `row` of the content, Go
    // (success style) at the right edge of the row below, running `on_go` as
    // an action, and the status line in the row below that.
    void add_logo_and_go(const std::string& logo, int row, std::function<void()> on_go);
    // The status line, in grid row `row` of the content (once).
    StatusLine& add_status_line(int row);
    // A command for a button that starts an action: the status line is
    // cleared, shows the action's steps and keeps its failure's line
    // (StatusLine::run_action). Needs the status line.
    std::string action(std::function<void()> fn);
    StatusLine& status() { return *status_; }
    const StatusLine& status() const { return *status_; }
    bool has_status() const { return status_ != nullptr; }

    // The title-bar close: destroys the toplevel if it still exists.
    void close();
    // Destroys the toplevel if open() made it and it still exists (quietly
    // when the interpreter is going away), then deletes the commands.
    void tear_down() noexcept {
        destroy_window();
        delete_commands();
    }
    // The two halves of tear_down(), for a window that has more to let go of
    // in between.
    void destroy_window() noexcept;
    void delete_commands() noexcept;  // the status line's too

    const std::string& toplevel() const { return top_; }
    std::string content() const { return top_ + ".content"; }
    std::string logo_label() const { return content() + ".logo"; }
    std::string go_button() const { return content() + ".go"; }
    std::string status_line() const { return content() + ".status"; }

private:
    tk::Interp& tk_;
    std::string top_;
    bool created_ = false;  // the toplevel at top_ is ours to destroy
    std::string parent_;    // the toplevel active when this one was made
    tk::Commands commands_;
    std::unique_ptr<StatusLine> status_;
};

// The class of every toplevel of the program.
inline constexpr const char* window_class = "Vesiq";

// Places the withdrawn toplevel `top` centred on `parent` (a toplevel that
// is shown; otherwise on the screen), each further window placed on the same
// parent cascaded a little down and right, and all of it inside the screen;
// then shows it.
void place_window(tk::Interp& tk, const std::string& top, const std::string& parent);
// The toplevel that has the keyboard focus, else ".".
std::string active_toplevel(tk::Interp& tk);
// Brings an open toplevel to the front and gives it the focus.
void raise_window(tk::Interp& tk, const std::string& top);

}  // namespace vesiq::ui
