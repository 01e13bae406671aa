// The plot viewer under a real Tk (run under Xvfb, 1920 x 1080): title,
// sizes at the starting zoom and after key presses, the zoom-out floor,
// resizing from the full-size picture, opening within the screen, scrolling,
// zooming about the pointer, fitting, window resizes, paging, and a file that
// cannot be read.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "batch/program.hpp"
#include "data/temp_folder.hpp"
#include "tk/streamed_resize.hpp"
#include "tk/interp.hpp"
#include "tk/theme.hpp"
#include "ui/generic_plot_window.hpp"
#include "ui/png_file.hpp"

namespace vesiq::ui {
namespace {

using testing::pattern;
using testing::write_png;

struct Size {
    int width, height;
    bool operator==(const Size&) const = default;
};

// One interpreter and one 1800 x 1500 figure for the whole suite: starting Tk
// and drawing and encoding the figure take far longer than a case. Each case
// opens its own viewer; a case that needs another picture writes it into
// its own folder.
class ViewerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tk_ = new tk::Interp;
        tk::apply_dark_theme(*tk_);
        suite_folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                                  ("vesiq_" + std::to_string(::getpid()) + "_ViewerTest"));
        std::filesystem::create_directories(*suite_folder_);
        full_ = new tk::Image(pattern(1800, 1500));  // a 6 x 5 inch figure at 300 dpi
        figure_ = new std::string((*suite_folder_ / "Cluster Counts by FOV.png").string());
        write_png(*figure_, *full_);
    }
    static void TearDownTestSuite() {
        delete tk_;
        std::filesystem::remove_all(*suite_folder_);
        delete figure_;
        delete full_;
        delete suite_folder_;
    }
    void TearDown() override {
        viewer_.reset();
        // No window of this case is left for the next.
        for (const std::string& w : tk_->split_list(tk_->call("winfo", "children", ".")))
            tk_->call("destroy", w);
    }

    GenericPlotWindow& open(double zoom, const std::string& title = "Cluster Counts") {
        return open_file(*figure_, zoom, title);
    }
    GenericPlotWindow& open_file(const std::string& file, double zoom, const std::string& title = "Cluster Counts") {
        viewer_ = std::make_unique<GenericPlotWindow>(*tk_, file, title, zoom);
        tk_->update();
        return *viewer_;
    }
    // A figure of this case only, in its own folder.
    std::string own_figure(const tk::Image& picture) {
        const std::string file = (folder_.path() / "Cluster Counts by FOV.png").string();
        write_png(file, picture);
        return file;
    }

    // The window's size as the toolkit has laid it out.
    Size window_size() {
        tk_->update();
        return {std::stoi(tk_->call("winfo", "width", viewer_->toplevel())),
                std::stoi(tk_->call("winfo", "height", viewer_->toplevel()))};
    }
    Size photo_size() {
        const std::string photo = tk_->call(viewer_->canvas(), "itemcget", "figure", "-image");
        return {std::stoi(tk_->call("image", "width", photo)), std::stoi(tk_->call("image", "height", photo))};
    }
    static Size screen() {
        return {std::stoi(tk_->call("winfo", "screenwidth", ".")), std::stoi(tk_->call("winfo", "screenheight", "."))};
    }
    bool bar_shown(const std::string& bar) { return tk_->call("winfo", "ismapped", bar) == "1"; }

    // A key press as the user makes it: delivered to the viewer's window,
    // which has the keyboard focus.
    void press(const std::string& keysym) {
        tk_->call("focus", "-force", viewer_->toplevel());
        tk_->call("event", "generate", viewer_->toplevel(), "<KeyPress>", "-keysym", keysym);
        tk_->update();
    }
    // The same with the pointer at (x, y) of the window.
    void press_at(const std::string& keysym, int x, int y) {
        tk_->call("focus", "-force", viewer_->toplevel());
        tk_->call("event", "generate", viewer_->toplevel(), "<KeyPress>", "-keysym", keysym, "-x", x, "-y", y);
        tk_->update();
    }
    // A mouse button pressed and let go over the canvas at (x, y), with the
    // modifier keys of `state` (1 Shift, 4 Control): buttons 4 and 5 are the
    // wheel's notches.
    void click(int button, int x, int y, int state = 0) {
        const std::string c = viewer_->canvas();
        const int rx = std::stoi(tk_->call("winfo", "rootx", c)) + x, ry = std::stoi(tk_->call("winfo", "rooty", c)) + y;
        for (const char* type : {"<ButtonPress>", "<ButtonRelease>"})
            tk_->call("event", "generate", c, type, "-button", button, "-x", x, "-y", y, "-rootx", rx, "-rooty", ry,
                      "-state", state);
        tk_->update();
    }
    void drag(int x0, int y0, int x1, int y1) {
        const std::string c = viewer_->canvas();
        tk_->call("event", "generate", c, "<ButtonPress>", "-button", 1, "-x", x0, "-y", y0);
        for (int i = 1; i <= 4; ++i)
            tk_->call("event", "generate", c, "<Motion>", "-state", 256, "-x", x0 + (x1 - x0) * i / 4, "-y",
                      y0 + (y1 - y0) * i / 4);
        tk_->call("event", "generate", c, "<ButtonRelease>", "-button", 1, "-x", x1, "-y", y1);
        tk_->update();
    }
    // The full-size picture's point shown at (x, y) of the view, in pixels of the full size.
    static std::pair<double, double> figure_point(const GenericPlotWindow& v, int x, int y) {
        const GenericPlotWindow::Region r = v.view();
        return {(r.x + x + 0.5) * v.full_width() / v.shown_width(), (r.y + y + 0.5) * v.full_height() / v.shown_height()};
    }

    vesiq::testing::TempFolder folder_;
    std::unique_ptr<GenericPlotWindow> viewer_;
    static inline tk::Interp* tk_ = nullptr;
    static inline std::filesystem::path* suite_folder_ = nullptr;
    static inline const tk::Image* full_ = nullptr;
    static inline const std::string* figure_ = nullptr;
};

