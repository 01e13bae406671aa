#pragma once
// The plot viewer: one saved figure file in a window of its own, zoomed with
// the keys a (in) and s (out).
//
//   ui::GenericPlotWindow viewer(tk, "/data/run1/Cluster Counts by FOV.png", "Cluster Counts", 0.35);
//   // window "Cluster Counts A: Zoom in, S: Zoom out", 630 x 525 for a 1800 x 1500 figure
//
// The file is decoded once; every zoom resizes that full-size picture afresh
// (bicubic), so zooming in and out loses no detail. The window's size and the
// shown picture are zoom x the full size, each cut to a whole pixel count,
// but the Tk photo holds only the part of the shown picture that lies on the
// screen (a window larger than the screen shows no more): the photo and the
// display's copies of it never grow past the screen's size, however far the
// user zooms in. When the window moves, the photo is filled again with the
// part now on the screen, the same pixels as before.
// A picture of ordinary size is held decoded, and its resized picture packed
// (runs of equal pixels), the photo filled from that. A picture too large to
// hold decoded (a side over 32767 pixels or over 128 MiB of pixels, as the
// standard figures of large runs are) is held packed instead (a few MiB for a
// figure), and only the part on the screen is resized from it, in bands on
// every core: still from the full-size pixels, at the cost of that part.
// Zoom in adds 0.05 without limit; zoom out subtracts 0.05 while the zoom is
// greater than 0.1. Because 0.05 has no exact binary value the steps from
// 0.35 run 0.3, 0.25, 0.2, 0.15, a hair above 0.1 and a hair above 0.05, where
// they stop. Only the lower-case keys act.
//
// When the file cannot be read, the constructor throws after the titled
// window has been made; that window stays, empty, until the user closes it.
//
// Reading, decoding and the first resize of a decoded picture touch no Tk:
// load() does them on any thread, so that several viewers can be loaded at
// once and then opened.
//
//   auto loaded = ui::GenericPlotWindow::load(path, 0.35);        // on a worker
//   ui::GenericPlotWindow viewer(tk, std::move(loaded), "Cluster Counts");

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tk/commands.hpp"
#include "tk/image.hpp"
#include "tk/interp.hpp"
#include "tk/photo.hpp"
#include "tk/streamed_resize.hpp"

namespace vesiq::ui {

class GenericPlotWindow {
public:
    static constexpr const char* title_suffix = " A: Zoom in, S: Zoom out";
    static constexpr double zoom_step = 0.05;
    static constexpr double zoom_out_limit = 0.1;  // zoom out acts only above this

    // A figure file read for a viewer: the full-size picture (decoded, or
    // packed when too large) and the picture shown at the starting zoom.
    struct Loaded {
        std::string path;
        double zoom = 0;
        tk::PictureSize size;
        tk::Image full;
        tk::PackedPicture packed;
        tk::PackedPicture shown;  // a decoded picture resized to the zoom
        std::exception_ptr error;  // set when the file could not be read
    };
    // Reads and decodes `path` and resizes it to `zoom`; never throws (a
    // failure is kept in `error`). Touches no Tk: callable on any thread.
    static Loaded load(std::string path, double zoom);

    // Opens the window at once. `path` is the PNG file as the figure routine
    // returned it, `plot` the title, `zoom` the starting scale factor.
    // Throws (tk::Error naming the file) when the file cannot be read.
    GenericPlotWindow(tk::Interp& tk, std::string path, std::string plot, double zoom);
    // The same with the file loaded beforehand; throws its error, if any,
    // once the titled window exists.
    GenericPlotWindow(tk::Interp& tk, Loaded loaded, std::string plot);
    // Destroys the window if it is still open, and its commands.
    ~GenericPlotWindow();
    GenericPlotWindow(const GenericPlotWindow&) = delete;
    GenericPlotWindow& operator=(const GenericPlotWindow&) = delete;

    // Key a: zoom + 0.05, then resize.
    void zoom_in();
    // Key s: when the zoom is greater than 0.1, zoom - 0.05, then resize.
    void zoom_out();
    // The title bar's close: destroys the window and lets go of the pictures.
    void on_close();

    bool is_open() const { return open_; }
    double zoom() const { return zoom_; }
    const std::string& path() const { return path_; }
    const std::string& toplevel() const { return top_; }
    // The label that shows the photo, placed over the part of the window on
    // the screen.
    std::string image_label() const { return top_ + ".image"; }
    // The full-size picture's size, and the shown picture's (zoom x full, cut).
    int full_width() const { return full_size_.width; }
    int full_height() const { return full_size_.height; }
    // Whether the full-size picture is held packed rather than decoded.
    bool holds_packed() const { return !packed_.empty(); }
    static constexpr int largest_held_side = 32767;
    static constexpr std::size_t largest_held_bytes = std::size_t{128} << 20;
    int shown_width() const;
    int shown_height() const;
    // A part of the shown picture, in its own pixels.
    struct Region {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Region&) const = default;
    };
    // The part of the shown picture that the photo holds: the part on the
    // screen as the window last stood (at least one pixel).
    Region photo_region() const { return region_; }
    // The Tk photo image in the label ("" once closed).
    std::string photo_name() const { return photo_ ? photo_->name() : std::string(); }

private:
    void show();
    // Fills the photo with the part of the shown picture on the screen.
    void fill_photo();
    // After the window moved or changed size: fills the photo again when
    // another part of the picture is on the screen.
    void on_configure(const std::string& window);
    Region region_on_screen() const;
    // The decoded picture resized, packed.
    static tk::PackedPicture resized(const tk::Image& full, int width, int height);
    // The part of the shown picture on the screen, which becomes region_.
    tk::Image part_on_screen();

    tk::Interp& tk_;
    std::string path_;
    std::string top_;
    double zoom_;
    bool open_ = true;
    tk::PictureSize full_size_;
    tk::Image full_;            // the decoded picture, when held
    tk::PackedPicture packed_;  // or packed, when too large to hold decoded
    tk::PackedPicture shown_;   // a decoded picture resized to the zoom
    std::unique_ptr<tk::Photo> photo_;
    Region region_;             // the part of shown_ in photo_
    std::string refill_command_;
    bool refill_pending_ = false;
    tk::Commands commands_;
};

}  // namespace vesiq::ui
