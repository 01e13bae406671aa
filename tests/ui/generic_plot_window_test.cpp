// The plot viewer under a real Tk: title, sizes at the starting zoom and
// after key presses, the zoom-out floor, resizing from the full-size picture,
// and a file that cannot be read.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/temp_folder.hpp"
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
        const std::string photo = tk_->call(viewer_->image_label(), "cget", "-image");
        return {std::stoi(tk_->call("image", "width", photo)), std::stoi(tk_->call("image", "height", photo))};
    }
    // The part of a shown picture of this size that a window at the screen's
    // top left corner has on the screen: what the photo holds.
    static Size on_screen(Size shown) {
        return {std::min(shown.width, std::stoi(tk_->call("winfo", "screenwidth", "."))),
                std::min(shown.height, std::stoi(tk_->call("winfo", "screenheight", ".")))};
    }

    // A key press as the user makes it: delivered to the viewer's window,
    // which has the keyboard focus.
    void press(const std::string& keysym) {
        tk_->call("focus", "-force", viewer_->toplevel());
        tk_->call("event", "generate", viewer_->toplevel(), "<KeyPress>", "-keysym", keysym);
        tk_->update();
    }

    vesiq::testing::TempFolder folder_;
    std::unique_ptr<GenericPlotWindow> viewer_;
    static inline tk::Interp* tk_ = nullptr;
    static inline std::filesystem::path* suite_folder_ = nullptr;
    static inline const tk::Image* full_ = nullptr;
    static inline const std::string* figure_ = nullptr;
};

// The worst difference between the shown pixels the photo holds (the part of
// the picture on the screen) and a picture of the whole shown size.
int worst_shown_difference(tk::Interp& tk, const GenericPlotWindow& v, const tk::Image& want) {
    const GenericPlotWindow::Region r = v.photo_region();
    EXPECT_LE(r.x + r.width, want.width);
    EXPECT_LE(r.y + r.height, want.height);
    int worst = 0;
    for (int y = r.y; y < r.y + r.height; y += 3)
        for (int x = r.x; x < r.x + r.width; x += 89) {
            const std::vector<std::string> shown = tk.split_list(tk.call(v.photo_name(), "get", x - r.x, y - r.y));
            auto p = want.pixel(x, y);
            for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(std::stoi(shown.at(c)) - p[c]));
        }
    return worst;
}

TEST_F(ViewerTest, OpensTitledAtZoomTimesTheFullSize) {
    GenericPlotWindow& v = open(0.35);
    EXPECT_EQ(tk_->call("wm", "title", v.toplevel()), "Cluster Counts A: Zoom in, S: Zoom out");
    EXPECT_EQ(window_size(), (Size{630, 525}));
    EXPECT_EQ(photo_size(), on_screen({630, 525}));
    EXPECT_EQ(v.full_width(), 1800);
    EXPECT_EQ(v.full_height(), 1500);
    // The picture fills the window: the label covers it edge to edge (as
    // far as the window is on the screen).
    const Size covered = on_screen({630, 525});
    EXPECT_EQ(tk_->call("winfo", "x", v.image_label()), "0");
    EXPECT_EQ(tk_->call("winfo", "y", v.image_label()), "0");
    EXPECT_EQ(tk_->call("winfo", "width", v.image_label()), std::to_string(covered.width));
    EXPECT_EQ(tk_->call("winfo", "height", v.image_label()), std::to_string(covered.height));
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
        EXPECT_EQ(photo_size(), on_screen(c.size));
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
    ASSERT_EQ(photo_size(), on_screen({540, 450}));
    const tk::Image once = tk::resize(*full_, 540, 450);
    const tk::Image twice = tk::resize(tk::resize(*full_, 630, 525), 540, 450);
    int differ_from_twice = 0;
    const std::string photo = v.photo_name();
    const Size part = on_screen({540, 450});
    for (int y = 3; y < part.height; y += 37)
        for (int x = 5; x < part.width; x += 41) {
            auto p = once.pixel(x, y);
            auto q = twice.pixel(x, y);
            std::string want = std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
            ASSERT_EQ(tk_->call(photo, "get", x, y), want) << "pixel " << x << "," << y;
            differ_from_twice += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    // The pattern is such that a resize of a resize would have shown.
    EXPECT_GT(differ_from_twice, 0);
}

TEST_F(ViewerTest, OpensAFigureWiderThanCairosLimitFromItsFullPixels) {
    // 40,000 pixels wide: kept as PNG data and decoded row by row at each zoom.
    const tk::Image wide = pattern(40000, 60);
    GenericPlotWindow& v = open_file(own_figure(wide), 0.35);
    EXPECT_TRUE(v.holds_packed());
    EXPECT_EQ(v.full_width(), 40000);
    EXPECT_EQ(v.full_height(), 60);
    EXPECT_EQ(photo_size(), on_screen({14000, 21}));
    for (const char* k : {"s", "s"}) press(k);
    ASSERT_EQ(window_size(), (Size{10000, 15}));  // 0.25
    ASSERT_EQ(photo_size(), on_screen({10000, 15}));
    // The shown pixels are the full picture resized once, not the first view resized again.
    EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(wide, 10000, 15)), 2);
    // An ordinary figure is held decoded.
    EXPECT_FALSE(open_file(own_figure(pattern(300, 200)), 0.35).holds_packed());
}