// The pixel the canvas shows at (x, y) of the view: the photo's, where the
// canvas has placed it.
std::vector<int> shown_pixel(tk::Interp& tk, const GenericPlotWindow& v, int x, int y) {
    const std::vector<std::string> at = tk.split_list(tk.call(v.canvas(), "coords", "figure"));
    const GenericPlotWindow::Region r = v.view();
    const int px = r.x + x - std::stoi(at.at(0)), py = r.y + y - static_cast<int>(std::stod(at.at(1)));
    const std::vector<std::string> p = tk.split_list(tk.call(v.photo_name(), "get", px, py));
    return {std::stoi(p.at(0)), std::stoi(p.at(1)), std::stoi(p.at(2))};
}

// The worst difference between what the view shows (every 3rd row, every
// 89th column) and `want`, a picture of the whole shown size or of the part
// from (want_x, want_y).
int worst_shown_difference(tk::Interp& tk, const GenericPlotWindow& v, const tk::Image& want, int want_x = 0,
                           int want_y = 0) {
    const GenericPlotWindow::Region r = v.view();
    EXPECT_TRUE(v.photo_region().contains(r));
    EXPECT_LE(r.x + r.width - want_x, want.width);
    EXPECT_LE(r.y + r.height - want_y, want.height);
    int worst = 0;
    for (int y = 0; y < r.height; y += 3)
        for (int x = 0; x < r.width; x += 89) {
            const std::vector<int> shown = shown_pixel(tk, v, x, y);
            auto p = want.pixel(r.x + x - want_x, r.y + y - want_y);
            for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(shown[c] - p[c]));
        }
    return worst;
}

TEST_F(ViewerTest, OpensTitledAtZoomTimesTheFullSizeCentredOnTheScreen) {
    GenericPlotWindow& v = open(0.35);
    const std::string top = v.toplevel();
    EXPECT_EQ(tk_->call("wm", "title", top), "Cluster Counts A: Zoom in, S: Zoom out");
    EXPECT_EQ(tk_->call("winfo", "class", top), "Vesiq");
    EXPECT_EQ(window_size(), (Size{630, 525}));
    EXPECT_EQ(v.full_width(), 1800);
    EXPECT_EQ(v.full_height(), 1500);
    EXPECT_EQ(tk_->call("winfo", "x", top), std::to_string((screen().width - 630) / 2));
    EXPECT_EQ(tk_->call("winfo", "y", top), std::to_string((screen().height - 525) / 2));
    // The whole figure fills the window: no scroll bar, the canvas edge to
    // edge, the photo holding all of it.
    EXPECT_FALSE(bar_shown(v.x_scrollbar()));
    EXPECT_FALSE(bar_shown(v.y_scrollbar()));
    EXPECT_EQ(tk_->call("winfo", "width", v.canvas()), "630");
    EXPECT_EQ(tk_->call("winfo", "height", v.canvas()), "525");
    EXPECT_EQ(v.view(), (GenericPlotWindow::Region{0, 0, 630, 525}));
    EXPECT_EQ(photo_size(), (Size{630, 525}));
    EXPECT_TRUE(v.fits_window());
}

TEST_F(ViewerTest, SizesAreCutToWholePixels) {
    // 0.333 x 101 = 33.6, 0.333 x 77 = 25.6: the fractions are dropped.
    open_file(own_figure(pattern(101, 77)), 0.333);
    EXPECT_EQ(window_size(), (Size{33, 25}));
    EXPECT_EQ(photo_size(), (Size{33, 25}));
}

