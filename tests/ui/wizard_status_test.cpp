// The status lines as a user meets them, under a real Tk: a wrong or empty
// folder, a run failing at a figure, a refused resolution, a bad order number
// and a failing plot each show their line in the window whose button was
// pressed, and leave every window usable; a large run shows its steps.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/run_fixture.hpp"
#include "app/wizard.hpp"
#include "data/temp_folder.hpp"
#include "figures/figure_size.hpp"
#include "tk/theme.hpp"
#include "ui/scatter_window.hpp"

namespace vesiq::ui {
namespace {

using namespace analysis::testing;

// One interpreter, start window and wizard for the whole suite: each case
// presses the start window's Go afresh, as a user running through several
// folders would.
class WizardStatusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tk_ = new tk::Interp;
        tk::apply_dark_theme(*tk_);
        start_ = new app::FilePathEntry(*tk_, tk::Image{60, 60, std::vector<std::uint8_t>(60 * 60 * 4, 90)});
        wizard_ = new app::Wizard(*tk_, *start_);
    }
    static void TearDownTestSuite() {
        delete wizard_;
        delete start_;
        delete tk_;
    }
    void SetUp() override {
        start_->channel_field(0).set("CD81");
        start_->channel_field(1).set("CD63");
        start_->channel_field(2).set("");
    }

    struct Output {
        std::string out, err;
    };
    Output press(const std::string& button) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        tk_->call(button, "invoke");
        Output o;
        o.out = ::testing::internal::GetCapturedStdout();
        o.err = ::testing::internal::GetCapturedStderr();
        return o;
    }
    // Starts the wizard on `folder`; the new Experiment Details window, or
    // nullptr when none opened.
    SampleNameWindow* open_details(const fs::path& folder, Output* output = nullptr) {
        SampleNameWindow* before = wizard_->newest();
        start_->path_field().set(folder.string());
        Output o = press(app::FilePathEntry::go_button);
        if (output) *output = o;
        SampleNameWindow* now = wizard_->newest();
        return now == before ? nullptr : now;
    }

    // Every toplevel of the program takes input again.
    void expect_all_usable() {
        std::vector<std::string> tops = {"."};
        for (const std::string& w : tk_->split_list(tk_->call("winfo", "children", ".")))
            if (tk_->call("winfo", "toplevel", w) == w) tops.push_back(w);
        for (const std::string& w : tops) EXPECT_EQ(tk_->call("tk", "busy", "status", w), "0") << w;
        EXPECT_EQ(tk_->call(app::FilePathEntry::go_button, "instate", "disabled"), "0");
    }

    // The failure's line: the last standard-error line, shown in the danger colour.
    static void expect_shown(const StatusLine& status, const std::string& err, const std::string& part) {
        ASSERT_FALSE(err.empty());
        const std::string last = err.substr(err.rfind('\n', err.size() - 2) == std::string::npos
                                                ? 0
                                                : err.rfind('\n', err.size() - 2) + 1);
        EXPECT_EQ(status.text() + "\n", last);
        EXPECT_TRUE(status.text().starts_with("vesiq: ")) << status.text();
        EXPECT_NE(status.text().find(part), std::string::npos) << status.text();
        EXPECT_TRUE(status.shows_problem());
    }

    vesiq::testing::TempFolder folder_;
    static inline tk::Interp* tk_ = nullptr;
    static inline app::FilePathEntry* start_ = nullptr;
    static inline app::Wizard* wizard_ = nullptr;
};

