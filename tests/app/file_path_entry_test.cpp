// The start window under a real Tk (run under Xvfb): its rows and texts,
// defaults, the example table, Browse, Go, Cancel, and hostile text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/file_path_entry.hpp"
#include "app/logo.hpp"
#include "tk/theme.hpp"

namespace vesiq::app {
namespace {

namespace fs = std::filesystem;
using W = FilePathEntry;

// Each test gets a fresh per-process temporary working directory, its own Tk interpreter and a
// newly built window whose Go handler appends every StartInputs it gets to received_, so tests can
// check what the window hands on.
class StartWindow : public ::testing::Test {
protected:
    // The full-size logo is decoded once for all tests.
    static void SetUpTestSuite() { logo_ = new tk::Image(decode_logo()); }
    // Runs once after the suite's last test and frees the shared logo; setting the pointer back to
    // null leaves no dangling address in the static.
    static void TearDownTestSuite() {
        delete logo_;
        logo_ = nullptr;
    }

    // The working directory is switched before build(), because the path field starts at the
    // current directory (the Defaults test compares against it) and the hostile-text test looks
    // for a stray file there.
    void SetUp() override {
        old_dir_ = fs::current_path();
        // The process id in the folder name keeps test processes that run at once out of each
        // other's directories.
        dir_ = fs::temp_directory_path() / ("vesiq_start_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
        tk_ = std::make_unique<tk::Interp>();
        tk::apply_dark_theme(*tk_);
        build();
    }

    // The window goes before the interpreter it was built on, and the old working directory is
    // restored before the temporary one is removed, so the process is never left inside a deleted
    // folder.
    void TearDown() override {
        window_.reset();
        tk_.reset();
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
    }

    // Widget paths such as W::go_button are fixed names, so the old window is destroyed before the
    // new one creates widgets under the same paths; tests call this again after changing
    // interpreter settings.
    void build() {
        window_.reset();
        window_ = std::make_unique<FilePathEntry>(*tk_, *logo_);
        window_->set_go_handler([this](const StartInputs& in) { received_.push_back(in); });
    }

    std::string call_text(const char* widget, const char* option) { return tk_->call(widget, "cget", option); }
    int root_x(const std::string& w) { return std::stoi(tk_->call("winfo", "rootx", w)); }
    int root_y(const std::string& w) { return std::stoi(tk_->call("winfo", "rooty", w)); }
    int width(const std::string& w) { return std::stoi(tk_->call("winfo", "width", w)); }
    // grid info returns a flat option/value list; pairs are scanned and the value after a matching
    // option is returned, or "?" when it is absent, so a missing option shows up as a mismatch.
    // The i + 1 bound keeps an odd trailing element from being read past the end.
    std::string grid_option(const char* w, const char* option) {
        std::vector<std::string> info = tk_->split_list(tk_->call("grid", "info", w));
        for (std::size_t i = 0; i + 1 < info.size(); i += 2)
            if (info[i] == option) return info[i + 1];
        return "?";
    }
    // Types text into an entry widget as a user would.
    void type(const char* entry, const std::string& text) {
        // Deleting from 0 to end first makes the entry hold exactly text, not text in front of the
        // default path.
        tk_->call(entry, "delete", 0, "end");
        tk_->call(entry, "insert", 0, text);
    }

    // Shared by every test in the suite; created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static tk::Image* logo_;
    fs::path old_dir_, dir_;
    // Declared before window_, so member destruction order would also drop the window before the
    // interpreter.
    std::unique_ptr<tk::Interp> tk_;
    std::unique_ptr<FilePathEntry> window_;
    std::vector<StartInputs> received_;
};

tk::Image* StartWindow::logo_ = nullptr;

TEST_F(StartWindow, TitleTextsAndWidths) {
    EXPECT_EQ(tk_->call("wm", "title", "."), "Choose File Path:");
    struct Row {
        const char* widget;
        const char* text;
        const char* width;  // in characters; "" where the layout decides
    };
    const Row rows[] = {
        {W::source_group, "Enter path to results file:", ""},
        {W::path_label, "Path", "8"},
        {W::browse_button, "Browse", "8"},
        {W::channels_heading, "Enter channel names: ", "60"},
        {W::channel_labels[0], "Channel 0:", "15"},
        {W::channel_labels[1], "Channel 1:", "15"},
        {W::channel_labels[2], "Channel 2:", "15"},
        {W::examples_heading, "Example Channels for Korvex Assays: ", "60"},
        {W::color_mode_label, "Choose color mode: ", ""},
        {W::svg_box, "Save .SVGs as well as .PNGs", ""},
        {W::notice_label, "For research use only", "60"},
        {W::cancel_button, "Cancel", "6"},
        {W::go_button, "Go", "6"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(call_text(row.widget, "-text"), row.text) << row.widget;
        // An empty width string marks rows whose width the layout sets, so only non-empty widths
        // are compared.
        if (*row.width) {
            EXPECT_EQ(call_text(row.widget, "-width"), row.width) << row.widget;
        }
    }
    EXPECT_EQ(call_text(W::go_button, "-style"), tk::success_button);
    EXPECT_EQ(call_text(W::cancel_button, "-style"), tk::danger_button);
}

TEST_F(StartWindow, RowsAreStackedWithTheirSpacing) {
    // Tk computes geometry when pending idle work runs; positions read before update would not
    // reflect the grid.
    tk_->update();
    // Top to bottom, in this order.
    const std::vector<std::string> order = {
        W::source_group,    W::channels_heading, W::channel_entries[0], W::channel_entries[1],
        W::channel_entries[2], W::examples_heading, W::examples_table,   W::color_mode_box,
        W::svg_box,         W::logo_label,       W::notice_label,       W::go_button,
    };
    // Only neighbours are compared: each widget must start strictly lower than the one before it.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(root_y(order[i - 1]), root_y(order[i])) << order[i - 1] << " above " << order[i];

    // Values as grid reports them: one number pads equally above and below, while "15 10" means 15
    // pixels above and 10 below.
    const std::vector<std::pair<const char*, const char*>> pady = {
        {W::channels_heading, "10"},  {W::channel_entries[0], "5"}, {W::channel_labels[2], "5"},
        {W::examples_heading, "10"},  {W::examples_table, "10"},    {W::logo_label, "5"},
        {W::notice_label, "10"},      {".content.buttons", "15 10"},
    };
    for (const auto& [widget, value] : pady) EXPECT_EQ(grid_option(widget, "-pady"), value) << widget;
    EXPECT_EQ(call_text(W::content, "-padding"), "15");
    EXPECT_EQ(call_text(W::source_group, "-padding"), "15");

    // The fields line up in one column; the labels in another.
    for (const char* entry : W::channel_entries) EXPECT_EQ(root_x(entry), root_x(W::color_mode_box));
    for (const char* label : W::channel_labels) EXPECT_EQ(root_x(label), root_x(W::channels_heading));

    // Cancel sits left of Go, and Go ends at the content's right margin.
    EXPECT_LT(root_x(W::cancel_button) + width(W::cancel_button), root_x(W::go_button));
    // Go's right edge sits 15 pixels inside the content's right edge, the same as the content's
    // padding of 15.
    EXPECT_EQ(root_x(W::go_button) + width(W::go_button), root_x(W::content) + width(W::content) - 15);

    // The logo is centred.
    int logo_centre = root_x(W::logo_label) + width(W::logo_label) / 2;
    int content_centre = root_x(W::content) + width(W::content) / 2;
    // A tolerance of one pixel covers the integer halving of odd widths.
    EXPECT_NEAR(logo_centre, content_centre, 1);
}

TEST_F(StartWindow, FieldsStretchWithTheWindowButTheTableDoesNot) {
    tk_->update();
    // Widths are read at the natural size; after the window grows to 1500x950 the entries must
    // widen by more than 300 pixels while the table keeps its width.
    int path = width(W::path_entry), channel = width(W::channel_entries[0]), table = width(W::examples_table);
    tk_->call("wm", "geometry", ".", "1500x950");
    tk_->update();
    EXPECT_GT(width(W::path_entry), path + 300);
    EXPECT_GT(width(W::channel_entries[0]), channel + 300);
    EXPECT_EQ(width(W::examples_table), table);
    // The content keeps its 15-pixel margin inside the window.
    EXPECT_EQ(root_x(W::source_group) - root_x("."), 15);
    EXPECT_EQ(root_y(W::source_group) - root_y("."), 15);
    // The source group's right edge lies 15 pixels inside the 1500-pixel window, matching the left
    // and top margins.
    EXPECT_EQ(root_x(W::source_group) + width(W::source_group), root_x(".") + 1500 - 15);
}

TEST_F(StartWindow, ExampleTableShowsSixRowsUnderFixedHeadings) {
    const char* t = W::examples_table;
    // "headings" hides the tree column, so only the four data columns appear.
    EXPECT_EQ(call_text(t, "-show"), "headings");
    std::vector<std::string> columns = tk_->split_list(call_text(t, "-columns"));
    ASSERT_EQ(columns.size(), 4u);
    // Column widths are given for 96 dpi and multiplied by this factor; half a pixel allows for
    // rounding. At a factor of 1.5 the 400-pixel Assay column becomes 600.
    const double scale = tk_->scale_to_96dpi();
    const char* headings[] = {"Assay", "Channel 0", "Channel 1", "Channel 2"};
    const char* anchors[] = {"w", "e", "e", "e"};
    const int widths[] = {400, 150, 150, 150};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(headings[i]);
        EXPECT_EQ(tk_->call(t, "heading", columns[i], "-text"), headings[i]);
        EXPECT_EQ(tk_->call(t, "column", columns[i], "-anchor"), anchors[i]);
        // With stretch off, columns keep their widths when the table is resized, which the
        // stretching test relies on.
        EXPECT_EQ(tk_->call(t, "column", columns[i], "-stretch"), "0");
        EXPECT_NEAR(std::stoi(tk_->call(t, "column", columns[i], "-width")), widths[i] * scale, 0.5);
    }

    const std::vector<std::vector<std::string>> expected = {
        {"Tetraspanin Profiling, Halden", "CD81", "CD63", "CD9"},
        {"Tetraspanin Profiling, Brisa", "CD63", "CD81", "CD9"},
        {"Pan-EV + Tetraspanin Trio, Halden", "", "TetTrio", "Pan-EV"},
        {"Pan-EV + Tetraspanin Trio, Brisa", "TetTrio", "", "Pan-EV"},
        {"Pan-EV + Tetraspanin Trio + Custom, Halden", "Custom", "TetTrio", "Pan-EV"},
        {"Pan-EV + Tetraspanin Trio + Custom, Brisa", "TetTrio", "Custom", "Pan-EV"},
    };
    // Children of the root item "" are the top-level rows in display order.
    std::vector<std::string> items = tk_->split_list(tk_->call(t, "children", ""));
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t r = 0; r < items.size(); ++r)
        EXPECT_EQ(tk_->split_list(tk_->call(t, "item", items[r], "-values")), expected[r]) << "row " << r;