TEST_F(ViewerTest, KeysZoomInAndOutByAStep) {
    struct Case {
        std::vector<std::string> keys;
        Size size;
    };
    // 0.35 + 0.05 is 0.39999999999999997 in double precision, and
    // 0.39999999999999997 x 1800 = 719.99999999999994, cut to 719.
    const Case cases[] = {
        {{"a"}, {719, 600}},                 // 0.4
        {{"a", "a"}, {809, 674}},            // 0.45
        {{"s"}, {540, 450}},                 // 0.3
        {{"s", "a"}, {630, 525}},            // back to 0.35
        {{"A"}, {630, 525}},                 // upper case: nothing
        {{"S"}, {630, 525}},
        {{"A", "s", "S"}, {540, 450}},
        {{"x", "1"}, {630, 525}},            // other keys: nothing
    };
    for (const Case& c : cases) {
        std::string keys;
        for (const std::string& k : c.keys) keys += k + " ";
        SCOPED_TRACE("keys " + keys);
        open(0.35);
        for (const std::string& k : c.keys) press(k);
        EXPECT_EQ(window_size(), c.size);
        EXPECT_EQ(photo_size(), c.size);
    }
}

TEST_F(ViewerTest, CapsLockedLettersDoNothing) {
    open(0.35);
    tk_->call("focus", "-force", viewer_->toplevel());
    // The key of the letter a with Caps Lock on (state bit 2, "Lock") reads as "A".
    tk_->call("event", "generate", viewer_->toplevel(), "<KeyPress>", "-keysym", "a", "-state", 2);
    tk_->call("event", "generate", viewer_->toplevel(), "<KeyPress>", "-keysym", "s", "-state", 2);
    tk_->update();
    EXPECT_DOUBLE_EQ(viewer_->zoom(), 0.35);
    EXPECT_EQ(window_size(), (Size{630, 525}));
}

TEST_F(ViewerTest, ZoomOutStopsAHairAboveFiveHundredths) {
    // Each starting zoom the program uses steps down to a hair above 0.1, then
    // once more to a hair above 0.05, and no further.
    struct Case {
        double start;
        int presses_to_floor;
    };
    const std::string small = own_figure(pattern(360, 300));
    for (const Case& c : {Case{0.35, 6}, Case{0.4, 7}, Case{0.3, 5}, Case{0.25, 4}}) {
        SCOPED_TRACE("from " + std::to_string(c.start));
        GenericPlotWindow& v = open_file(small, c.start);
        for (int i = 0; i < c.presses_to_floor; ++i) press("s");
        EXPECT_NEAR(v.zoom(), 0.05, 1e-9);
        EXPECT_GT(v.zoom(), 0.05);
        EXPECT_EQ(window_size(), (Size{18, 15}));
        const double floor = v.zoom();
        press("s");
        EXPECT_EQ(v.zoom(), floor);
        EXPECT_EQ(window_size(), (Size{18, 15}));
        EXPECT_EQ(photo_size(), (Size{18, 15}));
    }
}

TEST_F(ViewerTest, FromThirtyFiveHundredthsSixPressesGiveTheListedZooms) {
    GenericPlotWindow& v = open(0.35);
    const double expected[] = {0.3, 0.25, 0.2, 0.15, 0.1, 0.05};
    const Size sizes[] = {{540, 450}, {450, 375}, {360, 300}, {270, 225}, {180, 150}, {90, 75}};
    for (int i = 0; i < 6; ++i) {
        press("s");
        EXPECT_NEAR(v.zoom(), expected[i], 1e-9) << "press " << i + 1;
        EXPECT_EQ(window_size(), sizes[i]) << "press " << i + 1;
    }
}

TEST_F(ViewerTest, ShownPictureIsTheFullSizeResizedOnce) {
    GenericPlotWindow& v = open(0.35);
    for (const char* k : {"a", "a", "s", "s", "s", "a", "s"}) press(k);
    // 0.35 + 0.05 + 0.05 - 0.05 - 0.05 - 0.05 + 0.05 - 0.05 = 0.3
    ASSERT_EQ(photo_size(), (Size{540, 450}));
    const tk::Image once = tk::resize(*full_, 540, 450);
    const tk::Image twice = tk::resize(tk::resize(*full_, 630, 525), 540, 450);
    // Within the resize's level or two of the full picture resized once,
    // farther from a resize of a resize.
    EXPECT_LE(worst_shown_difference(*tk_, v, once), 2);
    EXPECT_GT(worst_shown_difference(*tk_, v, twice), 8);
}

