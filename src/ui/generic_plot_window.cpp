/*
 * Implements the plot viewer: load() reads and decodes a PNG into packed full-size pixels without
 * Tk, and each constructor passes its result to build(), which makes the toplevel, canvas, scroll
 * bars, photo and all key, wheel and drag bindings. Every zoom path (keys, Ctrl+wheel, zoom_to)
 * ends in set_zoom(), which resets the canvas scroll region, may resize the window, updates the
 * bars, scrolls to keep a figure point in place and refills the photo through cover_view().
 * Scrolling reaches the object through the canvas's scroll commands, which update the bars and
 * queue one idle refill. The flags open_, built_, fitted_ and cover_pending_ gate these callbacks:
 * nothing acts before build() finishes or after on_close().
 */
#include "ui/generic_plot_window.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace vesiq::ui {

namespace {

// A toplevel path not in use: ".viewer1", ".viewer2", ...
std::string new_toplevel(tk::Interp& tk) {
    // Shared by every viewer and never reset, so a number is not handed out twice; the loop also
    // skips paths that some other code already made.
    static unsigned long next = 0;
    std::string path;
    do path = ".viewer" + std::to_string(++next);
    while (tk.call("winfo", "exists", path) == "1");
    return path;
}

// zoom x size with the fraction dropped; at least one pixel, since neither a
// window nor a picture can be smaller.
int scaled(double zoom, int size) {
    // Example: zoom 0.35 of a 1800 pixel side gives 630.0, and 0.35 of 1501 gives 525.35, cut to
    // 525.
    double v = std::trunc(zoom * size);
    // Written as a negated comparison so that NaN also lands here, along with anything below one
    // pixel (0.001 x 500 = 0.5 gives 1).
    if (!(v >= 1)) return 1;
    // Keeps huge products inside int before the cast.
    if (v > 1e9) return 1000000000;
    return static_cast<int>(v);
}

// A number as Tk writes it ("0.25", "120.0"), read without the locale.
double number(const std::string& text) {
    // std::from_chars leaves v untouched on failure, so empty or unreadable text reads as 0.
    double v = 0;
    const char* end = text.data() + text.size();
    const char* begin = text.data();
    while (begin != end && *begin == ' ') ++begin;
    if (begin != end && *begin == '+') ++begin;
    std::from_chars(begin, end, v);
    return v;
}

// Rounds to the nearest integer: "12.6" gives 13, "-0.4" gives 0.
int whole(const std::string& text) { return static_cast<int>(std::lround(number(text))); }

}  // namespace

// The inner handler adds the file name to decoding errors only; its rethrow, like any read_file
// failure, is caught by the outer catch-all, so no exception leaves load().
GenericPlotWindow::Loaded GenericPlotWindow::load(std::string path, double zoom) {
    Loaded loaded;
    loaded.path = std::move(path);
    loaded.zoom = zoom;
    try {
        const std::vector<std::uint8_t> png = tk::read_file(loaded.path);
        try {
            loaded.size = tk::png_size(png);
            loaded.packed = tk::PackedPicture::from_png(png);
        } catch (const tk::Error& e) {
            throw tk::Error("PNG file '" + loaded.path + "': " + e.what());
        }
    } catch (...) {
        loaded.error = std::current_exception();
    }
    return loaded;
}

// An empty picture gets zoom 1; a room side below one pixel counts as one.
double GenericPlotWindow::fit_zoom(tk::PictureSize full, int width, int height) {
    if (full.width < 1 || full.height < 1) return 1;
    // Example: 1800 x 1500 into 1000 x 800 gives min(0.5556, 0.5333) = 0.5333, limited by the
    // height.
    const double z = std::min(static_cast<double>(std::max(width, 1)) / full.width,
                              static_cast<double>(std::max(height, 1)) / full.height);
    // The quotient may land a hair above a whole pixel count's zoom; the cut
    // sizes must not exceed the room.
    double fitting = z;
    // Each step lowers the zoom by one representable double until both cut sizes fit; since
    // scaled() never goes below 1 and the room is at least 1, the loop ends before reaching 0.
    while (fitting > 0 && (scaled(fitting, full.width) > std::max(width, 1) ||
                           scaled(fitting, full.height) > std::max(height, 1)))
        fitting = std::nextafter(fitting, 0.0);
    return fitting;
}