    // Selecting a row changes nothing.
    tk_->call(t, "selection", "set", items[0]);
    EXPECT_TRUE(received_.empty());
}

TEST_F(StartWindow, ExampleColumnsScaleWithTheDisplayResolution) {
    // tk scaling counts pixels per point, so 2.0 times 72 points per inch is 144 dpi. The window
    // is rebuilt so its columns are sized under the new scaling: 400 times 1.5 is 600 and 150
    // times 1.5 is 225, with room for rounding.
    tk_->call("tk", "scaling", 2.0);  // 144 dpi, 1.5 times the reference
    build();
    std::vector<std::string> columns = tk_->split_list(call_text(W::examples_table, "-columns"));
    EXPECT_NEAR(std::stoi(tk_->call(W::examples_table, "column", columns[0], "-width")), 600, 3);
    EXPECT_NEAR(std::stoi(tk_->call(W::examples_table, "column", columns[1], "-width")), 225, 2);
}

TEST_F(StartWindow, Defaults) {
    // The accessor and the entry widget agree, and both start at the directory SetUp switched to,
    // in generic form with forward slashes.
    EXPECT_EQ(window_->path_field().get(), fs::current_path().generic_string());
    EXPECT_EQ(tk_->call(W::path_entry, "get"), fs::current_path().generic_string());
    for (const char* entry : W::channel_entries) EXPECT_EQ(tk_->call(entry, "get"), "");
    EXPECT_EQ(tk_->split_list(call_text(W::color_mode_box, "-values")), (std::vector<std::string>{"Black", "White"}));
    EXPECT_EQ(tk_->call(W::color_mode_box, "get"), "Black");
    EXPECT_EQ(tk_->call(W::color_mode_box, "instate", "readonly"), "1");  // one of the two listed
    EXPECT_EQ(tk_->call(W::svg_box, "instate", "selected"), "0");
    // focus -lastfor names the widget that gets focus when the toplevel does.
    tk_->update();  // Tk hands the focus over once the window is mapped
    EXPECT_EQ(tk_->call("focus", "-lastfor", "."), W::go_button);

    // Pressing Go with nothing edited hands on the defaults: the working directory, three empty
    // channels, Black and no SVG.
    tk_->call(W::go_button, "invoke");
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].folder, fs::current_path().generic_string());
    EXPECT_EQ(received_[0].channels, (std::array<std::string, 3>{"", "", ""}));
    EXPECT_EQ(received_[0].color_mode, "Black");
    EXPECT_FALSE(received_[0].svg);
}

