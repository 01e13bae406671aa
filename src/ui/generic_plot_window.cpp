#include "ui/generic_plot_window.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace vesiq::ui {

namespace {

// A toplevel path not in use: ".viewer1", ".viewer2", ...
std::string new_toplevel(tk::Interp& tk) {
    static unsigned long next = 0;
    std::string path;
    do path = ".viewer" + std::to_string(++next);
    while (tk.call("winfo", "exists", path) == "1");
    return path;
}

// zoom x size with the fraction dropped; at least one pixel, since neither a
// window nor a picture can be smaller.
int scaled(double zoom, int size) {
    double v = std::trunc(zoom * size);
    if (!(v >= 1)) return 1;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(v);
}

}  // namespace

GenericPlotWindow::Loaded GenericPlotWindow::load(std::string path, double zoom) {
    Loaded loaded;
    loaded.path = std::move(path);
    loaded.zoom = zoom;
    try {
        std::vector<std::uint8_t> png = tk::read_file(loaded.path);
        try {
            loaded.size = tk::png_size(png);
            const bool too_large = loaded.size.width > largest_held_side || loaded.size.height > largest_held_side ||
                                   static_cast<std::size_t>(loaded.size.width) *
                                           static_cast<std::size_t>(loaded.size.height) * 4 >
                                       largest_held_bytes;
            if (too_large) loaded.packed = tk::PackedPicture::from_png(png);
            else loaded.full = tk::decode_png(png);
        } catch (const tk::Error& e) {
            throw tk::Error("PNG file '" + loaded.path + "': " + e.what());
        }
        png = {};
        // A packed picture is resized in the part on the screen only, once
        // the window is there.
        if (loaded.packed.empty())
            loaded.shown = resized(loaded.full, scaled(zoom, loaded.size.width), scaled(zoom, loaded.size.height));
    } catch (...) {
        loaded.error = std::current_exception();
    }
    return loaded;
}

GenericPlotWindow::GenericPlotWindow(tk::Interp& tk, std::string path, std::string plot, double zoom)
    : GenericPlotWindow(tk, load(std::move(path), zoom), std::move(plot)) {}

GenericPlotWindow::GenericPlotWindow(tk::Interp& tk, Loaded loaded, std::string plot)
    : tk_(tk), path_(std::move(loaded.path)), top_(new_toplevel(tk)), zoom_(loaded.zoom), commands_(tk) {
    tk_.call("toplevel", top_);
    tk_.call("wm", "title", top_, plot + title_suffix);
    // The window stays, titled and empty, when the file cannot be read.
    if (loaded.error) std::rethrow_exception(loaded.error);
    full_size_ = loaded.size;
    full_ = std::move(loaded.full);
    packed_ = std::move(loaded.packed);
    shown_ = std::move(loaded.shown);

    try {
        commands_.keep(tk_.protocol(top_, "WM_DELETE_WINDOW", [this] { on_close(); }));
        tk_.call("wm", "geometry", top_, std::to_string(shown_width()) + "x" + std::to_string(shown_height()));
        // Not yet mapped: taken to stand at the screen's top left corner
        // until its first <Configure> tells where it is.
        photo_ = std::make_unique<tk::Photo>(tk_, part_on_screen());
        tk_.call("label", image_label(), "-image", photo_->name(), "-borderwidth", 0, "-highlightthickness", 0,
                 "-padx", 0, "-pady", 0);
        tk_.call("place", image_label(), "-x", region_.x, "-y", region_.y);
        refill_command_ = tk_.command([this] {
            refill_pending_ = false;
            if (open_ && region_on_screen() != region_) fill_photo();
        });
        commands_.keep(refill_command_);
        commands_.keep(tk_.bind(top_, "<Configure>", {"%W"}, [this](const tk::Args& args) {
            on_configure(args.at(0));
        }));
        commands_.keep(tk_.bind(top_, "<KeyPress-a>", [this] { zoom_in(); }));
        commands_.keep(tk_.bind(top_, "<KeyPress-s>", [this] { zoom_out(); }));
        tk_.call("focus", top_);
    } catch (...) {
        commands_.clear();
        throw;
    }
}