double GenericPlotWindow::opening_zoom(double zoom, tk::PictureSize full, int width, int height) {
    // Example: 1800 x 1500 at 0.35 cuts to 630 x 525; inside the work area, the asked zoom stands.
    if (scaled(zoom, full.width) <= width && scaled(zoom, full.height) <= height) return zoom;
    // The min keeps the opening zoom at or below the one asked for.
    return std::min(zoom, fit_zoom(full, width, height));
}

// load() does not throw, so a read error reaches build() and surfaces only after the toplevel
// exists.
GenericPlotWindow::GenericPlotWindow(tk::Interp& tk, std::string path, std::string plot, double zoom)
    : GenericPlotWindow(tk, load(std::move(path), zoom), std::move(plot)) {}

// A single page with an empty name, so title() adds no page part.
GenericPlotWindow::GenericPlotWindow(tk::Interp& tk, Loaded loaded, std::string plot)
    : tk_(tk), pages_{Page{loaded.path, {}}}, plot_(std::move(plot)), top_(new_toplevel(tk)), zoom_(loaded.zoom),
      commands_(tk) {
    build(std::move(loaded));
}

GenericPlotWindow::GenericPlotWindow(tk::Interp& tk, std::vector<Page> pages, std::string plot, double zoom)
    : tk_(tk), pages_(std::move(pages)), plot_(std::move(plot)), top_(new_toplevel(tk)), zoom_(zoom),
      commands_(tk) {
    // Checked before front() is used; no toplevel has been made yet at this point.
    if (pages_.empty()) throw tk::Error("a plot viewer needs at least one figure");
    build(load(pages_.front().path, zoom));
}