TEST_F(StartWindow, LogoIsShownAt127Pixels) {
    EXPECT_EQ(window_->logo().width(), 127);
    EXPECT_EQ(window_->logo().height(), 127);
    std::string image = call_text(W::logo_label, "-image");
    EXPECT_EQ(image, window_->logo().name());
    EXPECT_EQ(tk_->call("image", "width", image), "127");
    EXPECT_EQ(tk_->call("image", "height", image), "127");
}

TEST_F(StartWindow, GoHandsOnWhatTheFieldsHoldEachTime) {
    // Two presses with edits between them: the second must show the new channel and mode yet keep
    // CD81 and CD9, so the fields are read at each press.
    type(W::path_entry, "/data/run 1");
    type(W::channel_entries[0], "CD81");
    type(W::channel_entries[2], "CD9");
    // The combobox's set command bypasses the readonly state, so an unlisted lower-case value
    // reaches the handler as it is.
    tk_->call(W::color_mode_box, "set", "black");  // typed, not chosen: passed on as it is
    tk_->call(W::svg_box, "invoke");
    tk_->call(W::go_button, "invoke");
    type(W::channel_entries[1], "CD63");
    // Index 1 selects the second listed value, White.
    tk_->call(W::color_mode_box, "current", 1);
    tk_->call(W::go_button, "invoke");

    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[0].folder, "/data/run 1");
    EXPECT_EQ(received_[0].channels, (std::array<std::string, 3>{"CD81", "", "CD9"}));
    EXPECT_EQ(received_[0].color_mode, "black");
    EXPECT_TRUE(received_[0].svg);
    EXPECT_EQ(received_[1].channels, (std::array<std::string, 3>{"CD81", "CD63", "CD9"}));
    EXPECT_EQ(received_[1].color_mode, "White");
    // The window stays as it was.
    EXPECT_EQ(tk_->call("winfo", "exists", W::go_button), "1");
}

