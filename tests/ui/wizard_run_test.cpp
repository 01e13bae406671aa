// The whole way through the windows under a real Tk: the start window's Go,
// the Experiment Details window's Go without a sample order, and the viewers
// of the run, zoomed with the keys.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/run_fixture.hpp"
#include "app/wizard.hpp"
#include "data/temp_folder.hpp"
#include "tk/theme.hpp"

namespace vesiq::ui {
namespace {

using namespace analysis::testing;

class WizardRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk_ = std::make_unique<tk::Interp>();
        tk::apply_dark_theme(*tk_);
        start_ = std::make_unique<app::FilePathEntry>(*tk_, tk::Image{60, 60, std::vector<std::uint8_t>(60 * 60 * 4, 90)});
        wizard_ = std::make_unique<app::Wizard>(*tk_, *start_);
        copy_fixture("three_lanes", dir());
    }
    void TearDown() override {
        wizard_.reset();
        start_.reset();
        tk_.reset();
    }
    fs::path dir() const { return folder_.path() / "run"; }

    std::pair<int, int> window_size(const std::string& w) {
        tk_->update();
        return {std::stoi(tk_->call("winfo", "width", w)), std::stoi(tk_->call("winfo", "height", w))};
    }
    void press(const std::string& w, const std::string& keysym) {
        tk_->call("focus", "-force", w);
        tk_->call("event", "generate", w, "<KeyPress>", "-keysym", keysym);
        tk_->update();
    }

    vesiq::testing::TempFolder folder_;
    std::unique_ptr<tk::Interp> tk_;
    std::unique_ptr<app::FilePathEntry> start_;
    std::unique_ptr<app::Wizard> wizard_;
};

TEST_F(WizardRunTest, FromTheStartWindowToTheViewers) {
    // Start window: folder, three channels, Go.
    start_->path_field().set(dir().string());
    start_->channel_field(0).set("CD81");
    start_->channel_field(1).set("CD63");
    start_->channel_field(2).set("CD9");
    start_->color_mode_field().set("Black");
    tk_->call(app::FilePathEntry::go_button, "invoke");
    SampleNameWindow* details = wizard_->newest();
    ASSERT_NE(details, nullptr);
    ASSERT_EQ(details->lanes().size(), 3u);

    // Experiment Details: the third lane left out, no sample order, Go.
    details->include_field(2).set_bool(false);
    details->choose_order_field().set_bool(false);
    details->resolution_field().set("100");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    tk_->call(details->go_button(), "invoke");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "deleting lane Chip1_LaneC1_\n");

    // Three viewers, in the order of the figures, each at zoom 0.35.
    const std::vector<const GenericPlotWindow*> viewers = wizard_->runs().viewers();
    ASSERT_EQ(viewers.size(), 3u);
    const std::pair<std::string, std::string> expected[] = {
        {"Cluster Counts", "Cluster Counts by FOV.png"},
        {"Biotype Distribution: Normalized [Non-Normalized Saved in Folder]",
         "Normalized Biotype Distribution by Sample.png"},
        {"Marker Positivity: Normalized [Non-Normalized Saved in Folder]",
         "Normalized Marker Positivity by Sample.png"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [title, file] = expected[i];
        SCOPED_TRACE(title);
        const std::string top = viewers[i]->toplevel();
        EXPECT_EQ(tk_->call("wm", "title", top), title + " A: Zoom in, S: Zoom out");
        const auto [w, h] = png_size(dir() / file);
        EXPECT_EQ(window_size(top), (std::pair<int, int>{static_cast<int>(0.35 * w), static_cast<int>(0.35 * h)}));
    }
    // Two samples at 100 dpi: the cluster counts figure is 3 x 5 inches.
    EXPECT_EQ(png_size(dir() / "Cluster Counts by FOV.png"), (std::pair<int, int>{300, 500}));
    EXPECT_EQ(window_size(viewers[0]->toplevel()), (std::pair<int, int>{105, 175}));

    // The keys: a zooms in, s out, upper case does nothing.
    const std::string counts = viewers[0]->toplevel();
    press(counts, "a");  // 0.39999999999999997: 119.99.. x 199.99.. cut to 119 x 199
    EXPECT_EQ(window_size(counts), (std::pair<int, int>{119, 199}));
    press(counts, "A");
    press(counts, "S");
    EXPECT_EQ(window_size(counts), (std::pair<int, int>{119, 199}));
    for (int i = 0; i < 3; ++i) press(counts, "s");  // 0.25
    EXPECT_EQ(window_size(counts), (std::pair<int, int>{75, 125}));
    for (int i = 0; i < 10; ++i) press(counts, "s");  // stops a hair above 0.05
    EXPECT_EQ(window_size(counts), (std::pair<int, int>{15, 25}));
    // The other viewers were not touched.
    const auto [bw, bh] = png_size(dir() / expected[1].second);
    EXPECT_EQ(window_size(viewers[1]->toplevel()),
              (std::pair<int, int>{static_cast<int>(0.35 * bw), static_cast<int>(0.35 * bh)}));

    // "Show Graphs?" unticked: the files are written again, no viewer opens.
    details->show_graphs_field().set_bool(false);
    ::testing::internal::CaptureStdout();
    tk_->call(details->go_button(), "invoke");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(wizard_->runs().viewers().size(), 3u);
    EXPECT_EQ(workbooks_in(dir()).size(), 2u);
    // Every window is free again.
    for (const std::string& w : {std::string("."), details->toplevel()})
        EXPECT_EQ(tk_->call("tk", "busy", "status", w), "0") << w;
}

}  // namespace
}  // namespace vesiq::ui