void GenericPlotWindow::build(Loaded loaded) {
    // Class "Vesiq": the desktop groups the viewers with the program's other windows.
    tk_.call("toplevel", top_, "-class", "Vesiq");
    tk_.call("wm", "title", top_, title());
    // The window stays, titled and empty, when the file cannot be read.
    if (loaded.error) std::rethrow_exception(loaded.error);
    full_size_ = loaded.size;
    packed_ = std::move(loaded.packed);

    // On any failure below, the registered commands are dropped and the error passes on; the
    // toplevel itself is left in place.
    try {
        commands_.keep(tk_.protocol(top_, "WM_DELETE_WINDOW", [this] { on_close(); }));
        const Size area = work_area();
        zoom_ = opening_zoom(zoom_, full_size_, area.width, area.height);
        // The window never starts larger than the work area; the rest of the figure is reached by
        // scrolling.
        const Size size{std::min(shown_width(), area.width), std::min(shown_height(), area.height)};
        // Opened showing the whole figure: a resize refits it until the user zooms.
        fitted_ = true;
        fitted_to_ = size;
        // asked_ stands in for the canvas size until the first <Configure> sets view_.
        asked_ = size;

        std::string background = tk_.call("ttk::style", "lookup", ".", "-background");
        // Falls back when the theme has no background for ".".
        if (background.empty()) background = "black";
        // A scroll increment of 0 makes Tk scroll a tenth of the visible area per unit, which the
        // arrow keys and wheel use; -confine keeps the view inside the scroll region.
        tk_.call("canvas", canvas(), "-highlightthickness", 0, "-borderwidth", 0, "-background", background,
                 "-xscrollincrement", 0, "-yscrollincrement", 0, "-confine", 1, "-width", size.width, "-height",
                 size.height, "-scrollregion",
                 "0 0 " + std::to_string(shown_width()) + " " + std::to_string(shown_height()));
        // Widget paths of our own making: no outside text in these commands.
        tk_.call("ttk::scrollbar", x_scrollbar(), "-orient", "horizontal", "-command", canvas() + " xview");
        tk_.call("ttk::scrollbar", y_scrollbar(), "-orient", "vertical", "-command", canvas() + " yview");
        tk_.call("grid", canvas(), "-row", 0, "-column", 0, "-sticky", "nsew");
        tk_.call("grid", x_scrollbar(), "-row", 1, "-column", 0, "-sticky", "ew");
        tk_.call("grid", y_scrollbar(), "-row", 0, "-column", 1, "-sticky", "ns");
        // Grid first and remove at once: grid remembers each bar's row, column and sticky, so the
        // plain "grid" call in update_bars() restores them.
        tk_.call("grid", "remove", x_scrollbar());
        tk_.call("grid", "remove", y_scrollbar());
        // Weight 1 gives the canvas all extra room when the window grows.
        tk_.call("grid", "rowconfigure", top_, 0, "-weight", 1);
        tk_.call("grid", "columnconfigure", top_, 0, "-weight", 1);
        // Tk calls these with the first and last visible fractions of the scroll region.
        const std::string x_scrolled =
            commands_.keep(tk_.command([this](const tk::Args& a) { on_scrolled(true, a.at(0), a.at(1)); }));
        const std::string y_scrolled =
            commands_.keep(tk_.command([this](const tk::Args& a) { on_scrolled(false, a.at(0), a.at(1)); }));
        tk_.call(canvas(), "configure", "-xscrollcommand", x_scrolled, "-yscrollcommand", y_scrolled);

        // Centred on the screen.
        const int screen_width = std::stoi(tk_.call("winfo", "screenwidth", top_));
        const int screen_height = std::stoi(tk_.call("winfo", "screenheight", top_));
        tk_.call("wm", "geometry", top_,
                 std::to_string(size.width) + "x" + std::to_string(size.height) + "+" +
                     std::to_string(std::max(0, (screen_width - size.width) / 2)) + "+" +
                     std::to_string(std::max(0, (screen_height - size.height) / 2)));

        // A one-pixel placeholder so the canvas item has an image; cover_view() fills it right
        // after.
        photo_ = std::make_unique<tk::Photo>(tk_, tk::Image{1, 1, std::vector<std::uint8_t>(4, 0)});
        // The "figure" tag is how cover_view() moves the image to its region's corner.
        tk_.call(canvas(), "create", "image", 0, 0, "-anchor", "nw", "-image", photo_->name(), "-tags", "figure");
        cover_view(true);

        // Run at idle by schedule_cover(); the flag is cleared first so a later scroll can queue
        // another run.
        cover_command_ = commands_.keep(tk_.command([this] {
            cover_pending_ = false;
            if (open_) cover_view(false);
        }));
        commands_.keep(tk_.bind(canvas(), "<Configure>", {"%w", "%h"}, [this](const tk::Args& a) {
            on_canvas_resized(whole(a.at(0)), whole(a.at(1)));
        }));

        // Keys, on the window that has the focus. %x %y: the pointer in the window.
        // A point of the view, or none where the pointer is outside it.
        auto in_view = [this](Point p) -> std::optional<Point> {
            const Size v = view_size();
            if (p.x < 0 || p.y < 0 || p.x >= v.width || p.y >= v.height) return std::nullopt;
            return p;
        };
        // %x and %y are relative to the widget that got the key, so points outside the canvas give
        // no anchor and the zoom centres on the view.
        auto pointer = [in_view](const tk::Args& a) { return in_view({whole(a.at(0)), whole(a.at(1))}); };
        commands_.keep(tk_.bind(top_, "<KeyPress-a>", {"%x", "%y"},
                                [this, pointer](const tk::Args& a) { zoom_in(pointer(a)); }));
        commands_.keep(tk_.bind(top_, "<KeyPress-s>", {"%x", "%y"},
                                [this, pointer](const tk::Args& a) { zoom_out(pointer(a)); }));
        commands_.keep(tk_.bind(top_, "<KeyPress-f>", [this] { fit(); }));
        commands_.keep(tk_.bind(top_, "<KeyPress-0>", [this] { fit(); }));
        // The arrow keys, and the wheel over the canvas or its scroll bars: on
        // X11 a notch is button 4 (up) or 5 (down); elsewhere <MouseWheel>
        // with a delta of 120 a notch (below).
        const std::pair<const char*, std::pair<int, bool>> scrolls[] = {
            {"<KeyPress-Left>", {-1, true}}, {"<KeyPress-Right>", {1, true}},
            {"<KeyPress-Up>", {-1, false}},  {"<KeyPress-Down>", {1, false}},
            {"<Button-4>", {-1, false}},     {"<Button-5>", {1, false}},
            {"<Shift-Button-4>", {-1, true}}, {"<Shift-Button-5>", {1, true}}};
        for (const auto& [event, step] : scrolls) {
            const auto [notches, horizontal] = step;
            commands_.keep(tk_.bind(top_, event, [this, notches, horizontal] { on_wheel(notches, horizontal); }));
        }
        commands_.keep(tk_.bind(top_, "<KeyPress-Next>", [this] { next_page(); }));
        commands_.keep(tk_.bind(top_, "<KeyPress-Prior>", [this] { previous_page(); }));

        // Positive %D (wheel up) scrolls up; at least one notch per event, so small deltas still
        // move. Example: 120 gives -1, -240 gives 2, 30 gives -1.
        auto delta = [](const std::string& d) {
            const double v = number(d);
            return v > 0 ? -std::max(1, static_cast<int>(v / 120)) : std::max(1, static_cast<int>(-v / 120));
        };
        commands_.keep(tk_.bind(top_, "<MouseWheel>", {"%D"},
                                [this, delta](const tk::Args& a) { on_wheel(delta(a.at(0)), false); }));
        commands_.keep(tk_.bind(top_, "<Shift-MouseWheel>", {"%D"},
                                [this, delta](const tk::Args& a) { on_wheel(delta(a.at(0)), true); }));
        // Ctrl+wheel zooms about the pointer (%X %Y: on the screen).
        auto at_pointer = [this, in_view](const tk::Args& a) {
            // %X %Y are screen coordinates; subtracting the canvas's screen origin makes them view
            // coordinates.
            return in_view({whole(a.at(0)) - std::stoi(tk_.call("winfo", "rootx", canvas())),
                            whole(a.at(1)) - std::stoi(tk_.call("winfo", "rooty", canvas()))});
        };
        commands_.keep(tk_.bind(top_, "<Control-Button-4>", {"%X", "%Y"}, [this, at_pointer](const tk::Args& a) {
            zoom_by(wheel_factor, at_pointer(a));
        }));
        commands_.keep(tk_.bind(top_, "<Control-Button-5>", {"%X", "%Y"}, [this, at_pointer](const tk::Args& a) {
            zoom_by(1 / wheel_factor, at_pointer(a));
        }));
        commands_.keep(tk_.bind(top_, "<Control-MouseWheel>", {"%D", "%X", "%Y"},
                                [this, at_pointer](const tk::Args& a) {
                                    // Only the sign of the delta counts here: one factor per
                                    // event, however many notches it carries.
                                    zoom_by(number(a.at(0)) > 0 ? wheel_factor : 1 / wheel_factor,
                                            at_pointer({a.at(1), a.at(2)}));
                                }));
        // Dragging with the left button moves the figure with the pointer.
        commands_.keep(tk_.bind(canvas(), "<ButtonPress-1>", {"%x", "%y"}, [this](const tk::Args& a) {
            // Gain 1 in dragto moves the figure exactly as far as the pointer; the resulting
            // scroll commands refill the photo through on_scrolled().
            tk_.call(canvas(), "scan", "mark", whole(a.at(0)), whole(a.at(1)));
        }));
        commands_.keep(tk_.bind(canvas(), "<B1-Motion>", {"%x", "%y"}, [this](const tk::Args& a) {
            tk_.call(canvas(), "scan", "dragto", whole(a.at(0)), whole(a.at(1)), 1);
        }));
        tk_.call("focus", top_);
        // Set last: on_canvas_resized() and schedule_cover() do nothing until it is true.
        built_ = true;
    } catch (...) {
        // Dropping the commands avoids callbacks into an object whose constructor is failing.
        commands_.clear();
        throw;
    }
}