TEST_F(StartWindow, BrowseReplacesThePathOnlyWhenAFolderIsChosen) {
    std::vector<std::string> titles;
    std::string answer;
    // The chooser gets the dialog title and a start folder and returns the chosen folder; an empty
    // answer stands for the user cancelling.
    window_->set_folder_chooser([&](std::string_view title, std::string_view) {
        titles.emplace_back(title);
        return answer;
    });
    const std::string before = window_->path_field().get();
    answer = "";  // the user cancelled
    tk_->call(W::browse_button, "invoke");
    EXPECT_EQ(window_->path_field().get(), before);

    answer = "/data/chosen folder";
    tk_->call(W::browse_button, "invoke");
    EXPECT_EQ(tk_->call(W::path_entry, "get"), "/data/chosen folder");
    EXPECT_EQ(titles, (std::vector<std::string>{"Browse Directory", "Browse Directory"}));
}

TEST_F(StartWindow, TheToolkitsFolderChooserIsTitledAndItsCancelKeepsThePath) {
    const std::string before = window_->path_field().get();
    std::string title;
    int tries = 0;
    // Runs inside the chooser's own event loop: looks for the dialog, notes
    // its title and presses its Cancel.
    tk_->command("::close_chooser", [&] {
        // The directory dialog is a child of "." with class TkChooseDir; its Cancel button is
        // reached by its internal widget path.
        for (const std::string& w : tk_->split_list(tk_->call("winfo", "children", "."))) {
            if (tk_->call("winfo", "class", w) == "TkChooseDir") {
                title = tk_->call("wm", "title", w);
                tk_->call(w + ".contents.f2.cancel", "invoke");
                return;
            }
        }
        // Polls every 50 ms up to 100 times, about five seconds, then empties the dialog's result
        // variable so the blocked invoke returns instead of hanging the test.
        if (++tries < 100)
            tk_->call("after", 50, "::close_chooser");
        else
            tk_->call("set", "::tk::Priv(selectFilePath)", "");  // give up without hanging
    });
    // Scheduled before Browse is pressed, because invoke blocks inside the dialog's own event
    // loop, where only timers queued earlier can run.
    tk_->call("after", 50, "::close_chooser");
    tk_->call(W::browse_button, "invoke");
    EXPECT_EQ(title, "Browse Directory");
    EXPECT_EQ(window_->path_field().get(), before);
}

