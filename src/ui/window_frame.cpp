/*
 * Provides helpers that name, place and raise toplevels, and a WindowFrame that owns one form
 * window's toplevel, its Tcl commands and an optional status line. The path is reserved at
 * construction. open() makes the toplevel withdrawn, and show() places and maps it. Go and similar
 * buttons run through the status line's run_action. Key bindings press buttons only while no
 * BackgroundWork runs. Teardown destroys the toplevel first, then deletes the commands and the
 * status line.
 */
#include "ui/window_frame.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>

#include "ui/background_work.hpp"

#include "tk/theme.hpp"

namespace vesiq::ui {

namespace {

// A toplevel path not in use: prefix + "1", prefix + "2", ..., counted for
// each prefix on its own.
std::string new_toplevel(tk::Interp& tk, const std::string& prefix) {
    // Counters are kept per prefix and never reset, so a path is not handed out twice even after
    // its window closes; the loop also skips paths already taken by other windows.
    static std::map<std::string, unsigned long> next;
    unsigned long& n = next[prefix];
    std::string path;
    do path = prefix + std::to_string(++n);
    while (tk.call("winfo", "exists", path) == "1");
    return path;
}

int to_int(const std::string& text) {
    int value = 0;
    // Text that is not a number gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::string active_toplevel(tk::Interp& tk) {
    const std::string focus = tk.call("focus");
    // The focus may name a widget destroyed since, so it is checked before winfo toplevel; with no
    // usable focus the main window "." is returned.
    if (!focus.empty() && tk.call("winfo", "exists", focus) == "1") return tk.call("winfo", "toplevel", focus);
    return ".";
}

void place_window(tk::Interp& tk, const std::string& top, const std::string& parent) {
    // The size the window asks for, laid out while still withdrawn.
    tk.call("update", "idletasks");
    const int w = to_int(tk.call("winfo", "reqwidth", top));
    const int h = to_int(tk.call("winfo", "reqheight", top));
    const int screen_w = to_int(tk.call("winfo", "screenwidth", top));
    const int screen_h = to_int(tk.call("winfo", "screenheight", top));
    // Without a shown parent, the window is centred on the screen.
    int cx = screen_w / 2, cy = screen_h / 2;
    const bool on_parent = !parent.empty() && parent != top && tk.call("winfo", "exists", parent) == "1" &&
                           tk.call("winfo", "ismapped", parent) == "1";
    if (on_parent) {
        cx = to_int(tk.call("winfo", "rootx", parent)) + to_int(tk.call("winfo", "width", parent)) / 2;
        cy = to_int(tk.call("winfo", "rooty", parent)) + to_int(tk.call("winfo", "height", parent)) / 2;
    }
    // Windows opened one after the other from the same place step down and
    // right, so that none hides the one before it entirely.
    static std::map<std::string, int> opened;
    constexpr int cascade_step = 30, cascade_steps = 6;
    // Counted per parent, the screen being the empty key, and cycling every six: the third window
    // on a parent is offset 60 pixels right and down, the seventh starts again at 0.
    const int offset = cascade_step * (opened[on_parent ? parent : std::string()]++ % cascade_steps);
    // Clamped so the window stays on screen; when it is larger than the screen the upper bound is
    // 0 and it goes to the top or left edge.
    const int x = std::clamp(cx - w / 2 + offset, 0, std::max(0, screen_w - w));
    const int y = std::clamp(cy - h / 2 + offset, 0, std::max(0, screen_h - h));
    tk.call("wm", "geometry", top, "+" + std::to_string(x) + "+" + std::to_string(y));
    // Mapped only after its geometry is set, so it first appears in place.
    tk.call("wm", "deiconify", top);
}

void raise_window(tk::Interp& tk, const std::string& top) {
    // Does nothing for a toplevel already destroyed.
    if (tk.call("winfo", "exists", top) != "1") return;
    tk.call("wm", "deiconify", top);
    tk.call("raise", top);
    tk.call("focus", top);
}

WindowFrame::WindowFrame(tk::Interp& tk, const std::string& prefix)
    : tk_(tk), top_(new_toplevel(tk, prefix)), commands_(tk) {}

void WindowFrame::open(const std::string& title, std::function<void()> on_close) {
    // Read before the new toplevel exists, so it names the window that was active when open() was
    // called.
    parent_ = active_toplevel(tk_);
    tk_.call("toplevel", top_, "-class", window_class);
    // Set straight after creation, so destroy_window also removes a toplevel whose later setup
    // threw.
    created_ = true;
    // Withdrawn at once so nothing is seen before show() has placed it.
    tk_.call("wm", "withdraw", top_);
    tk_.call("wm", "title", top_, title);
    tk_.call("wm", "protocol", top_, "WM_DELETE_WINDOW", command(std::move(on_close)));

    tk_.call("ttk::frame", content(), "-padding", 15);
    tk_.call("pack", content(), "-fill", "both", "-expand", 1);
    tk_.call("grid", "columnconfigure", content(), 0, "-weight", 1);
}

void WindowFrame::show() { place_window(tk_, top_, parent_); }

void WindowFrame::set_keys(const std::string& default_button, const std::string& escape_button) {
    // A press does nothing while background work runs, or for an empty, missing or disabled
    // button.
    const auto press = [this](const std::string& button) {
        if (button.empty() || BackgroundWork::running()) return;
        if (tk_.call("winfo", "exists", button) != "1") return;
        if (tk_.call(button, "instate", "disabled") == "1") return;
        tk_.call(button, "invoke");
    };
    for (const char* key : {"<Return>", "<KP_Enter>"})
        commands_.keep(tk_.bind(top_, key, [press, default_button] { press(default_button); }));
    commands_.keep(tk_.bind(top_, "<Escape>", [press, escape_button] {
        // While background work runs, Escape cancels it and presses no button.
        if (BackgroundWork* work = BackgroundWork::running()) {
            work->cancel();
            return;
        }
        press(escape_button);
    }));
}

std::string WindowFrame::command(std::function<void()> fn) {
    return commands_.keep(tk_.command(std::move(fn)));
}

void WindowFrame::add_logo_and_go(const std::string& logo, int row, std::function<void()> on_go) {
    tk_.call("ttk::label", logo_label(), "-image", logo);
    tk_.call("grid", logo_label(), "-row", row, "-column", 0, "-pady", tk::list({10, 0}));
    add_status_line(row + 2);
    tk_.call("ttk::button", go_button(), "-text", "Go", "-width", 6, "-style", tk::success_button, "-command",
             action(std::move(on_go)));
    tk_.call("grid", go_button(), "-row", row + 1, "-column", 0, "-sticky", "e", "-pady", tk::list({15, 10}));
}

StatusLine& WindowFrame::add_status_line(int row) {
    if (!status_) {
        status_ = std::make_unique<StatusLine>(tk_, status_line());
        tk_.call("grid", status_->path(), "-row", row, "-column", 0, "-sticky", "ew");
    }
    return *status_;
}

std::string WindowFrame::action(std::function<void()> fn) {
    // Needs status_ by the time the command runs; add_logo_and_go makes the status line before
    // calling this.
    return command([this, fn = std::move(fn)] { status_->run_action(fn); });
}

void WindowFrame::close() {
    if (tk_.call("winfo", "exists", top_) == "1") tk_.call("destroy", top_);
}

void WindowFrame::destroy_window() noexcept {
    try {
        if (created_ && tk_.call("winfo", "exists", top_) == "1") tk_.call("destroy", top_);
    } catch (const std::exception&) {
        // The interpreter is shutting down and took the window with it.
    }
}

void WindowFrame::delete_commands() noexcept {
    // Commands go first, then the status line, whose destructor deletes its own commands.
    commands_.clear();
    status_.reset();
}

}  // namespace vesiq::ui
