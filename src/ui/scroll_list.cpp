#include "ui/scroll_list.hpp"

#include <charconv>

#include "tk/theme.hpp"

namespace vesiq::ui {

namespace {

// The wheel events: Tk reports a wheel as <MouseWheel> with its delta on some
// systems and as buttons 4 (up) and 5 (down) on X11; both get one notch's
// delta of +-120.
struct WheelEvent {
    const char* event;
    const char* argument;
};
constexpr WheelEvent wheel_events[] = {
    {"<MouseWheel>", "%D"},
    {"<Button-4>", "120"},
    {"<Button-5>", "-120"},
};

}  // namespace

ScrollList::ScrollList(tk::Interp& tk, std::string path, int columns)
    : tk_(tk),
      path_(std::move(path)),
      canvas_(path_ + ".canvas"),
      scrollbar_(path_ + ".scroll"),
      rows_(canvas_ + ".rows"),
      start_(rows_ + ".start"),
      stop_(rows_ + ".stop"),
      columns_(columns < 1 ? 1 : columns),
      commands_(tk) {
    try {
        tk_.call("ttk::style", "configure", scrollbar_style, "-troughcolor", "#000000", "-bordercolor", "#000000",
                 "-gripcount", 3);

        tk_.call("ttk::frame", path_);
        created_ = true;
        // The canvas keeps Tk's default size; only its colours are set.
        tk_.call("canvas", canvas_, "-background", tk::dark::background, "-highlightthickness", 0, "-borderwidth", 0,
                 "-yscrollcommand", tk::list({scrollbar_, "set"}));
        tk_.call("ttk::scrollbar", scrollbar_, "-orient", "vertical", "-style", scrollbar_style, "-command",
                 tk::list({canvas_, "yview"}));
        tk_.call("grid", canvas_, "-row", 0, "-column", 0, "-sticky", "nsew");
        tk_.call("grid", scrollbar_, "-row", 0, "-column", 1, "-sticky", "ns");
        tk_.call("grid", "columnconfigure", path_, 0, "-weight", 1);
        tk_.call("grid", "rowconfigure", path_, 0, "-weight", 1);

        tk_.call("ttk::frame", rows_);
        tk_.call(canvas_, "create", "window", 0, 0, "-anchor", "nw", "-window", rows_, "-tags", "rows");
        tk_.call("ttk::label", start_, "-text", start_text, "-width", label_width);
        tk_.call("ttk::label", stop_, "-text", stop_text, "-width", label_width);
        tk_.call("grid", start_, "-row", 0, "-column", 0, "-columnspan", columns_, "-sticky", "w");
        tk_.call("grid", stop_, "-row", 1, "-column", 0, "-columnspan", columns_, "-sticky", "w", "-pady",
                 tk::list({row_spacing, 0}));

        // The rows are as wide as the visible part; the region to scroll is the
        // whole content whenever its size changes.
        tk_.call("bind", canvas_, "<Configure>", command([this](const tk::Args& a) {
                     if (!a.empty()) tk_.call(canvas_, "itemconfigure", "rows", "-width", a[0]);
                 }) + " %w");
        tk_.call("bind", rows_, "<Configure>", command([this](const tk::Args&) {
                     update_scroll_region();
                     if (resize_handler_) resize_handler_();
                 }));

        // The wheel follows the pointer: bound on entering the list, released on
        // leaving it. Moving onto a row widget inside the list is no leaving.
        wheel_command_ = command([this](const tk::Args& a) {
            int delta = 0;
            if (a.empty()) return;
            const std::string& text = a[0];
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), delta);
            if (ec == std::errc() && ptr == text.data() + text.size()) on_wheel(delta);
        });
        tk_.call("bind", canvas_, "<Enter>", command([this](const tk::Args&) { bind_wheel(); }));
        tk_.call("bind", canvas_, "<Leave>", command([this](const tk::Args& a) {
                     if (a.empty() || a[0] != "NotifyInferior") release_wheel();
                 }) + " %d");
        tk_.call("bind", canvas_, "<Destroy>", command([this](const tk::Args&) { release_wheel(); }));
    } catch (...) {
        // No half-built list, and no command left pointing at this object.
        tear_down();
        throw;
    }
}

ScrollList::~ScrollList() { tear_down(); }

void ScrollList::tear_down() noexcept {
    try {
        if (!wheel_command_.empty()) release_wheel();
        if (created_ && tk_.call("winfo", "exists", path_) == "1") tk_.call("destroy", path_);
    } catch (const std::exception&) {
        // The interpreter is shutting down; nothing left to undo.
    }
    commands_.clear();
}

std::string ScrollList::command(std::function<void(const tk::Args&)> fn) {
    return commands_.keep(tk_.command(std::move(fn)));
}

void ScrollList::add_row(const std::vector<std::string>& widgets) {
    const int row = ++row_count_;
    int column = 0;
    for (const std::string& w : widgets) {
        tk_.call("grid", w, "-row", row, "-column", column++, "-sticky", "ew", "-pady", tk::list({row_spacing, 0}));
        // Tab into a row scrolled out of view brings it into view (added
        // to whatever else the widget does on focus).
        if (focus_command_.empty())
            focus_command_ = command([this](const tk::Args& a) {
                if (!a.empty()) scroll_into_view(a[0]);
            });
        tk_.call("bind", w, "<FocusIn>", "+" + focus_command_ + " %W");
    }
    tk_.call("grid", stop_, "-row", row + 1);
}

namespace {

double number(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

void ScrollList::scroll_into_view(const std::string& widget) {
    if (tk_.call("winfo", "exists", widget) != "1") return;
    tk_.call("update", "idletasks");  // the rows laid out
    const double total = number(tk_.call("winfo", "height", rows_));
    if (total <= 0) return;
    // The widget's place in the rows (its parent), and the part shown.
    const double top = number(tk_.call("winfo", "y", widget));
    const double bottom = top + number(tk_.call("winfo", "height", widget));
    const double shown_top = number(tk_.call(canvas_, "canvasy", 0));
    const double shown_height = number(tk_.call("winfo", "height", canvas_));
    if (top < shown_top)
        tk_.call(canvas_, "yview", "moveto", std::to_string(top / total));
    else if (bottom > shown_top + shown_height)
        tk_.call(canvas_, "yview", "moveto", std::to_string((bottom - shown_height) / total));
}

void ScrollList::set_stretch_columns(std::initializer_list<int> columns) {
    for (int c : columns) tk_.call("grid", "columnconfigure", rows_, c, "-weight", 1, "-uniform", "stretch");
}

void ScrollList::on_wheel(int delta) {
    const int units = -(delta / 120);  // integer division cuts toward zero
    if (units != 0) tk_.call(canvas_, "yview", "scroll", units, "units");
}

void ScrollList::update_scroll_region() {
    tk_.call(canvas_, "configure", "-scrollregion", tk_.call(canvas_, "bbox", "all"));
}

bool ScrollList::wheel_bound() const {
    for (const WheelEvent& w : wheel_events)
        if (tk_.call("bind", "all", w.event) != wheel_command_ + " " + w.argument) return false;
    return true;
}

void ScrollList::bind_wheel() {
    for (const WheelEvent& w : wheel_events)
        tk_.call("bind", "all", w.event, wheel_command_ + " " + w.argument);
}

void ScrollList::release_wheel() {
    for (const WheelEvent& w : wheel_events)
        if (tk_.call("bind", "all", w.event) == wheel_command_ + " " + w.argument)
            tk_.call("bind", "all", w.event, "");
}

}  // namespace vesiq::ui