TEST_F(StartWindow, CancelEndsTheEventLoopWithOtherWindowsOpen) {
    // A second toplevel stays open, so Cancel itself must end run() rather than the last window
    // closing.
    tk_->call("toplevel", ".other");
    tk_->command("::watchdog", [&] {
        tk_->call("set", "::timed_out", 1);
        tk_->quit();
    });
    // After five seconds the watchdog marks ::timed_out and quits, so a failing Cancel cannot hang
    // the test; the check passes only if the variable was never set.
    tk_->call("after", 5000, "::watchdog");
    tk_->call("after", 20, W::cancel_button, "invoke");
    tk_->run();
    EXPECT_EQ(tk_->call("info", "exists", "::timed_out"), "0");
}

TEST_F(StartWindow, ClosingTheMainWindowEndsTheEventLoop) {
    // wm protocol returns the script bound to the close request; running it 20 ms into the loop
    // acts as the user closing the window.
    std::string close = tk_->call("wm", "protocol", ".", "WM_DELETE_WINDOW");
    ASSERT_FALSE(close.empty());
    tk_->command("::watchdog", [&] {
        tk_->call("set", "::timed_out", 1);
        tk_->quit();
    });
    tk_->call("after", 5000, "::watchdog");
    tk_->call("after", 20, close);
    tk_->run();
    EXPECT_EQ(tk_->call("info", "exists", "::timed_out"), "0");
}