TEST_F(ViewerTest, OpeningZoomKeepsTheCallersZoomWhereTheFigureFitsElseTheLargestThatFits) {
    struct Case {
        double zoom;
        tk::PictureSize full;
        int width, height;  // the work area
        double want;
    };
    const Case cases[] = {
        {0.35, {1800, 1500}, 1860, 960, 0.35},           // 630 x 525: fits
        {0.35, {5314, 2742}, 1860, 960, 0.35},           // 1859 x 959: just fits
        {0.35, {5317, 1500}, 1860, 960, 0.35},           // 1860.95 wide, cut to 1860: fits
        {0.35, {5318, 1500}, 1860, 960, 1860.0 / 5318},  // 1861.3 wide: one pixel too many
        {0.35, {22500, 1500}, 1860, 960, 1860.0 / 22500},  // 50 samples: as wide as the area
        {0.35, {2400, 24000}, 1860, 960, 960.0 / 24000},   // tall: as high as the area
        {0.4, {1500, 1500}, 1220, 648, 0.4},             // 600 x 600 on a small screen
        {0.4, {1500, 1500}, 500, 400, 400.0 / 1500},
        {0.25, {40000, 60}, 3780, 2040, 3780.0 / 40000},  // a wide screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.full.width) + " x " + std::to_string(c.full.height) + " in " +
                     std::to_string(c.width) + " x " + std::to_string(c.height));
        const double z = GenericPlotWindow::opening_zoom(c.zoom, c.full, c.width, c.height);
        EXPECT_NEAR(z, c.want, 1e-12);
        EXPECT_LE(static_cast<int>(z * c.full.width), c.width);
        EXPECT_LE(static_cast<int>(z * c.full.height), c.height);
    }

    // Real windows on this screen: every one inside it, at the zoom above.
    const Size s = screen();
    const int area_width = s.width - GenericPlotWindow::screen_margin_width;
    const int area_height = s.height - GenericPlotWindow::screen_margin_height;
    for (const tk::Image& full : {pattern(1800, 1500), pattern(9000, 600), pattern(600, 9000), pattern(40000, 60)}) {
        SCOPED_TRACE(std::to_string(full.width) + " x " + std::to_string(full.height));
        GenericPlotWindow& v = open_file(own_figure(full), 0.35);
        EXPECT_DOUBLE_EQ(v.zoom(), GenericPlotWindow::opening_zoom(0.35, {full.width, full.height}, area_width,
                                                                   area_height));
        const Size w = window_size();
        EXPECT_LE(w.width, area_width);
        EXPECT_LE(w.height, area_height);
        const int x = std::stoi(tk_->call("winfo", "x", v.toplevel()));
        const int y = std::stoi(tk_->call("winfo", "y", v.toplevel()));
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w.width, s.width);
        EXPECT_LE(y + w.height, s.height);
        // The whole figure in view, no scroll bar.
        EXPECT_EQ(v.view(), (GenericPlotWindow::Region{0, 0, v.shown_width(), v.shown_height()}));
        EXPECT_FALSE(bar_shown(v.x_scrollbar()));
        EXPECT_FALSE(bar_shown(v.y_scrollbar()));
    }
}

TEST_F(ViewerTest, AFigureLoadedOnAWorkerShowsTheReferenceResize) {
    // As the analysis run opens its viewers: each figure read and decoded off
    // the Tk thread, the windows opened afterwards.
    const tk::Image figures[] = {pattern(4000, 300), pattern(900, 750)};  // larger than the screen / smaller
    for (const tk::Image& full : figures) {
        SCOPED_TRACE(std::to_string(full.width) + " x " + std::to_string(full.height));
        const std::string file = own_figure(full);
        GenericPlotWindow::Loaded loaded;
        std::thread([&] { loaded = GenericPlotWindow::load(file, 0.35); }).join();
        ASSERT_FALSE(loaded.error);
        viewer_ = std::make_unique<GenericPlotWindow>(*tk_, std::move(loaded), "Cluster Counts");
        tk_->update();
        GenericPlotWindow& v = *viewer_;
        EXPECT_EQ(tk_->call("wm", "title", v.toplevel()), "Cluster Counts A: Zoom in, S: Zoom out");
        const int w = v.shown_width(), h = v.shown_height();
        EXPECT_EQ(w, static_cast<int>(v.zoom() * full.width));
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(full, w, h)), 2);
        // Zooming goes on from the full-size picture.
        for (const char* k : {"s", "s", "a"}) press(k);
        const int w3 = v.shown_width(), h3 = v.shown_height();
        EXPECT_EQ(w3, static_cast<int>(v.zoom() * full.width));
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(full, w3, h3)), 2);
    }
}

