#include "ui/window_frame.hpp"

#include <exception>
#include <map>

#include "tk/theme.hpp"

namespace vesiq::ui {

namespace {

// A toplevel path not in use: prefix + "1", prefix + "2", ..., counted for
// each prefix on its own.
std::string new_toplevel(tk::Interp& tk, const std::string& prefix) {
    static std::map<std::string, unsigned long> next;
    unsigned long& n = next[prefix];
    std::string path;
    do path = prefix + std::to_string(++n);
    while (tk.call("winfo", "exists", path) == "1");
    return path;
}

}  // namespace

WindowFrame::WindowFrame(tk::Interp& tk, const std::string& prefix)
    : tk_(tk), top_(new_toplevel(tk, prefix)), commands_(tk) {}

void WindowFrame::open(const std::string& title, std::function<void()> on_close) {
    tk_.call("toplevel", top_);
    created_ = true;
    tk_.call("wm", "title", top_, title);
    tk_.call("wm", "protocol", top_, "WM_DELETE_WINDOW", command(std::move(on_close)));

    tk_.call("ttk::frame", content(), "-padding", 15);
    tk_.call("pack", content(), "-fill", "both", "-expand", 1);
    tk_.call("grid", "columnconfigure", content(), 0, "-weight", 1);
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
    commands_.clear();
    status_.reset();
}

}  // namespace vesiq::ui