GenericPlotWindow::~GenericPlotWindow() {
    try {
        if (tk_.call("winfo", "exists", top_) == "1") tk_.call("destroy", top_);
    } catch (const std::exception&) {
        // The interpreter is shutting down and took the window with it.
    }
    try {
        if (refill_pending_) tk_.call("after", "cancel", refill_command_);
    } catch (const std::exception&) {
        // As above: no interpreter, no pending idle task.
    }
    photo_.reset();
    commands_.clear();
}

int GenericPlotWindow::shown_width() const { return scaled(zoom_, full_size_.width); }
int GenericPlotWindow::shown_height() const { return scaled(zoom_, full_size_.height); }

tk::PackedPicture GenericPlotWindow::resized(const tk::Image& full, int width, int height) {
    return tk::PackedPicture::from_image(tk::resize(full, width, height));
}

tk::Image GenericPlotWindow::part_on_screen() {
    region_ = region_on_screen();
    if (!packed_.empty())
        return packed_.resized_part(shown_width(), shown_height(), region_.x, region_.y, region_.width,
                                    region_.height);
    return shown_.part(region_.x, region_.y, region_.width, region_.height);
}

GenericPlotWindow::Region GenericPlotWindow::region_on_screen() const {
    const int width = shown_width(), height = shown_height();
    const int left = std::stoi(tk_.call("winfo", "rootx", top_)), top = std::stoi(tk_.call("winfo", "rooty", top_));
    const int screen_width = std::stoi(tk_.call("winfo", "screenwidth", top_));
    const int screen_height = std::stoi(tk_.call("winfo", "screenheight", top_));
    Region r;
    r.x = std::max(0, -left);
    r.y = std::max(0, -top);
    r.width = std::min(width, screen_width - left) - r.x;
    r.height = std::min(height, screen_height - top) - r.y;
    // A window wholly off the screen keeps a one-pixel photo.
    if (r.width < 1 || r.height < 1) r = Region{0, 0, 1, 1};
    return r;
}

void GenericPlotWindow::fill_photo() {
    photo_->put(part_on_screen());
    tk_.call("place", image_label(), "-x", region_.x, "-y", region_.y);
}

void GenericPlotWindow::on_configure(const std::string& window) {
    // Moves come in bursts while the user drags: the photo is filled once
    // the burst has been handled.
    if (window != top_ || refill_pending_ || !open_) return;
    refill_pending_ = true;
    tk_.call("after", "idle", refill_command_);
}

void GenericPlotWindow::zoom_in() {
    if (!open_) return;
    zoom_ += zoom_step;
    show();
}

void GenericPlotWindow::zoom_out() {
    if (!open_) return;
    if (zoom_ > zoom_out_limit) {
        zoom_ -= zoom_step;
        show();
    }
}

void GenericPlotWindow::show() {
    const int w = shown_width(), h = shown_height();
    tk_.call("wm", "geometry", top_, std::to_string(w) + "x" + std::to_string(h));
    // Always from the full-size picture, never from the one shown. The old
    // resized picture goes first: the two are never held at once.
    if (packed_.empty()) {
        shown_ = tk::PackedPicture{};
        shown_ = resized(full_, w, h);
    }
    fill_photo();
}

void GenericPlotWindow::on_close() {
    if (!open_) return;
    open_ = false;
    if (tk_.call("winfo", "exists", top_) == "1") tk_.call("destroy", top_);
    if (refill_pending_) tk_.call("after", "cancel", refill_command_);
    refill_pending_ = false;
    photo_.reset();
    full_ = tk::Image{};
    packed_ = tk::PackedPicture{};
    shown_ = tk::PackedPicture{};
}

}  // namespace vesiq::ui