GenericPlotWindow::~GenericPlotWindow() {
    try {
        // Each Tk step has its own try, so a failure to destroy still lets the idle task be
        // cancelled.
        if (tk_.call("winfo", "exists", top_) == "1") tk_.call("destroy", top_);
    } catch (const std::exception&) {
        // The interpreter is shutting down and took the window with it.
    }
    try {
        // The pending idle task is cancelled before commands_.clear() removes the command it would
        // run.
        if (cover_pending_) tk_.call("after", "cancel", cover_command_);
    } catch (const std::exception&) {
        // As above: no interpreter, no pending idle task.
    }
    // The photo goes before the commands.
    photo_.reset();
    commands_.clear();
}

// Example: plot "Cluster Counts", page_ 2 of 8 named "S3" gives "Cluster Counts (figure 3 of 8:
// S3) A: Zoom in, S: Zoom out".
std::string GenericPlotWindow::title() const {
    std::string t = plot_;
    if (pages_.size() > 1) {
        t += " (figure " + std::to_string(page_ + 1) + " of " + std::to_string(pages_.size());
        if (!pages_[page_].name.empty()) t += ": " + pages_[page_].name;
        t += ")";
    }
    return t + title_suffix;
}

int GenericPlotWindow::shown_width() const { return scaled(zoom_, full_size_.width); }
int GenericPlotWindow::shown_height() const { return scaled(zoom_, full_size_.height); }