TEST_F(ViewerTest, ThePhotoHoldsOnlyTheViewAndAMarginWhereverItIsScrolled) {
    const tk::Image full = pattern(3000, 2000);
    GenericPlotWindow& v = open_file(own_figure(full), 0.35);
    v.zoom_to(2);  // 6000 x 4000: far larger than the window
    tk_->update();
    ASSERT_EQ(v.shown_width(), 6000);
    const tk::Image shown = tk::resize(full, 6000, 4000);
    using Region = GenericPlotWindow::Region;
    const Size w = window_size();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{2500, 1700}, std::pair{6000, 4000}, std::pair{100, 3000}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        v.scroll_to(x, y);
        tk_->update();
        const Region view = v.view();
        EXPECT_EQ(view.x, std::min(x, 6000 - view.width));
        EXPECT_EQ(view.y, std::min(y, 4000 - view.height));
        EXPECT_LE(view.width, w.width);
        EXPECT_LE(view.height, w.height);
        // Never more than the view and a quarter of it on every side.
        const Region held = v.photo_region();
        EXPECT_TRUE(held.contains(view));
        EXPECT_LE(held.width, view.width * 3 / 2 + 1);
        EXPECT_LE(held.height, view.height * 3 / 2 + 1);
        EXPECT_EQ(photo_size(), (Size{held.width, held.height}));
        EXPECT_LE(worst_shown_difference(*tk_, v, shown), 2);
    }
    // A step within the margin keeps the photo as it was.
    v.scroll_to(2500, 1700);
    tk_->update();
    const Region held = v.photo_region();
    press("Right");
    EXPECT_GT(v.view().x, 2500);
    EXPECT_EQ(v.photo_region(), held);
    EXPECT_LE(worst_shown_difference(*tk_, v, shown), 2);
}