TEST_F(ViewerTest, AFigureLoadedOnAWorkerShowsTheReferenceResize) {
    // As the analysis run opens its viewers: each figure read, decoded and
    // resized off the Tk thread, the windows opened afterwards.
    const tk::Image figures[] = {pattern(40000, 60), pattern(900, 750)};  // packed / held decoded
    for (const tk::Image& full : figures) {
        SCOPED_TRACE(std::to_string(full.width) + " x " + std::to_string(full.height));
        const std::string file = own_figure(full);
        GenericPlotWindow::Loaded loaded;
        std::thread([&] { loaded = GenericPlotWindow::load(file, 0.35); }).join();
        ASSERT_FALSE(loaded.error);
        viewer_ = std::make_unique<GenericPlotWindow>(*tk_, std::move(loaded), "Cluster Counts");
        GenericPlotWindow& v = *viewer_;
        EXPECT_EQ(v.holds_packed(), full.width > GenericPlotWindow::largest_held_side);
        EXPECT_EQ(tk_->call("wm", "title", v.toplevel()), "Cluster Counts A: Zoom in, S: Zoom out");
        const int w = static_cast<int>(0.35 * full.width), h = static_cast<int>(0.35 * full.height);
        ASSERT_EQ(photo_size(), on_screen({w, h}));
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(full, w, h)), 2);
        // Zooming goes on from the full-size picture.
        for (const char* k : {"s", "s", "a"}) press(k);  // 0.3
        const int w3 = static_cast<int>(v.zoom() * full.width), h3 = static_cast<int>(v.zoom() * full.height);
        ASSERT_EQ(photo_size(), on_screen({w3, h3}));
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(full, w3, h3)), 2);
    }
}

TEST_F(ViewerTest, APictureWiderThanTheScreenIsHeldInThePhotoOnlyWhereItIsOnTheScreen) {
    const int screen = std::stoi(tk_->call("winfo", "screenwidth", "."));
    using Region = GenericPlotWindow::Region;
    // Held decoded (its resize packed, the photo filled from that: the
    // reference pixels exactly), and held packed (the part on the screen
    // resized from it: within the packed resize's level or two).
    for (const tk::Image& full : {pattern(9000, 60), pattern(40000, 30)}) {
        SCOPED_TRACE(std::to_string(full.width) + " x " + std::to_string(full.height));
        GenericPlotWindow& v = open_file(own_figure(full), 0.35);
        const int tolerance = v.holds_packed() ? 2 : 0;
        const Size opened{v.shown_width(), v.shown_height()};
        ASSERT_LT(screen, opened.width - 1000);
        EXPECT_EQ(v.photo_region(), (Region{0, 0, screen, opened.height}));
        EXPECT_EQ(photo_size(), (Size{screen, opened.height}));
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(full, opened.width, opened.height)), tolerance);

        // Moved 1000 pixels past the screen's left edge: the photo is filled
        // with the part now on the screen and the label moves over it.
        tk_->call("wm", "geometry", v.toplevel(), "+-1000+0");
        tk_->update();
        EXPECT_EQ(v.photo_region(), (Region{1000, 0, screen, opened.height}));
        EXPECT_EQ(tk_->call("winfo", "x", v.image_label()), "1000");
        EXPECT_EQ(window_size(), opened);
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(full, opened.width, opened.height)), tolerance);

        // A zoom step there: the new size, still only the part on the screen.
        press("a");
        const Size zoomed = window_size();
        EXPECT_GT(zoomed.width, opened.width);
        EXPECT_EQ(v.photo_region(), (Region{1000, 0, screen, zoomed.height}));
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(full, zoomed.width, zoomed.height)), tolerance);

        // Wholly off the screen: a one-pixel photo until it comes back.
        tk_->call("wm", "geometry", v.toplevel(), "+-" + std::to_string(zoomed.width + 10) + "+0");
        tk_->update();
        EXPECT_EQ(photo_size(), (Size{1, 1}));
        tk_->call("wm", "geometry", v.toplevel(), "+0+0");
        tk_->update();
        EXPECT_EQ(v.photo_region(), (Region{0, 0, screen, zoomed.height}));
        EXPECT_LE(worst_shown_difference(*tk_, v, tk::resize(full, zoomed.width, zoomed.height)), tolerance);
    }
}

TEST_F(ViewerTest, KeyPressResetsASizeGivenByDragging) {
    GenericPlotWindow& v = open(0.35);
    tk_->call("wm", "geometry", v.toplevel(), "300x200");
    EXPECT_EQ(window_size(), (Size{300, 200}));
    press("s");
    EXPECT_EQ(window_size(), (Size{540, 450}));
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
        EXPECT_EQ(tk_->call("winfo", "class", top), "Toplevel");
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

}  // namespace
}  // namespace vesiq::ui