GenericPlotWindow::Size GenericPlotWindow::work_area() const {
    const int width = std::stoi(tk_.call("winfo", "screenwidth", top_));
    const int height = std::stoi(tk_.call("winfo", "screenheight", top_));
    // Never below 100 pixels per side, even on a tiny screen.
    return {std::max(100, width - screen_margin_width), std::max(100, height - screen_margin_height)};
}

GenericPlotWindow::Size GenericPlotWindow::window_size() const {
    // A size asked for and not yet laid out counts as the window's.
    if (tk_.call("winfo", "ismapped", top_) != "1" || view_.width == 0) return asked_;
    return {std::stoi(tk_.call("winfo", "width", top_)), std::stoi(tk_.call("winfo", "height", top_))};
}

GenericPlotWindow::Size GenericPlotWindow::view_size() const {
    return view_.width > 0 ? view_ : asked_;
}

GenericPlotWindow::Region GenericPlotWindow::view() const {
    const int width = shown_width(), height = shown_height();
    const Size v = view_size();
    Region r;
    // canvasx 0 is the shown-picture coordinate at the view's left edge, clamped into the picture.
    r.x = std::clamp(whole(tk_.call(canvas(), "canvasx", 0)), 0, width - 1);
    r.y = std::clamp(whole(tk_.call(canvas(), "canvasy", 0)), 0, height - 1);
    // Example: picture 630 wide, view 400, left edge 300 gives width min(400, 330) = 330.
    r.width = std::max(1, std::min(v.width, width - r.x));
    r.height = std::max(1, std::min(v.height, height - r.y));
    return r;
}

