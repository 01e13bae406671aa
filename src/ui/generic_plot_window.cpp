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
        loaded.shown = picture(loaded, scaled(zoom, loaded.size.width), scaled(zoom, loaded.size.height));
    } catch (...) {
        loaded.error = std::current_exception();
    }
    return loaded;
}

GenericPlotWindow::GenericPlotWindow(tk::Interp& tk, std::string path, std::string plot, double zoom)
    : GenericPlotWindow(tk, load(std::move(path), zoom), std::move(plot)) {}

GenericPlotWindow::GenericPlotWindow(tk::Interp& tk, Loaded loaded, std::string plot)
    : tk_(tk), path_(std::move(loaded.path)), top_(new_toplevel(tk)), zoom_(loaded.zoom) {
    tk_.call("toplevel", top_);
    tk_.call("wm", "title", top_, plot + title_suffix);
    // The window stays, titled and empty, when the file cannot be read.
    if (loaded.error) std::rethrow_exception(loaded.error);
    full_size_ = loaded.size;
    full_ = std::move(loaded.full);
    packed_ = std::move(loaded.packed);

    try {
        commands_.push_back(tk_.protocol(top_, "WM_DELETE_WINDOW", [this] { on_close(); }));
        shown_ = std::make_unique<tk::Photo>(tk_, loaded.shown);
        loaded.shown = tk::Image{};
        tk_.call("label", image_label(), "-image", shown_->name(), "-borderwidth", 0, "-highlightthickness", 0,
                 "-padx", 0, "-pady", 0);
        tk_.call("pack", image_label(), "-fill", "both", "-expand", 1);
        tk_.call("wm", "geometry", top_, std::to_string(shown_width()) + "x" + std::to_string(shown_height()));
        commands_.push_back(tk_.bind(top_, "<KeyPress-a>", [this] { zoom_in(); }));
        commands_.push_back(tk_.bind(top_, "<KeyPress-s>", [this] { zoom_out(); }));
        tk_.call("focus", top_);
    } catch (...) {
        for (const std::string& name : commands_) tk_.delete_command(name);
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
    shown_.reset();
    for (const std::string& name : commands_) tk_.delete_command(name);
}

int GenericPlotWindow::shown_width() const { return scaled(zoom_, full_size_.width); }
int GenericPlotWindow::shown_height() const { return scaled(zoom_, full_size_.height); }

tk::Image GenericPlotWindow::picture(const Loaded& loaded, int width, int height) {
    if (!loaded.packed.empty()) return loaded.packed.resized(width, height);
    return tk::resize(loaded.full, width, height);
}

tk::Image GenericPlotWindow::picture(int width, int height) const {
    if (!packed_.empty()) return packed_.resized(width, height);
    return tk::resize(full_, width, height);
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
    // Always from the full-size picture, never from the one shown.
    if (packed_.empty()) {
        shown_->put(picture(w, h));
        return;
    }
    // A large picture goes into the photo band by band as the bands are
    // resized: no whole resized copy is made beside the photo's own, and
    // the photo takes the first bands while the next are resized.
    shown_->set_size(w, h);
    const int band_rows = std::max(min_band_rows, (h + bands_per_zoom - 1) / bands_per_zoom);
    packed_.resized_in_bands(w, h, band_rows, [this](int y, const tk::Image& band) { shown_->put_rows(band, y); });
}

void GenericPlotWindow::on_close() {
    if (!open_) return;
    open_ = false;
    if (tk_.call("winfo", "exists", top_) == "1") tk_.call("destroy", top_);
    shown_.reset();
    full_ = tk::Image{};
    packed_ = tk::PackedPicture{};
}

}  // namespace vesiq::ui
