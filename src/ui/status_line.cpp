#include "ui/status_line.hpp"

#include <algorithm>
#include <charconv>

#include "base/diagnostics.hpp"
#include "tk/error.hpp"
#include "tk/theme.hpp"

namespace vesiq::ui {

namespace {

constexpr int bar_length = 160;  // pixels

}  // namespace

StatusLine::StatusLine(tk::Interp& tk, std::string path)
    : tk_(tk), alive_(tk.alive()), path_(std::move(path)), text_(tk), fill_(tk, "0") {
    tk_.call("ttk::frame", path_);
    tk_.call("grid", "columnconfigure", path_, 0, "-weight", 1);
    // One character of requested width: the line takes the window's width
    // and wraps in it, so that a long diagnostic never widens the window.
    tk_.call("ttk::label", label(), "-textvariable", text_.name(), "-width", 1, "-anchor", "w", "-justify", "left");
    tk_.call("grid", label(), "-row", 0, "-column", 0, "-sticky", "ew");
    tk_.call("ttk::progressbar", bar(), "-orient", "horizontal", "-mode", "determinate", "-maximum", 100,
             "-length", bar_length, "-variable", fill_.name());
    configure_command_ = tk_.bind(label(), "<Configure>", {"%w"}, [this](const tk::Args& a) {
        int width = 0;
        if (!a.empty()) std::from_chars(a[0].data(), a[0].data() + a[0].size(), width);
        fit_text_to_width(width);
    });
}

StatusLine::~StatusLine() {
    if (*alive_ && !configure_command_.empty()) tk_.delete_command(configure_command_);
}

void StatusLine::fit_text_to_width(int width) {
    if (width <= 1 || width == wrap_) return;  // not laid out yet, or nothing changed
    wrap_ = width;
    tk_.call(label(), "configure", "-wraplength", width);
}

bool StatusLine::run_action(const std::function<void()>& action) {
    clear();
    std::string warning;  // the last one, shown again after later steps
    bool ok = false;
    {
        base::DiagnosticListener listen([this, &warning](base::Severity severity, const std::string& line) {
            if (severity == base::Severity::warning) warning = line;
            show_problem(line);
        });
        ok = tk::run_reporting(action);
    }
    try {
        hide_progress();
        if (!ok) return false;
        if (warning.empty()) clear();
        else show_problem(warning);
    } catch (const std::exception&) {
        // The window went away with its action (closed from inside it).
    }
    return ok;
}

void StatusLine::show_step(std::string_view text) {
    problem_ = false;
    tk_.call(label(), "configure", "-style", "TLabel");
    text_.set(text);
    repaint();
}

void StatusLine::show_problem(std::string_view line) {
    problem_ = true;
    tk_.call(label(), "configure", "-style", tk::danger_label);
    text_.set(line);
    repaint();
}

void StatusLine::clear() {
    problem_ = false;
    tk_.call(label(), "configure", "-style", "TLabel");
    text_.set("");
}

void StatusLine::show_progress(double fraction) {
    const double percent = std::clamp(fraction, 0.0, 1.0) * 100.0;
    fill_.set(std::to_string(static_cast<int>(percent + 0.5)));
    if (!bar_shown_) {
        tk_.call("grid", bar(), "-row", 0, "-column", 1, "-sticky", "e", "-padx", tk::list({10, 0}));
        bar_shown_ = true;
    }
    repaint();
}

void StatusLine::hide_progress() {
    if (!bar_shown_) return;
    tk_.call("grid", "remove", bar());
    bar_shown_ = false;
    fill_.set("0");
}

void StatusLine::repaint() {
    // Only idle tasks: redrawing and geometry, never a queued click.
    tk_.call("update", "idletasks");
}

}  // namespace vesiq::ui