TEST_F(ViewerTest, ScrollsWithArrowKeysWheelAndDragging) {
    GenericPlotWindow& v = open_file(own_figure(pattern(3000, 2000)), 0.35);
    v.zoom_to(1);
    v.scroll_to(1000, 800);
    tk_->update();
    EXPECT_TRUE(bar_shown(v.x_scrollbar()));
    EXPECT_TRUE(bar_shown(v.y_scrollbar()));
    const int across = std::stoi(tk_->call("winfo", "width", v.canvas()));
    const int down = std::stoi(tk_->call("winfo", "height", v.canvas()));
    struct Case {
        const char* what;
        std::function<void()> act;
        int dx, dy;
    };
    // A key press or a wheel notch: a tenth of the view; a drag: the pointer's way, backwards.
    const Case cases[] = {
        {"Right", [&] { press("Right"); }, across / 10, 0},
        {"Left", [&] { press("Left"); }, -(across / 10), 0},
        {"Down", [&] { press("Down"); }, 0, down / 10},
        {"Up", [&] { press("Up"); }, 0, -(down / 10)},
        {"wheel down", [&] { click(5, 50, 50); }, 0, down / 10},
        {"wheel up", [&] { click(4, 50, 50); }, 0, -(down / 10)},
        {"Shift+wheel down", [&] { click(5, 50, 50, 1); }, across / 10, 0},
        {"Shift+wheel up", [&] { click(4, 50, 50, 1); }, -(across / 10), 0},
        {"drag", [&] { drag(300, 300, 200, 250); }, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v.scroll_to(1000, 800);
        tk_->update();
        const GenericPlotWindow::Region before = v.view();
        c.act();
        const GenericPlotWindow::Region after = v.view();
        EXPECT_NEAR(after.x - before.x, c.dx, 1);
        EXPECT_NEAR(after.y - before.y, c.dy, 1);
        EXPECT_DOUBLE_EQ(v.zoom(), 1);
    }
}

TEST_F(ViewerTest, ZoomingKeepsTheFigurePointUnderThePointer) {
    const tk::Image picture = pattern(3000, 2000);
    GenericPlotWindow& v = open_file(own_figure(picture), 0.35);
    v.zoom_to(0.8);
    tk_->update();
    struct Case {
        const char* what;
        int x, y;  // the pointer in the view
        std::function<void(int, int)> act;
    };
    const Case cases[] = {
        {"a", 200, 150, [&](int x, int y) { press_at("a", x, y); }},
        {"s", 500, 400, [&](int x, int y) { press_at("s", x, y); }},
        {"Ctrl+wheel up", 700, 100, [&](int x, int y) { click(4, x, y, 4); }},
        {"Ctrl+wheel down", 30, 500, [&](int x, int y) { click(5, x, y, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v.scroll_to(900, 600);
        tk_->update();
        const double before = v.zoom();
        const auto [fx, fy] = figure_point(v, c.x, c.y);
        c.act(c.x, c.y);
        EXPECT_NE(v.zoom(), before);
        const auto [gx, gy] = figure_point(v, c.x, c.y);
        // Within one shown pixel, in full-size pixels.
        EXPECT_NEAR(gx, fx, 1.0 * v.full_width() / v.shown_width());
        EXPECT_NEAR(gy, fy, 1.0 * v.full_height() / v.shown_height());
        // Drawn anew at the new zoom, from the full-size picture.
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(picture, v.shown_width(), v.shown_height())), 2);
    }
    // Ctrl+wheel: a quarter more a notch in, a fifth less out.
    v.zoom_to(1);
    click(4, 100, 100, 4);
    EXPECT_DOUBLE_EQ(v.zoom(), 1.25);
    click(5, 100, 100, 4);
    EXPECT_DOUBLE_EQ(v.zoom(), 1);
    // The ceiling: no further in.
    v.zoom_to(GenericPlotWindow::zoom_in_limit);
    press("a");
    click(4, 100, 100, 4);
    EXPECT_DOUBLE_EQ(v.zoom(), GenericPlotWindow::zoom_in_limit);
}

TEST_F(ViewerTest, AWideStripGrowsTallerAsItIsZoomedInUpToTheWorkArea) {
    // 9000 x 1200 opens as wide as the work area and a fifth as high; each a
    // makes it taller, the width staying, until the work area's height.
    GenericPlotWindow& v = open_file(own_figure(pattern(9000, 1200)), 0.35);
    const int area_width = screen().width - GenericPlotWindow::screen_margin_width;
    const int area_height = screen().height - GenericPlotWindow::screen_margin_height;
    ASSERT_EQ(window_size().width, area_width);
    int last = window_size().height;
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE("press " + std::to_string(i + 1));
        press_at("a", 20, 20);
        const Size w = window_size();
        EXPECT_EQ(w.width, area_width);
        EXPECT_GE(w.height, std::min(last + 1, area_height));
        // The figure's whole height in view (above the horizontal bar) until the work area is full.
        if (w.height < area_height) EXPECT_EQ(v.view().height, v.shown_height());
        last = w.height;
    }
    EXPECT_EQ(last, area_height);
    EXPECT_TRUE(bar_shown(v.x_scrollbar()));
    EXPECT_TRUE(bar_shown(v.y_scrollbar()));
}

TEST_F(ViewerTest, FitShowsTheWholeFigureAndResizesRefitUntilTheUserZooms) {
    GenericPlotWindow& v = open_file(own_figure(pattern(3000, 2000)), 0.35);  // 1050 x 700: fits
    ASSERT_EQ(window_size(), (Size{1050, 700}));
    // Fitted as it opened: a larger window shows the whole figure larger.
    tk_->call("wm", "geometry", v.toplevel(), "1500x800");
    tk_->update();
    EXPECT_TRUE(v.fits_window());
    EXPECT_DOUBLE_EQ(v.zoom(), 0.4);  // 800 / 2000
    EXPECT_EQ(v.view(), (GenericPlotWindow::Region{0, 0, 1200, 800}));
    EXPECT_FALSE(bar_shown(v.x_scrollbar()));
    tk_->call("wm", "geometry", v.toplevel(), "600x600");
    tk_->update();
    EXPECT_DOUBLE_EQ(v.zoom(), 0.2);  // 600 / 3000
    EXPECT_EQ(v.view(), (GenericPlotWindow::Region{0, 0, 600, 400}));

    // Zoomed by the user: a resize shows more or less at that zoom.
    press_at("a", 10, 10);
    const double zoom = v.zoom();
    EXPECT_FALSE(v.fits_window());
    tk_->call("wm", "geometry", v.toplevel(), "400x300");
    tk_->update();
    EXPECT_DOUBLE_EQ(v.zoom(), zoom);
    EXPECT_TRUE(bar_shown(v.x_scrollbar()));
    EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(pattern(3000, 2000), v.shown_width(), v.shown_height())), 2);

    // f (or 0) fits again, whatever the zoom and place.
    for (const char* key : {"f", "0"}) {
        SCOPED_TRACE(key);
        v.zoom_to(1.5);
        v.scroll_to(2000, 1000);
        tk_->update();
        press(key);
        EXPECT_TRUE(v.fits_window());
        EXPECT_DOUBLE_EQ(v.zoom(), 400.0 / 3000);
        EXPECT_EQ(v.view(), (GenericPlotWindow::Region{0, 0, 400, 266}));
        EXPECT_FALSE(bar_shown(v.x_scrollbar()));
        EXPECT_FALSE(bar_shown(v.y_scrollbar()));
        EXPECT_EQ(window_size(), (Size{400, 300}));
    }
}