TEST_F(WizardStatusTest, AMissingOrEmptyFolderIsToldInTheStartWindow) {
    fs::create_directory(folder_.path() / "empty");
    const struct {
        fs::path folder;
        std::string part;
    } cases[] = {{folder_.path() / "no such folder", "no such folder"}, {folder_.path() / "empty", "empty"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        Output o;
        EXPECT_EQ(open_details(c.folder, &o), nullptr);
        expect_shown(start_->status(), o.err, c.part);
        expect_all_usable();
    }
    // The next Go on a good folder clears the line and opens the window.
    copy_fixture("three_lanes", folder_.path() / "good");
    SampleNameWindow* details = open_details(folder_.path() / "good");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(start_->status().text(), "");
    EXPECT_FALSE(start_->status().shows_problem());
    EXPECT_EQ(details->status().text(), "");
}

TEST_F(WizardStatusTest, ARunFailingAtAFigureIsToldInTheWindowThatStartedIt) {
    const fs::path dir = folder_.path() / "run";
    copy_fixture("three_lanes", dir);
    SampleNameWindow* details = open_details(dir);
    ASSERT_NE(details, nullptr);
    details->choose_order_field().set_bool(false);
    details->resolution_field().set("50");
    // A folder where the biotype figure's file should go: that step fails.
    fs::create_directory(dir / "Biotype Distribution by Sample.png");
    Output o = press(details->go_button());
    expect_shown(details->status(), o.err, "stackedHists");
    EXPECT_EQ(start_->status().text(), "");
    EXPECT_FALSE(details->status().shows_progress());
    expect_all_usable();

    // Mended, the same window's Go runs through and clears its line.
    fs::remove(dir / "Biotype Distribution by Sample.png");
    o = press(details->go_button());
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(details->status().text(), "");
    EXPECT_EQ(workbooks_in(dir).size(), 1u);
    expect_all_usable();

    // The scatter window the run opened: a Plot with a bad entry is told there.
    ASSERT_FALSE(wizard_->runs().plot_windows().scatter_windows().empty());
    ScatterWindow& scatter = *wizard_->runs().plot_windows().scatter_windows().back();
    scatter.limit_field(0).set("zero");
    o = press(scatter.form().plot_button());
    expect_shown(scatter.form().status(), o.err, "\"X Axis Min\" needs a number, not 'zero'");
    EXPECT_EQ(details->status().text(), "");
    expect_all_usable();
}

TEST_F(WizardStatusTest, ARefusedResolutionAndABadOrderNumberAreToldWhereTheyWereTyped) {
    const fs::path dir = folder_.path() / "run";
    copy_fixture("three_lanes", dir);
    SampleNameWindow* details = open_details(dir);
    ASSERT_NE(details, nullptr);

    // Beyond what any figure can hold, as the headless command's --dpi refuses it.
    const std::string too_high = std::to_string(figures::max_standard_dpi() + 1);
    for (const std::string& dpi : {too_high, std::string("0"), std::string("99999999999")}) {
        SCOPED_TRACE(dpi);
        details->resolution_field().set(dpi);
        Output o = press(details->go_button());
        expect_shown(details->status(), o.err, "\"Resolution (DPI)\" needs a whole number from 1 to " +
                                                   std::to_string(figures::max_standard_dpi()));
        EXPECT_EQ(wizard_->newest_order(), nullptr);
    }
    // The highest allowed resolution opens the Sample Order window.
    details->resolution_field().set(std::to_string(figures::max_standard_dpi()));
    press(details->go_button());
    ASSERT_NE(wizard_->newest_order(), nullptr);
    EXPECT_EQ(details->status().text(), "");

    SampleOrderWindow& order = *wizard_->newest_order();
    order.order_field(0).set("first");
    Output o = press(order.go_button());
    expect_shown(order.status(), o.err, "first");
    EXPECT_EQ(details->status().text(), "");
    expect_all_usable();
}

#ifdef VESIQ_MAKE_RESULTS
TEST_F(WizardStatusTest, ALargeRunShowsItsStepsAsItGoes) {
    // 200,000 clusters in four files, eight lanes of ten fields of view.
    const fs::path dir = folder_.path() / "large";
    const std::string command = std::string("'") + VESIQ_MAKE_RESULTS + "' '" + dir.string() + "' 200000 4 8 10 7";
    ASSERT_EQ(std::system(command.c_str()), 0);

    start_->channel_field(2).set("CD9");
    SampleNameWindow* details = open_details(dir);
    ASSERT_NE(details, nullptr);
    details->choose_order_field().set_bool(false);
    details->show_graphs_field().set_bool(false);
    details->resolution_field().set("40");

    struct Seen {
        analysis::RunStep step;
        std::string text;
        bool bar;
        double elapsed;
    };
    std::vector<Seen> seen;
    // From the first step on: the run's own clock started a little earlier.
    std::chrono::steady_clock::time_point began;
    wizard_->runs().set_step_observer([&](analysis::RunStep step, bool done) {
        if (done) return;
        if (seen.empty()) began = std::chrono::steady_clock::now();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
        // What the window shows now, as painted: the label's own variable.
        const std::string shown = tk_->call("set", tk_->call(details->status().label(), "cget", "-textvariable"));
        seen.push_back({step, shown, details->status().shows_progress(), elapsed.count()});
    });
    Output o = press(details->go_button());
    wizard_->runs().set_step_observer({});
    // Warnings only (a figure may say that not every point could be placed).
    std::string last_warning;
    for (std::size_t at = 0, end; at < o.err.size(); at = end + 1) {
        end = o.err.find('\n', at);
        if (end == std::string::npos) end = o.err.size();
        const std::string line = o.err.substr(at, end - at);
        EXPECT_TRUE(line.starts_with("vesiq: warning: ")) << line;
        last_warning = line;
    }

    ASSERT_EQ(seen.size(), 9u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(std::string(analysis::step_name(seen[i].step)));
        EXPECT_EQ(seen[i].text, std::string(analysis::step_text(seen[i].step)) + " (step " + std::to_string(i + 1) +
                                    " of 10)");
        if (i > 0) {
            EXPECT_NE(seen[i].text, seen[i - 1].text);
        }
        // Past the bar's delay (measured from the first step) the bar is up.
        const double delay = std::chrono::duration<double>(AnalysisRun::progress_bar_after).count();
        if (seen[i].elapsed > delay) {
            EXPECT_TRUE(seen[i].bar) << seen[i].elapsed;
        }
    }
    EXPECT_EQ(seen.front().text, "Classifying the clusters (step 1 of 10)");
    // Afterwards the steps are gone; a warning of the run stays in view.
    EXPECT_EQ(details->status().text(), last_warning);
    EXPECT_EQ(details->status().shows_problem(), !last_warning.empty());
    EXPECT_FALSE(details->status().shows_progress());
    EXPECT_EQ(workbooks_in(dir).size(), 1u);
    expect_all_usable();
}
#endif

}  // namespace
}  // namespace vesiq::ui