void GenericPlotWindow::cover_view(bool always) {
    if (!photo_ || packed_.empty()) return;
    const Region v = view();
    // Skipped when the photo already holds every visible pixel, so most scrolls cost nothing.
    if (!always && region_.contains(v)) return;
    const int width = shown_width(), height = shown_height();
    const Size size = view_size();
    // Example: view 400 x 300 at (1000, 500) in a 3000 x 2000 picture gives margins 100 and 75 and
    // region (900, 425, 600, 450), cut at the picture's edges.
    const int mx = size.width / 4, my = size.height / 4;
    Region r;
    r.x = std::max(0, v.x - mx);
    r.y = std::max(0, v.y - my);
    r.width = std::min(width, v.x + v.width + mx) - r.x;
    r.height = std::min(height, v.y + v.height + my) - r.y;
    // The old pixels go before the new are made: the two are never held at once.
    photo_->set_size(1, 1);
    photo_->put(packed_.resized_part(width, height, r.x, r.y, r.width, r.height));
    // Moves the image so its top left corner sits at the region's origin in canvas coordinates.
    tk_.call(canvas(), "coords", "figure", r.x, r.y);
    region_ = r;
}

void GenericPlotWindow::schedule_cover() {
    // At most one refill is queued at a time; further scrolls before it runs are covered by that
    // one.
    if (cover_pending_ || !open_ || !built_) return;
    cover_pending_ = true;
    tk_.call("after", "idle", cover_command_);
}

void GenericPlotWindow::on_scrolled(bool horizontal, const std::string& first, const std::string& last) {
    if (!open_) return;
    // The bar is told the fractions directly, since the canvas's scroll command is routed here
    // instead of to the bar.
    tk_.call(horizontal ? x_scrollbar() : y_scrollbar(), "set", first, last);
    update_bars();
    schedule_cover();
}

int GenericPlotWindow::bar_thickness() const {
    // The thicker of the two bars is used for both directions.
    return std::max(std::stoi(tk_.call("winfo", "reqheight", x_scrollbar())),
                    std::stoi(tk_.call("winfo", "reqwidth", y_scrollbar())));
}

void GenericPlotWindow::update_bars() {
    // From the window's size rather than the canvas's (which the bars take
    // room from): a figure that fits the window has none.
    const Size window = window_size();
    const int width = shown_width(), height = shown_height();
    const int thickness = bar_thickness();
    bool x = width > window.width, y = height > window.height;
    // One bar can take room that makes the other needed. Example: window 800 x 600, picture 790 x
    // 700, thickness 15: y is needed (700 > 600), so x is too (790 > 785); the second pass catches
    // a case that the first pass's y in turn causes for x.
    for (int pass = 0; pass < 2; ++pass) {
        x = x || (y && width > window.width - thickness);
        y = y || (x && height > window.height - thickness);
    }
    const std::pair<bool, bool*> bars[] = {{x, &x_bar_shown_}, {y, &y_bar_shown_}};
    for (int i = 0; i < 2; ++i) {
        const auto [needed, shown] = bars[i];
        // Grid is touched only on a change, avoiding needless relayout and <Configure> events.
        if (needed == *shown) continue;
        *shown = needed;
        const std::string bar = i == 0 ? x_scrollbar() : y_scrollbar();
        if (needed) tk_.call("grid", bar);
        else tk_.call("grid", "remove", bar);
    }
}

void GenericPlotWindow::on_canvas_resized(int width, int height) {
    if (!open_ || !built_) return;
    view_ = {width, height};
    if (fitted_) {
        const Size window = window_size();
        // Comparing with fitted_to_ keeps a <Configure> caused by the refit itself, or by a bar
        // appearing, from refitting again.
        if (window != fitted_to_) {
            fitted_to_ = window;
            zoom_ = fit_zoom(full_size_, window.width, window.height);
            tk_.call(canvas(), "configure", "-scrollregion",
                     "0 0 " + std::to_string(shown_width()) + " " + std::to_string(shown_height()));
            scroll_to(0, 0);
            cover_view(true);
            return;
        }
    }
    cover_view(false);
}