TEST_F(ViewerTest, PagesThroughTheFiguresOfOnePlot) {
    const tk::Image pictures[] = {pattern(1500, 1500), pattern(1500, 1400), pattern(1500, 1500)};
    std::vector<GenericPlotWindow::Page> pages;
    const char* names[] = {"S1", "Sample two", "S10"};
    for (int i = 0; i < 3; ++i) {
        const std::string file = (folder_.path() / (std::string(names[i]) + ".png")).string();
        tk::Image p = pictures[i];
        for (std::size_t k = 0; k < p.rgba.size(); k += 4) p.rgba[k] = static_cast<std::uint8_t>(p.rgba[k] / 3 + 80 * i);
        write_png(file, p);
        pages.push_back({file, names[i]});
    }
    viewer_ = std::make_unique<GenericPlotWindow>(*tk_, pages, "Custom Scatter Plot", 0.4);
    tk_->update();
    GenericPlotWindow& v = *viewer_;
    struct Step {
        const char* key;
        int page;
        std::string title;
    };
    const Step steps[] = {
        {"", 0, "Custom Scatter Plot (figure 1 of 3: S1) A: Zoom in, S: Zoom out"},
        {"Next", 1, "Custom Scatter Plot (figure 2 of 3: Sample two) A: Zoom in, S: Zoom out"},
        {"Next", 2, "Custom Scatter Plot (figure 3 of 3: S10) A: Zoom in, S: Zoom out"},
        {"Next", 2, "Custom Scatter Plot (figure 3 of 3: S10) A: Zoom in, S: Zoom out"},  // the last: stays
        {"Prior", 1, "Custom Scatter Plot (figure 2 of 3: Sample two) A: Zoom in, S: Zoom out"},
        {"Prior", 0, "Custom Scatter Plot (figure 1 of 3: S1) A: Zoom in, S: Zoom out"},
        {"Prior", 0, "Custom Scatter Plot (figure 1 of 3: S1) A: Zoom in, S: Zoom out"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key) + " to " + std::to_string(s.page));
        if (*s.key) press(s.key);
        EXPECT_EQ(v.page(), s.page);
        EXPECT_EQ(tk_->call("wm", "title", v.toplevel()), s.title);
        EXPECT_EQ(v.path(), pages[static_cast<std::size_t>(s.page)].path);
        const tk::Image want = tk::read_png(v.path());
        EXPECT_EQ(v.full_height(), want.height);
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(want, v.shown_width(), v.shown_height())), 2);
    }
    EXPECT_EQ(v.page_count(), 3);
    // A figure file gone since: the error, the page shown stays.
    std::filesystem::remove(pages[1].path);
    EXPECT_THROW(v.next_page(), tk::Error);
    EXPECT_EQ(v.page(), 0);
    EXPECT_EQ(tk_->call("wm", "title", v.toplevel()), steps[0].title);
}

TEST_F(ViewerTest, UnreadableFileLeavesTheTitledWindowEmptyAndThrows) {
    folder_.write("broken.png", "not a picture");
    const std::string files[] = {(folder_.path() / "missing.png").string(), (folder_.path() / "broken.png").string(),
                                 folder_.text()};
    for (const std::string& file : files) {
        for (const bool loaded_first : {false, true}) {
        SCOPED_TRACE(file + (loaded_first ? ", loaded on a worker first" : ""));
        const std::vector<std::string> before = tk_->split_list(tk_->call("winfo", "children", "."));
        if (loaded_first) {
            GenericPlotWindow::Loaded loaded;
            std::thread([&] { loaded = GenericPlotWindow::load(file, 0.3); }).join();
            EXPECT_TRUE(loaded.error);
            EXPECT_THROW(GenericPlotWindow(*tk_, std::move(loaded), "Custom Histogram"), tk::Error);
        } else {
            EXPECT_THROW(GenericPlotWindow(*tk_, file, "Custom Histogram", 0.3), tk::Error);
        }
        tk_->update();
        const std::vector<std::string> after = tk_->split_list(tk_->call("winfo", "children", "."));
        ASSERT_EQ(after.size(), before.size() + 1);
        const std::string top = after.back();
        EXPECT_EQ(tk_->call("winfo", "class", top), "Vesiq");
        EXPECT_EQ(tk_->call("wm", "title", top), "Custom Histogram A: Zoom in, S: Zoom out");
        EXPECT_EQ(tk_->call("winfo", "children", top), "");
        // The user can still close it.
        tk_->call("wm", "protocol", top, "WM_DELETE_WINDOW");  // the default: destroy
        tk_->call("destroy", top);
        }
    }
}

TEST_F(ViewerTest, ClosingRemovesTheWindowAndLaterKeysDoNothing) {
    GenericPlotWindow& v = open(0.35);
    const std::string top = v.toplevel();
    tk_->call(tk_->call("wm", "protocol", top, "WM_DELETE_WINDOW"));  // as the title bar's close does
    tk_->update();
    EXPECT_FALSE(v.is_open());
    EXPECT_EQ(tk_->call("winfo", "exists", top), "0");
    v.zoom_in();
    v.zoom_out();
    EXPECT_DOUBLE_EQ(v.zoom(), 0.35);
    // A second viewer of the same file opens beside a first one that stays.
    GenericPlotWindow other(*tk_, *figure_, "Again", 0.4);
    EXPECT_EQ(tk_->call("winfo", "exists", other.toplevel()), "1");
}

