/*
 * Builds a status frame that holds a text label, a determinate progress bar kept hidden until
 * asked for, and a Cancel button made on first use; the label and bar are fed through Tk
 * variables. Every shown text passes through set_text. It turns line breaks into spaces and keeps
 * the whole text in full_. Once the label's <Configure> binding has reported a real width, it
 * stores a copy cut by cut_to_width in the label's variable. run_action clears the line, sends
 * each diagnostic written during the action to show_problem, then hides the bar and settles what
 * stays shown. Each painter first checks exists(), since the window may be destroyed while work
 * runs.
 */
#include "ui/status_line.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "base/diagnostics.hpp"
#include "tk/error.hpp"
#include "tk/theme.hpp"

namespace vesiq::ui {

namespace {

// Requested length of the progress bar; the label in column 0, with weight 1, takes the rest of
// the width.
constexpr int bar_length = 160;  // pixels

}  // namespace

// alive_ shares the interpreter's liveness flag, so the destructor and exists() make no Tk call
// once it is false; fill_ starts at "0", an empty bar.
StatusLine::StatusLine(tk::Interp& tk, std::string path)
    : tk_(tk), alive_(tk.alive()), path_(std::move(path)), text_(tk), fill_(tk, "0") {
    tk_.call("ttk::frame", path_);
    tk_.call("grid", "columnconfigure", path_, 0, "-weight", 1);
    // One character of requested width: the line takes the window's width,
    // and a text too long for it is cut to it, so that a long diagnostic
    // never widens the window.
    tk_.call("ttk::label", label(), "-textvariable", text_.name(), "-width", 1, "-anchor", "w");
    tk_.call("grid", label(), "-row", 0, "-column", 0, "-sticky", "ew");
    tk_.call("ttk::progressbar", bar(), "-orient", "horizontal", "-mode", "determinate", "-maximum", 100,
             "-length", bar_length, "-variable", fill_.name());
    // Tk substitutes %w with the label's new width in pixels; a missing or unparsable argument
    // leaves width at 0, which fit_text_to_width ignores.
    configure_command_ = tk_.bind(label(), "<Configure>", {"%w"}, [this](const tk::Args& a) {
        int width = 0;
        if (!a.empty()) std::from_chars(a[0].data(), a[0].data() + a[0].size(), width);
        fit_text_to_width(width);
    });
}

StatusLine::~StatusLine() {
    // Commands are deleted only while the interpreter lives; the widgets are left to go with their
    // window.
    if (*alive_ && !configure_command_.empty()) tk_.delete_command(configure_command_);
    if (*alive_ && !cancel_command_.empty()) tk_.delete_command(cancel_command_);
}

void StatusLine::fit_text_to_width(int width) {
    if (width <= 1 || width == width_) return;  // not laid out yet, or nothing changed
    width_ = width;
    // Re-cuts the stored whole text for the new width; full_ itself is never shortened.
    set_text(full_);
}

// False once the interpreter is gone or the label was destroyed with its window.
bool StatusLine::exists() const { return *alive_ && tk_.call("winfo", "exists", label()) == "1"; }

namespace {

// Byte offsets of the starts of the UTF-8 characters of `text`, and its end.
std::vector<std::size_t> character_starts(const std::string& text) {
    std::vector<std::size_t> starts;
    // A byte whose top two bits are 10 is a UTF-8 continuation byte; every other byte starts a
    // character. For "a…b" the starts are 0, 1 and 4, then the end 5.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

}  // namespace

std::string StatusLine::cut_to_width(tk::Interp& tk, const std::string& text, const std::string& font, int width) {
    // Each measure asks Tk for the pixel width of a candidate string in the font, so the binary
    // search below keeps these calls to about log2 of the character count.
    const auto measure = [&](const std::string& t) { return std::stoi(tk.call("font", "measure", font, t)); };
    // A non-positive width, or a text that already fits, is returned whole.
    if (width <= 0 || measure(text) <= width) return text;
    static const std::string ellipsis = "\xE2\x80\xA6";  // …
    const std::vector<std::size_t> starts = character_starts(text);
    // The most characters whose head with the ellipsis fits: at least none.
    std::size_t lo = 0, hi = starts.size() - 1;
    // lo always counts a head that is kept, zero characters being the floor even if the ellipsis
    // alone is too wide; mid rounds up so that lo = mid always moves. Example, 10 characters of
    // which 6 fit with the ellipsis: 0,10 → mid 5 fits → 5,10 → mid 8 fails → 5,7 → mid 6 fits →
    // 6,7 → mid 7 fails → 6,6.
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (measure(text.substr(0, starts[mid]) + ellipsis) <= width) lo = mid;
        else hi = mid - 1;
    }
    return text.substr(0, starts[lo]) + ellipsis;
}

void StatusLine::set_text(std::string_view text) {
    full_.assign(text);
    // Line breaks become spaces so the label always shows one line.
    for (char& c : full_)
        if (c == '\n' || c == '\r') c = ' ';
    // Before the label is laid out, the whole text is shown; the first <Configure> with a real
    // width cuts it.
    if (width_ <= 1) {
        text_.set(full_);
        return;
    }
    // The font is looked up on every call: the label's own -font, else its style's font, else Tk's
    // default named font. show_step and show_problem set the style before calling here.
    std::string font = tk_.call(label(), "cget", "-font");
    if (font.empty()) font = tk_.call("ttk::style", "lookup", tk_.call(label(), "cget", "-style"), "-font");
    if (font.empty()) font = "TkDefaultFont";
    text_.set(cut_to_width(tk_, full_, font, width_));
}

bool StatusLine::run_action(const std::function<void()>& action) {
    clear();
    std::string warning;  // the last one, shown again after later steps
    bool ok = false;
    {
        // Scoped to this block so that only diagnostics written while the action runs reach the
        // line; warning outlives the listener.
        base::DiagnosticListener listen([this, &warning](base::Severity severity, const std::string& line) {
            if (severity == base::Severity::warning) warning = line;
            show_problem(line);
        });
        ok = tk::run_reporting(action);
    }
    try {
        hide_progress();
        // A failure leaves its problem line shown, and so does a kept_ line. Otherwise the last
        // warning is painted again, since later steps may have replaced it, or the line is
        // cleared.
        if (!ok) return false;
        if (kept_) return true;
        if (warning.empty()) clear();
        else show_problem(warning);
    } catch (const std::exception&) {
        // The window went away with its action (closed from inside it).
    }
    return ok;
}

void StatusLine::show_step(std::string_view text) {
    if (!exists()) return;  // the window was closed while its work ran
    // problem_ follows the style: the ordinary style here, the danger style in show_problem.
    problem_ = false;
    tk_.call(label(), "configure", "-style", "TLabel");
    set_text(text);
    repaint();
}

void StatusLine::show_problem(std::string_view line) {
    if (!exists()) return;
    problem_ = true;
    tk_.call(label(), "configure", "-style", tk::danger_label);
    set_text(line);
    repaint();
}

void StatusLine::clear() {
    // kept_ is reset even when the window is gone, so a keep lasts no longer than the next run.
    kept_ = false;
    if (!exists()) return;
    problem_ = false;
    tk_.call(label(), "configure", "-style", "TLabel");
    set_text("");
}

void StatusLine::show_cancel(std::function<void()> on_cancel) {
    if (!exists()) return;
    // The button is made on first use. Later calls delete the old Tcl command before making its
    // replacement, so only one stays registered.
    if (cancel_command_.empty()) {
        cancel_command_ = tk_.command([this, fn = std::move(on_cancel)] { fn(); });
        tk_.call("ttk::button", cancel_button(), "-text", "Cancel", "-command", cancel_command_);
    } else {
        tk_.delete_command(cancel_command_);
        cancel_command_ = tk_.command([this, fn = std::move(on_cancel)] { fn(); });
        tk_.call(cancel_button(), "configure", "-command", cancel_command_);
    }
    // Column 2 puts the button right of the progress bar in column 1; hide_cancel only removes it
    // from the grid, so this call shows it again.
    tk_.call("grid", cancel_button(), "-row", 0, "-column", 2, "-sticky", "e", "-padx", tk::list({10, 0}));
    repaint();
}

void StatusLine::hide_cancel() {
    if (cancel_command_.empty() || !exists()) return;
    tk_.call("grid", "remove", cancel_button());
}

void StatusLine::show_progress(double fraction) {
    if (!exists()) return;
    // Clamped, then rounded half up: 0.456 gives 45.6 + 0.5 → 46; -0.2 gives 0 and 1.3 gives 100.
    const double percent = std::clamp(fraction, 0.0, 1.0) * 100.0;
    fill_.set(std::to_string(static_cast<int>(percent + 0.5)));
    if (!bar_shown_) {
        tk_.call("grid", bar(), "-row", 0, "-column", 1, "-sticky", "e", "-padx", tk::list({10, 0}));
        bar_shown_ = true;
    }
    repaint();
}

void StatusLine::hide_progress() {
    // The variable goes back to 0, so the hidden bar holds an empty value until it is shown again.
    if (!bar_shown_ || !exists()) return;
    tk_.call("grid", "remove", bar());
    bar_shown_ = false;
    fill_.set("0");
}

void StatusLine::repaint() {
    // Only idle tasks: redrawing and geometry, never a queued click.
    tk_.call("update", "idletasks");
}

}  // namespace vesiq::ui