void GenericPlotWindow::on_wheel(int notches, bool horizontal) {
    if (!open_) return;
    // With an increment of 0, one unit is a tenth of the view.
    tk_.call(canvas(), horizontal ? "xview" : "yview", "scroll", notches, "units");
}

void GenericPlotWindow::scroll_to(int x, int y) {
    if (!open_) return;
    // shown_width() is at least 1, so no division by zero; Tk keeps the view inside the scroll
    // region. Example: x 315 of a 630 picture gives fraction 0.5.
    tk_.call(canvas(), "xview", "moveto", static_cast<double>(x) / shown_width());
    tk_.call(canvas(), "yview", "moveto", static_cast<double>(y) / shown_height());
    cover_view(false);
}

void GenericPlotWindow::set_window_size(Size size) {
    asked_ = size;
    // Zeroed so view_size() and window_size() use the asked size until the next <Configure>.
    view_ = {};
    // Kept inside the screen where it stands.
    const int screen_width = std::stoi(tk_.call("winfo", "screenwidth", top_));
    const int screen_height = std::stoi(tk_.call("winfo", "screenheight", top_));
    // Example: screen 1920 wide, window 800, at x 1500 moves to 1120 so the right edge stays on
    // screen.
    const int x = std::clamp(std::stoi(tk_.call("winfo", "x", top_)), 0, std::max(0, screen_width - size.width));
    const int y = std::clamp(std::stoi(tk_.call("winfo", "y", top_)), 0, std::max(0, screen_height - size.height));
    tk_.call("wm", "geometry", top_,
             std::to_string(size.width) + "x" + std::to_string(size.height) + "+" + std::to_string(x) + "+" +
                 std::to_string(y));
}

void GenericPlotWindow::set_zoom(double zoom, std::optional<Point> about, bool keys) {
    const int old_width = shown_width(), old_height = shown_height();
    const Region before = view();
    const Size size = view_size();
    // Without a point, the centre of the visible part of the figure, which is smaller than the
    // view when the figure is.
    const Point p = about.value_or(Point{std::min(size.width, old_width) / 2, std::min(size.height, old_height) / 2});
    // The figure point under p, in full-size pixels.
    const double fx = (before.x + p.x + 0.5) * full_size_.width / old_width;
    const double fy = (before.y + p.y + 0.5) * full_size_.height / old_height;
    // Along each side the window showed the whole figure, it follows the figure's size.
    // (No scroll bar that way: the whole of it fits the window.)
    const bool whole_across = !x_bar_shown_;
    const bool whole_down = !y_bar_shown_;
    const Size window = window_size();

    zoom_ = zoom;
    // Any explicit zoom stops resizes from refitting.
    fitted_ = false;
    const int width = shown_width(), height = shown_height();
    tk_.call(canvas(), "configure", "-scrollregion", "0 0 " + std::to_string(width) + " " + std::to_string(height));
    if (keys && (whole_across || whole_down)) {
        // Room for the scroll bar of the other side, where it has one.
        const Size area = work_area();
        const int bar = bar_thickness();
        const int across = whole_across ? std::min(width, area.width) : window.width;
        // A horizontal bar adds its thickness to the height only when the new width overflows the
        // window's width.
        const int down = whole_down ? std::min(height + (width > across ? bar : 0), area.height) : window.height;
        set_window_size({whole_across ? std::min(width + (height > down ? bar : 0), area.width) : across, down});
    }
    // At once, not when the scroll commands come: the next key press may come first.
    update_bars();
    // Keeps figure point fx under p. Continuing the example at zoom 1.0 (width 1800): 301 - 0.5 -
    // 50 = 250.5, rounded to 251.
    scroll_to(static_cast<int>(std::lround(fx * width / full_size_.width - 0.5 - p.x)),
              static_cast<int>(std::lround(fy * height / full_size_.height - 0.5 - p.y)));
    // Needed even after scroll_to()'s refill: the old region may contain the view numerically but
    // holds pixels of the old zoom.
    cover_view(true);
}

