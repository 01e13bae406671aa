// The start window's Go under a real Tk: results loading of the path field's
// folder opens an Experiment Details window; a failed load opens none.

#include <gtest/gtest.h>

#include "analysis/run_fixture.hpp"
#include "app/wizard.hpp"
#include "details_fixture.hpp"

namespace vesiq::ui::testing {
namespace {

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk_ = std::make_unique<tk::Interp>();
        tk::apply_dark_theme(*tk_);
        // Any square picture serves as the logo; the start window scales it.
        start_ = std::make_unique<app::FilePathEntry>(*tk_, tk::Image{60, 60, std::vector<std::uint8_t>(60 * 60 * 4, 90)});
        wizard_ = std::make_unique<app::Wizard>(*tk_, *start_);
        start_->path_field().set(folder_.text());
    }
    void TearDown() override {
        wizard_.reset();
        start_.reset();
        tk_.reset();
    }
    std::string press_start_go() {
        ::testing::internal::CaptureStderr();
        tk_->call(app::FilePathEntry::go_button, "invoke");
        return ::testing::internal::GetCapturedStderr();
    }

    vesiq::testing::TempFolder folder_;
    std::unique_ptr<tk::Interp> tk_;
    std::unique_ptr<app::FilePathEntry> start_;
    std::unique_ptr<app::Wizard> wizard_;
};

TEST_F(WizardTest, GoLoadsTheFolderAndOpensTheDetailsWindow) {
    folder_.write("run_results_batch.csv", results_csv({"B2_", "A1_"}));
    start_->channel_field(1).set("CD63");
    start_->color_mode_field().set("White");

    EXPECT_EQ(press_start_go(), "");
    SampleNameWindow* w = wizard_->newest();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lanes(), (std::vector<std::string>{"A1_", "B2_"}));
    EXPECT_EQ(tk_->call("winfo", "exists", w->toplevel()), "1");
    EXPECT_EQ(tk_->call(w->logo_label(), "cget", "-image"), start_->logo().name());

    // The window's Go writes into the folder it loaded, whatever the start window's path field reads then.
    const fs::path other = folder_.path() / "elsewhere";
    fs::create_directories(other);
    start_->path_field().set(other.string());
    ::testing::internal::CaptureStderr();
    tk_->call(w->go_button(), "invoke");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read_file(folder_.path() / "sample_name.csv"), ",Lane,Sample Name,Chip #\nA1_,A1_,,1\nB2_,B2_,,1\n");
    EXPECT_TRUE(fs::is_empty(other));

    // A second Go opens a further window; the first stays open.
    start_->path_field().set(folder_.text());
    start_->color_mode_field().set("Black");
    EXPECT_EQ(press_start_go(), "");
    EXPECT_NE(wizard_->newest(), w);
    EXPECT_EQ(wizard_->open_windows().size(), 2u);

    // Closing a window closes only that one.
    w->on_close();
    EXPECT_EQ(wizard_->open_windows().size(), 1u);
    EXPECT_EQ(tk_->call("winfo", "exists", wizard_->newest()->toplevel()), "1");
}

TEST_F(WizardTest, GoWithoutSampleOrderRunsTheAnalysis) {
    const fs::path run = folder_.path() / "run";
    analysis::testing::copy_fixture("three_lanes", run);
    start_->path_field().set(run.string());
    start_->channel_field(0).set("CD81");
    EXPECT_EQ(press_start_go(), "");
    SampleNameWindow* w = wizard_->newest();
    ASSERT_NE(w, nullptr);
    for (std::size_t i = 0; i < w->lanes().size(); ++i) w->name_field(i).set("S" + std::to_string(i + 1));
    w->show_graphs_field().set_bool(false);

    // With "Choose Sample Order" ticked no run starts from this window.
    tk_->call(w->go_button(), "invoke");
    EXPECT_TRUE(analysis::testing::workbooks_in(run).empty());

    w->choose_order_field().set_bool(false);
    ::testing::internal::CaptureStderr();
    tk_->call(w->go_button(), "invoke");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(analysis::testing::workbooks_in(run).size(), 1u);
    EXPECT_TRUE(fs::exists(run / "Cluster Counts by FOV.png"));
    EXPECT_TRUE(wizard_->runs().viewers().empty());  // "Show Graphs?" unticked
}

TEST_F(WizardTest, AFailedLoadReportsOneLineAndOpensNoWindow) {
    const std::string err = press_start_go();  // the folder holds no result file
    EXPECT_EQ(err, "vesiq: results folder '" + folder_.text() + "' holds no file ending in results_batch.csv\n");
    EXPECT_EQ(wizard_->newest(), nullptr);
    // The start window stays usable: a palette file that is no JSON stops
    // the next load as well.
    folder_.write("run_results_batch.csv", results_csv({"A1_"}));
    folder_.write("colours.json", "{not json");
    const std::string bad_palette = press_start_go();
    EXPECT_EQ(bad_palette.rfind("vesiq: ", 0), 0u) << bad_palette;
    EXPECT_EQ(bad_palette.find('\n'), bad_palette.size() - 1) << bad_palette;
    EXPECT_EQ(wizard_->newest(), nullptr);
}

}  // namespace
}  // namespace vesiq::ui::testing