TEST_F(ViewerTest, DestroyingTheObjectClosesItsWindow) {
    std::string top = open(0.35).toplevel();
    viewer_.reset();
    EXPECT_EQ(tk_->call("winfo", "exists", top), "0");
}

#if defined(VESIQ_MAKE_RESULTS) && defined(VESIQ_BATCH)
// The standard figures of a real run on 50 samples (one lane each), as
// vesiq-batch writes them: 22,500 to 24,303 pixels wide.
TEST_F(ViewerTest, FiftySampleFiguresOpenOnTheScreenAndScrollEndToEndShowingTheFilesPixels) {
    const std::filesystem::path dir = folder_.path() / "fifty";
    // 20,000 clusters in two files, 50 lanes of 4 fields of view.
    ASSERT_EQ(batch::testing::run_program({VESIQ_MAKE_RESULTS, dir.string(), "20000", "2", "50", "4", "3"},
                                          folder_.path())
                  .status,
              0);
    const batch::testing::Outcome run = batch::testing::run_program(
        {VESIQ_BATCH, dir.string(), "--channel0", "CD81", "--channel1", "CD63", "--keep-lane-names"}, folder_.path());
    ASSERT_EQ(run.status, 0) << run.err;

    const Size s = screen();
    for (const char* name : {"Cluster Counts by FOV", "Biotype Distribution by Sample",
                             "Normalized Biotype Distribution by Sample", "Marker Positivity by Sample",
                             "Normalized Marker Positivity by Sample"}) {
        SCOPED_TRACE(name);
        GenericPlotWindow& v = open_file((dir / (std::string(name) + ".png")).string(), 0.35);
        EXPECT_GT(v.full_width(), 20000);
        EXPECT_LT(v.zoom(), 0.35);
        const Size w = window_size();
        EXPECT_LE(w.width, s.width - GenericPlotWindow::screen_margin_width);
        EXPECT_LE(w.height, s.height - GenericPlotWindow::screen_margin_height);
        EXPECT_EQ(v.view(), (GenericPlotWindow::Region{0, 0, v.shown_width(), v.shown_height()}));
    }

    // The cluster counts at full size, scrolled as a user would, every view
    // showing the file's own pixels at its place.
    GenericPlotWindow& v = open_file((dir / "Cluster Counts by FOV.png").string(), 0.35);
    const tk::Image file = tk::read_png(v.path());
    // Opened as a strip the width of the screen; made taller by the user.
    tk_->call("wm", "geometry", v.toplevel(), "1200x800");
    tk_->update();
    v.zoom_to(1);
    v.scroll_to(0, 0);
    tk_->update();
    ASSERT_EQ(v.shown_width(), file.width);
    EXPECT_TRUE(bar_shown(v.x_scrollbar()));
    EXPECT_EQ(v.view().x, 0);
    int last_x = 0;
    for (int i = 0; i < 5; ++i) {
        press("Right");
        EXPECT_GT(v.view().x, last_x);
        last_x = v.view().x;
    }
    EXPECT_LE(worst_shown_difference(*tk_, v, file), 1);
    // The horizontal bar dragged to its end, then the vertical one.
    for (const std::string& bar : {v.x_scrollbar(), v.y_scrollbar()}) {
        std::vector<tk::Arg> moveto;
        for (const std::string& word : tk_->split_list(tk_->call(bar, "cget", "-command"))) moveto.emplace_back(word);
        moveto.emplace_back("moveto");
        moveto.emplace_back(1.0);
        tk_->call(moveto);
        tk_->update();
    }
    const GenericPlotWindow::Region end = v.view();
    EXPECT_EQ(end.x + end.width, file.width);
    EXPECT_EQ(end.y + end.height, file.height);
    EXPECT_LE(worst_shown_difference(*tk_, v, file), 1);
    // And back by the wheel: a notch up shows the rows above.
    click(4, 100, 100);
    EXPECT_LT(v.view().y, end.y);
    EXPECT_LE(worst_shown_difference(*tk_, v, file), 1);
    // Ctrl+wheel in the middle keeps the figure point under the pointer.
    v.scroll_to(10000, 200);
    const auto [fx, fy] = figure_point(v, 400, 300);
    click(5, 400, 300, 4);
    EXPECT_DOUBLE_EQ(v.zoom(), 1 / GenericPlotWindow::wheel_factor);
    const auto [gx, gy] = figure_point(v, 400, 300);
    EXPECT_NEAR(gx, fx, 1.0 * v.full_width() / v.shown_width());
    EXPECT_NEAR(gy, fy, 1.0 * v.full_height() / v.shown_height());
}
#endif

}  // namespace
}  // namespace vesiq::ui
