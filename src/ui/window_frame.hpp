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
    tk::Commands commands_;
    std::unique_ptr<StatusLine> status_;
};

}  // namespace vesiq::ui