// Tcl-looking text (command substitution, a variable reference, unbalanced braces, quotes),
// backslashes, newlines, non-ASCII and a 10000-character string must pass through every field
// literally; if any were evaluated, the touch commands would create a file in dir_, which the last
// checks look for.
TEST_F(StartWindow, HostileTextInEveryFieldIsKeptAsData) {
    const std::vector<std::string> texts = {
        "[exec touch pwned]",
        "$env(HOME)",
        "{", "}", "{a} {b",
        "C:\\data\\run\\",
        "first line\nsecond line",
        "\"; exec touch pwned; \"",
        "Größe µm 中文 😀",
        std::string(10000, 'z'),
    };
    std::string chosen;
    window_->set_folder_chooser([&](std::string_view, std::string_view) { return chosen; });
    for (const std::string& text : texts) {
        // Only the first 30 characters are traced, so the long string does not flood failure
        // messages.
        SCOPED_TRACE(text.substr(0, 30));
        received_.clear();
        type(W::path_entry, text);
        for (const char* entry : W::channel_entries) type(entry, text);
        tk_->call(W::color_mode_box, "set", text);
        tk_->call(W::go_button, "invoke");
        ASSERT_EQ(received_.size(), 1u);
        EXPECT_EQ(received_[0].folder, text);
        EXPECT_EQ(received_[0].channels, (std::array<std::string, 3>{text, text, text}));
        EXPECT_EQ(received_[0].color_mode, text);
        EXPECT_EQ(tk_->call(W::path_entry, "get"), text);

        // Browse with a chooser returning the text plus "/sub" checks that a chosen folder is
        // stored literally too.
        chosen = text + "/sub";
        tk_->call(W::browse_button, "invoke");
        EXPECT_EQ(window_->path_field().get(), text + "/sub");
        // Pending events are processed each round, so any deferred evaluation would already have
        // run before the file check.
        tk_->update();
    }
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_EQ(tk_->call("winfo", "exists", W::go_button), "1");
}

}  // namespace
}  // namespace vesiq::app

namespace vesiq::app {
namespace {

// Browse starts where the typed path is: the folder itself, else the
// nearest folder above it; names with emoji and CJK included.
TEST_F(StartWindow, BrowseStartsAtTheTypedPath) {
    // The folder name holds non-ASCII bytes and the process id; only run1 exists inside it, so
    // deeper typed paths name missing folders.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("vesiq browse \xF0\x9F\x98\x80 \xE4\xB8\xAD " + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "run1");
    std::string started_at;
    window_->set_folder_chooser([&](std::string_view, std::string_view initial) {
        started_at = initial;
        return std::string();
    });
    struct Case {
        std::string typed, start;
    };
    // An existing folder starts at itself, a path whose last two parts are missing starts at run1,
    // and an empty path gives an empty start.
    const Case cases[] = {
        {(base / "run1").string(), (base / "run1").string()},
        {(base / "run1" / "not yet" / "deeper").string(), (base / "run1").string()},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window_->path_field().set(c.typed);
        tk_->call(W::browse_button, "invoke");
        EXPECT_EQ(started_at, c.start);
        // The chooser returns an empty string, which counts as cancelling, so the typed path stays
        // even when it names no folder.
        EXPECT_EQ(window_->path_field().get(), c.typed);  // cancelled: kept
    }
    // base lies outside dir_, so TearDown would not remove it.
    std::filesystem::remove_all(base);
}

// The colour mode takes only its listed values; Enter presses Go, and the
// main window has the program's class.
TEST_F(StartWindow, ColourModeIsReadOnlyAndEnterPressesGo) {
    // The window is mapped first, so forced focus and generated key events reach the widgets.
    tk_->update();
    EXPECT_EQ(tk_->call("winfo", "class", "."), "Vesiq");
    EXPECT_EQ(tk_->call(W::color_mode_box, "instate", "readonly"), "1");
    const std::string before = tk_->call(W::color_mode_box, "get");
    tk_->call("focus", "-force", W::color_mode_box);
    // Letter key presses go to the focused readonly combobox; its value must not change.
    for (const char* k : {"P", "u", "r", "p", "l", "e"})
        tk_->call("event", "generate", W::color_mode_box, "<KeyPress>", "-keysym", k);
    tk_->update();
    EXPECT_EQ(tk_->call(W::color_mode_box, "get"), before);
    received_.clear();
    tk_->call("focus", "-force", W::path_entry);
    tk_->update();
    // Return generated on the path entry, not on Go, must press Go once; received_ was cleared so
    // earlier presses do not count.
    tk_->call("event", "generate", W::path_entry, "<Return>");
    tk_->update();
    EXPECT_EQ(received_.size(), 1u);
}

}  // namespace
}  // namespace vesiq::app