void GenericPlotWindow::zoom_in(std::optional<Point> about) {
    if (!open_) return;
    // Steps that would pass the limit are refused, so from 7.96 the zoom stays there.
    if (zoom_ + zoom_step > zoom_in_limit) return;
    set_zoom(zoom_ + zoom_step, about, true);
}

void GenericPlotWindow::zoom_out(std::optional<Point> about) {
    if (!open_) return;
    // Example: from 0.12 one press gives 0.07, and the next does nothing.
    if (zoom_ > zoom_out_limit) set_zoom(zoom_ - zoom_step, about, true);
}

void GenericPlotWindow::zoom_by(double factor, std::optional<Point> about) {
    if (!open_) return;
    const Size window = window_size();
    // Lets the wheel zoom out below the step to the fitting zoom of a large figure: a fitting zoom
    // of 0.02 sets the floor at 0.02.
    const double least = std::min(zoom_step, fit_zoom(full_size_, window.width, window.height));
    const double zoom = std::clamp(zoom_ * factor, least, zoom_in_limit);
    // At a clamped end the zoom does not change, so no work is done.
    if (zoom != zoom_) set_zoom(zoom, about, false);
}

void GenericPlotWindow::zoom_to(double zoom, std::optional<Point> about) {
    // The negated test also rejects NaN.
    if (!open_ || !(zoom > 0)) return;
    set_zoom(std::min(zoom, zoom_in_limit), about, false);
}

void GenericPlotWindow::fit() {
    if (!open_) return;
    const Size window = window_size();
    zoom_ = fit_zoom(full_size_, window.width, window.height);
    fitted_ = true;
    fitted_to_ = window;
    tk_.call(canvas(), "configure", "-scrollregion",
             "0 0 " + std::to_string(shown_width()) + " " + std::to_string(shown_height()));
    scroll_to(0, 0);
    cover_view(true);
}

void GenericPlotWindow::go_to_page(std::size_t page) {
    if (!open_ || page >= pages_.size() || page == page_) return;
    // Loaded on the calling thread; an error is thrown before any state changes, so the current
    // figure stays.
    Loaded loaded = load(pages_[page].path, zoom_);
    if (loaded.error) std::rethrow_exception(loaded.error);
    // Taken before full_size_ changes, since view() clamps against the shown size.
    const Region before = view();
    packed_ = std::move(loaded.packed);
    full_size_ = loaded.size;
    page_ = page;
    tk_.call("wm", "title", top_, title());
    // A fitted viewer refits to the new figure; otherwise the zoom carries over.
    if (fitted_) {
        const Size window = window_size();
        zoom_ = fit_zoom(full_size_, window.width, window.height);
        fitted_to_ = window;
    }
    tk_.call(canvas(), "configure", "-scrollregion",
             "0 0 " + std::to_string(shown_width()) + " " + std::to_string(shown_height()));
    // The same place of the next figure, as far as it reaches.
    scroll_to(before.x, before.y);
    cover_view(true);
}

void GenericPlotWindow::next_page() { go_to_page(page_ + 1); }

void GenericPlotWindow::previous_page() {
    // Guarded so page_ - 1 never wraps around below 0.
    if (page_ > 0) go_to_page(page_ - 1);
}

void GenericPlotWindow::on_close() {
    if (!open_) return;
    // Cleared first so callbacks that run while the window is destroyed return at once.
    open_ = false;
    if (tk_.call("winfo", "exists", top_) == "1") tk_.call("destroy", top_);
    if (cover_pending_) tk_.call("after", "cancel", cover_command_);
    cover_pending_ = false;
    photo_.reset();
    // Frees the packed pixels; the object stays usable for its getters, and the destructor then
    // finds the window gone.
    packed_ = tk::PackedPicture{};
}

}  // namespace vesiq::ui
