#pragma once
// The plot viewer: saved figure files in a window of their own, zoomed with
// the keys a (in) and s (out), scrolled, and paged when a Plot wrote one
// figure per sample.
//
//   ui::GenericPlotWindow viewer(tk, "/data/run1/Cluster Counts by FOV.png", "Cluster Counts", 0.35);
//   // window "Cluster Counts A: Zoom in, S: Zoom out", 630 x 525 for a 1800 x 1500 figure,
//   // centred on the screen, class "Vesiq"
//
// Opening: a figure that fits the screen's work area at the given zoom opens
// at that zoom, in a window of zoom x its size (each cut to a whole pixel);
// a larger one opens at the largest zoom at which it fits (opening_zoom()).
// The window never opens larger than the work area.
//
// Looking around: scroll bars (shown only while part of the figure is out of
// view), the mouse wheel (vertical), Shift+wheel (horizontal), the arrow keys
// (a tenth of the view a press), and dragging with the left button. Zooming
// keeps the figure point under the pointer where it is: a and s (+/- 0.05,
// the floor of zoom_out() as always, a ceiling of zoom_in_limit), and
// Ctrl+wheel (x 1.25 a notch); f or 0 fits the whole figure into the window.
// Page Up and Page Down go through the figures of a viewer of several; its
// title then says "figure 3 of 8: S3".
//
// Resizing the window: while the viewer fits the figure to the window (as it
// opened, or after f), a resize refits it, so that a larger window shows the
// whole figure larger; once the user has zoomed to a scale of their own, a
// resize shows more or less of the figure at that scale. After a or s, a
// window that showed the whole figure's width (height) takes the figure's new
// width (height) within the work area, as a small figure's window always
// has, so that a wide strip grows taller as it is zoomed; Ctrl+wheel zooms within
// the window as it stands, so that the point under the pointer stays put.
//
// Pixels: the file is decoded once and held packed (runs of equal pixels, a
// small fraction of the decoded size for a figure). Every zoom resizes from
// those full-size pixels (bicubic), never from a picture shown before, and
// only the part in view plus a margin of a quarter of the view on each side
// is resized into the Tk photo: the photo never grows past 1.5 x the view,
// however large the figure or the zoom. Scrolling refills it once the view
// leaves it.
//
// When the file cannot be read, the constructor throws after the titled
// window has been made; that window stays, empty, until the user closes it.
//
// Reading and decoding touch no Tk: load() does them on any thread, so that
// several viewers can be loaded at once and then opened.
//
//   auto loaded = ui::GenericPlotWindow::load(path, 0.35);        // on a worker
//   ui::GenericPlotWindow viewer(tk, std::move(loaded), "Cluster Counts");

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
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
    // Zoom in stops here: eight screen pixels a figure pixel.
    static constexpr double zoom_in_limit = 8;
    static constexpr double wheel_factor = 1.25;
    // The screen less room for panels and window frames: the work area.
    static constexpr int screen_margin_width = 60;
    static constexpr int screen_margin_height = 120;

    // One figure of a viewer: its PNG file and, for a viewer of several, the
    // name its title gives it (the sample).
    struct Page {
        std::string path;
        std::string name;
    };

    // A figure file read for a viewer: the full-size picture, packed.
    struct Loaded {
        std::string path;
        double zoom = 0;
        tk::PictureSize size;
        tk::PackedPicture packed;
        std::exception_ptr error;  // set when the file could not be read
    };
    // Reads and decodes `path`; never throws (a failure is kept in `error`).
    // Touches no Tk: callable on any thread.
    static Loaded load(std::string path, double zoom);

    // The zoom a figure of `full` size opens at, given the zoom its caller
    // asks for and a work area of width x height: that zoom when the figure
    // fits there, else the largest zoom at which it does.
    static double opening_zoom(double zoom, tk::PictureSize full, int width, int height);
    // The largest zoom at which the whole figure fits into width x height.
    static double fit_zoom(tk::PictureSize full, int width, int height);

    // Opens the window at once. `path` is the PNG file as the figure routine
    // returned it, `plot` the title, `zoom` the starting scale factor.
    // Throws (tk::Error naming the file) when the file cannot be read.
    GenericPlotWindow(tk::Interp& tk, std::string path, std::string plot, double zoom);
    // The same with the file loaded beforehand; throws its error, if any,
    // once the titled window exists.
    GenericPlotWindow(tk::Interp& tk, Loaded loaded, std::string plot);
    // A viewer of several figures (at least one), showing the first.
    GenericPlotWindow(tk::Interp& tk, std::vector<Page> pages, std::string plot, double zoom);
    // Destroys the window if it is still open, and its commands.
    ~GenericPlotWindow();
    GenericPlotWindow(const GenericPlotWindow&) = delete;
    GenericPlotWindow& operator=(const GenericPlotWindow&) = delete;

    // A point of the view, in pixels from its top left corner.
    struct Point {
        int x = 0, y = 0;
    };
    // Key a: zoom + 0.05 up to zoom_in_limit, about `about` (the view's
    // centre when not given).
    void zoom_in(std::optional<Point> about = {});
    // Key s: when the zoom is greater than 0.1, zoom - 0.05.
    void zoom_out(std::optional<Point> about = {});
    // Ctrl+wheel: the zoom x factor, kept between the smaller of the fitting
    // zoom and 0.05, and zoom_in_limit.
    void zoom_by(double factor, std::optional<Point> about = {});
    // A zoom of the caller's choosing (at most zoom_in_limit), about `about`.
    void zoom_to(double zoom, std::optional<Point> about = {});
    // Key f or 0: the largest zoom at which the whole figure fits the window;
    // resizes refit from then on.
    void fit();
    // Scrolls so that the view's top left corner shows pixel (x, y) of the
    // shown picture (kept inside the picture).
    void scroll_to(int x, int y);
    // Page Down and Page Up: the next and the previous figure (nothing past
    // either end). Throws when the figure's file cannot be read, keeping
    // the one shown.
    void next_page();
    void previous_page();
    // The title bar's close: destroys the window and lets go of the pictures.
    void on_close();

    bool is_open() const { return open_; }
    double zoom() const { return zoom_; }
    // Whether resizes refit the figure to the window.
    bool fits_window() const { return fitted_; }
    // The file of the figure shown.
    const std::string& path() const { return pages_.at(page_).path; }
    int page() const { return static_cast<int>(page_); }
    int page_count() const { return static_cast<int>(pages_.size()); }
    const std::string& toplevel() const { return top_; }
    // The canvas that shows the photo.
    std::string canvas() const { return top_ + ".canvas"; }
    std::string x_scrollbar() const { return top_ + ".xbar"; }
    std::string y_scrollbar() const { return top_ + ".ybar"; }
    // The full-size picture's size, and the shown picture's (zoom x full, cut).
    int full_width() const { return full_size_.width; }
    int full_height() const { return full_size_.height; }
    int shown_width() const;
    int shown_height() const;
    // A part of the shown picture, in its own pixels.
    struct Region {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Region&) const = default;
        bool contains(const Region& r) const {
            return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
        }
    };
    // The part of the shown picture in view.
    Region view() const;
    // The part of the shown picture that the photo holds: the view and a
    // margin around it.
    Region photo_region() const { return region_; }
    // The Tk photo image on the canvas ("" once closed).
    std::string photo_name() const { return photo_ ? photo_->name() : std::string(); }

