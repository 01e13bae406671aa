// The status line of the windows whose buttons start actions: a failure's
// diagnostic line shown in the danger colour (and still on standard error),
// cleared at the window's next press; the steps of a run as they happen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/diagnostics.hpp"
#include "tk/interp.hpp"
#include "tk/theme.hpp"
#include "ui/status_line.hpp"

namespace vesiq::ui {
namespace {

// One interpreter and one status line for every case: each case starts with
// a press, which is what clears the line.
const std::string ellipsis = "\xE2\x80\xA6";

class StatusLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tk_ = new tk::Interp;
        tk::apply_dark_theme(*tk_);
        tk_->call("ttk::frame", ".f", "-width", 300);
        tk_->call("pack", ".f", "-fill", "x");
        status_ = new StatusLine(*tk_, ".f.status");
        tk_->call("grid", ".f.status", "-sticky", "ew");
        tk_->call("grid", "columnconfigure", ".f", 0, "-weight", 1);
        button_ = tk_->command([] {
            status_->run_action([] {
                if (action_) action_();
            });
        });
    }
    static void TearDownTestSuite() {
        delete status_;
        delete tk_;
    }

    // Presses a button whose command is the action, as a user would.
    std::string press(std::function<void()> action) {
        action_ = std::move(action);
        ::testing::internal::CaptureStderr();
        tk_->call(button_);
        action_ = {};
        return ::testing::internal::GetCapturedStderr();
    }
    std::string style() { return tk_->call(status_->label(), "cget", "-style"); }

    static inline tk::Interp* tk_ = nullptr;
    static inline StatusLine* status_ = nullptr;
    static inline std::string button_;
    static inline std::function<void()> action_;
};

TEST_F(StatusLineTest, AFailureShowsTheSameLineAsStandardErrorInTheDangerColour) {
    // Texts that would do something if they reached Tcl as script.
    const std::string messages[] = {"results folder '/no/such' does not exist", "[exit 3] $env(HOME) {unbalanced",
                                    "two\nlines"};
    for (const std::string& message : messages) {
        SCOPED_TRACE(message);
        const std::string err = press([&] { throw std::runtime_error(message); });
        const std::string line = base::diagnostic_line(base::Severity::error, message);
        EXPECT_EQ(err, line + "\n");
        EXPECT_EQ(status_->text(), line);
        // Shown whole, or its head cut at a character with "…" after it.
        const std::string shown = tk_->call("set", tk_->call(status_->label(), "cget", "-textvariable"));
        EXPECT_TRUE(shown == line || (shown.ends_with(ellipsis) &&
                                      line.starts_with(shown.substr(0, shown.size() - ellipsis.size()))))
            << shown;
        EXPECT_TRUE(status_->shows_problem());
        EXPECT_EQ(style(), tk::danger_label);
    }
}

TEST_F(StatusLineTest, TheNextPressClearsTheLine) {
    press([] { throw std::runtime_error("first"); });
    ASSERT_TRUE(status_->shows_problem());
    std::string during;
    const std::string err = press([&] { during = status_->text(); });
    EXPECT_EQ(during, "");  // cleared as the press starts
    EXPECT_EQ(err, "");
    EXPECT_EQ(status_->text(), "");
    EXPECT_FALSE(status_->shows_problem());
    EXPECT_NE(style(), tk::danger_label);
}

TEST_F(StatusLineTest, StepsAreShownWhileTheActionRunsAndGoneAfterASuccess) {
    std::vector<std::string> seen;
    std::vector<bool> bar;
    press([&] {
        status_->show_step("Loading");
        seen.push_back(status_->text());
        status_->show_progress(0.5);
        bar.push_back(tk_->call("winfo", "ismapped", status_->bar()) == "1");
        seen.push_back(tk_->call("set", tk_->call(status_->bar(), "cget", "-variable")));
        status_->show_step("Drawing");
        seen.push_back(status_->text());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "50", "Drawing"}));
    // Painted while the action still held the event loop.
    EXPECT_EQ(bar, std::vector<bool>{true});
    EXPECT_EQ(status_->text(), "");
    EXPECT_FALSE(status_->shows_progress());
    EXPECT_EQ(tk_->call("winfo", "ismapped", status_->bar()), "0");
}

TEST_F(StatusLineTest, AFailureAfterStepsReplacesThemAndHidesTheBar) {
    press([&] {
        status_->show_step("Drawing");
        status_->show_progress(0.25);
        throw std::runtime_error("clusterCount: cannot write");
    });
    EXPECT_EQ(status_->text(), base::diagnostic_line(base::Severity::error, "clusterCount: cannot write"));
    EXPECT_FALSE(status_->shows_progress());
}

TEST_F(StatusLineTest, AWarningOfASuccessfulActionStaysAfterLaterSteps) {
    const std::string err = press([] {
        status_->show_step("Loading");
        base::warn("column 'Skew' holds inf");
        status_->show_step("Drawing");
    });
    const std::string line = base::diagnostic_line(base::Severity::warning, "column 'Skew' holds inf");
    EXPECT_EQ(err, line + "\n");
    EXPECT_EQ(status_->text(), line);
    EXPECT_TRUE(status_->shows_problem());
}

TEST_F(StatusLineTest, ALongLineIsCutToOneLineInsteadOfWideningTheWindow) {
    tk_->call("wm", "geometry", ".", "300x100");
    tk_->update();
    const std::string width_before = tk_->call("winfo", "reqwidth", ".");
    const int line_height = std::stoi(tk_->call("font", "metrics", "TkDefaultFont", "-linespace"));
    const int width = std::stoi(tk_->call("winfo", "width", status_->label()));
    struct Case {
        std::string value;
    };
    // Plain words, one 10,000-character value, and characters of several
    // bytes (CJK, emoji) that must be cut whole.
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    std::string cjk;
    for (int i = 0; i < 200; ++i) cjk += "\u4e2d\u6587\U0001F600";
    const Case cases[] = {{words}, {"value '" + std::string(10000, '9') + "' is too large"}, {cjk}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 20));
        press([&] { throw std::runtime_error(c.value); });
        tk_->update();
        const std::string line = base::diagnostic_line(base::Severity::error, c.value);
        EXPECT_EQ(status_->text(), line);  // the whole line is kept
        const std::string shown = status_->shown_text();
        ASSERT_TRUE(shown.ends_with(ellipsis));
        const std::string head = shown.substr(0, shown.size() - ellipsis.size());
        EXPECT_TRUE(line.starts_with(head));
        EXPECT_GT(head.size(), 0u);
        // Cut between characters: the head is valid UTF-8 to its end.
        const auto last = static_cast<unsigned char>(line[head.size()]);
        EXPECT_NE(last & 0xC0, 0x80) << "cut inside a character";
        EXPECT_LE(std::stoi(tk_->call("font", "measure", "TkDefaultFont", shown)), width);
        EXPECT_EQ(tk_->call("winfo", "reqwidth", "."), width_before);
        EXPECT_LT(std::stoi(tk_->call("winfo", "reqheight", status_->label())), 2 * line_height);
    }
    // A short line is shown as it is.
    press([] { throw std::runtime_error("short"); });
    EXPECT_EQ(status_->shown_text(), base::diagnostic_line(base::Severity::error, "short"));
}

}  // namespace
}  // namespace vesiq::ui