private:
    struct Size {
        int width = 0, height = 0;
        bool operator==(const Size&) const = default;
    };
    void build(Loaded loaded);
    std::string title() const;
    Size work_area() const;
    Size window_size() const;
    // The view's size: the canvas as laid out, or as asked for before that.
    Size view_size() const;
    // A new zoom about a point of the view; `keys` for a and s (see above).
    void set_zoom(double zoom, std::optional<Point> about, bool keys);
    // Sets the window's size (kept inside the screen) and the canvas's.
    void set_window_size(Size size);
    // Fills the photo anew when the view is no longer inside it (`always`:
    // after a new zoom or figure).
    void cover_view(bool always);
    void schedule_cover();
    // Shows a scroll bar only where the figure is larger than the window.
    void update_bars();
    int bar_thickness() const;
    void on_scrolled(bool horizontal, const std::string& first, const std::string& last);
    void on_canvas_resized(int width, int height);
    void on_wheel(int notches, bool horizontal);
    void go_to_page(std::size_t page);

    tk::Interp& tk_;
    std::vector<Page> pages_;
    std::size_t page_ = 0;
    std::string plot_;
    std::string top_;
    double zoom_;
    bool open_ = true;
    bool built_ = false;
    bool fitted_ = false;
    Size fitted_to_;          // the window size the fitting zoom was chosen for
    Size view_;               // the canvas's size as last laid out (0: not yet)
    Size asked_;              // the canvas's size as last asked for
    tk::PictureSize full_size_;
    tk::PackedPicture packed_;  // the full-size picture
    std::unique_ptr<tk::Photo> photo_;
    Region region_;             // the part of the shown picture in photo_
    bool x_bar_shown_ = false, y_bar_shown_ = false;
    std::string cover_command_;
    bool cover_pending_ = false;
    tk::Commands commands_;
};

}  // namespace vesiq::ui
