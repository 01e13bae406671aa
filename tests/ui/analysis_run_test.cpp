// The analysis run as the windows start it, under a real Tk: viewers with
// their titles and sizes, none when "Show Graphs?" is unticked, the busy
// cursor over every window while the run works, and a failing run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/run_fixture.hpp"
#include "tk/interp.hpp"
#include "tk/theme.hpp"
#include "ui/analysis_run.hpp"
#include "ui/scatter_window.hpp"

namespace vesiq::ui {
namespace {

using namespace analysis::testing;

class AnalysisRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk_ = std::make_unique<tk::Interp>();
        tk::apply_dark_theme(*tk_);
        copy_fixture("three_lanes", dir());
    }
    void TearDown() override {
        runs_.reset();
        tk_.reset();
    }
    fs::path dir() const { return folder_.path() / "run"; }
    AnalysisRun& runs() {
        if (!runs_) runs_ = std::make_unique<AnalysisRun>(*tk_);
        return *runs_;
    }

    vesiq::testing::TempFolder folder_;
    std::unique_ptr<tk::Interp> tk_;
    std::unique_ptr<AnalysisRun> runs_;
};

TEST_F(AnalysisRunTest, ViewersOfTheStandardFiguresAtZoomThirtyFiveHundredths) {
    struct Case {
        std::string c1, c2;
        std::vector<std::pair<std::string, std::string>> viewers;  // title, file
    };
    const std::pair<std::string, std::string> counts = {"Cluster Counts", "Cluster Counts by FOV.png"},
                                              biotypes = {AnalysisRun::biotype_title,
                                                          "Normalized Biotype Distribution by Sample.png"},
                                              markers = {AnalysisRun::marker_title,
                                                         "Normalized Marker Positivity by Sample.png"};
    const Case cases[] = {{"", "", {counts, biotypes}}, {"CD63", "", {counts, biotypes, markers}},
                          {"CD63", "CD9", {counts, biotypes, markers}}};
    std::size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("channels CD81 " + c.c1 + " " + c.c2);
        analysis::RunInputs in = inputs_for(dir(), "CD81", c.c1, c.c2, {"S1", "S2", "S3"});
        in.show_graphs = true;
        const ui::SharedPlotContext g = runs().run(std::move(in));
        EXPECT_EQ(g->data.rows(), 180u);
        tk_->update();

        // Earlier viewers stay open; this run's follow them, in the order of the figures.
        const std::vector<const GenericPlotWindow*> open = runs().viewers();
        ASSERT_EQ(open.size(), before + c.viewers.size());
        for (std::size_t i = 0; i < c.viewers.size(); ++i) {
            const GenericPlotWindow& v = *open[before + i];
            const auto& [title, file] = c.viewers[i];
            EXPECT_EQ(tk_->call("wm", "title", v.toplevel()), title + " A: Zoom in, S: Zoom out");
            EXPECT_EQ(v.path(), dir().string() + "/" + file);
            EXPECT_DOUBLE_EQ(v.zoom(), 0.35);
            const auto [w, h] = png_size(dir() / file);
            ASSERT_GT(w, 0) << file;
            EXPECT_EQ(tk_->call("winfo", "width", v.toplevel()), std::to_string(static_cast<int>(0.35 * w)));
            EXPECT_EQ(tk_->call("winfo", "height", v.toplevel()), std::to_string(static_cast<int>(0.35 * h)));
        }
        before = open.size();
        // Last, with "Show Graphs?" ticked too, the scatter parameter window:
        // one per results folder, holding the latest run's context.
        ASSERT_EQ(runs().plot_windows().scatter_windows().size(), 1u);
        EXPECT_EQ(&runs().plot_windows().scatter_windows()[0]->context(), g.get());
    }
}

TEST_F(AnalysisRunTest, ShowGraphsUntickedWritesEverythingAndOpensNoViewer) {
    analysis::RunInputs in = inputs_for(dir(), "CD81", "CD63", "CD9", {"S1", "S2", "S3"});
    in.show_graphs = false;
    std::vector<std::string> toplevels_before = tk_->split_list(tk_->call("winfo", "children", "."));
    runs().run(std::move(in));
    tk_->update();
    EXPECT_TRUE(runs().viewers().empty());
    // The only new window is the scatter parameter window, opened whether or not the figures are shown.
    ASSERT_EQ(runs().plot_windows().scatter_windows().size(), 1u);
    toplevels_before.push_back(runs().plot_windows().scatter_windows()[0]->form().toplevel());
    EXPECT_EQ(tk_->split_list(tk_->call("winfo", "children", ".")), toplevels_before);
    const std::set<std::string> files = files_in(dir());
    EXPECT_TRUE(files.contains("Normalized Marker Positivity by Sample.png"));
    EXPECT_EQ(workbooks_in(dir()).size(), 1u);
}

TEST_F(AnalysisRunTest, EveryWindowIsBusyWhileTheRunWorksAndFreeAfterwards) {
    tk_->call("toplevel", ".details");
    tk_->call("toplevel", ".order");
    tk_->call("ttk::frame", ".details.inner");  // not a toplevel: covered by its toplevel's busy window
    tk_->update();
    auto busy = [&](const char* w) { return tk_->call("tk", "busy", "status", w); };

    std::vector<std::string> seen;
    runs().set_step_observer([&](analysis::RunStep step, bool done) {
        if (!done) seen.push_back(std::string(analysis::step_name(step)) + busy(".") + busy(".details") + busy(".order"));
    });
    analysis::RunInputs in = inputs_for(dir(), "CD81", "CD63", "", {"S1", "S2", "S3"});
    runs().run(std::move(in));
    for (const std::string& s : seen) EXPECT_TRUE(s.ends_with("111")) << s;
    EXPECT_EQ(seen.size(), std::size(analysis::run_steps));  // every step, the manifest last
    EXPECT_EQ(busy(".") + busy(".details") + busy(".order"), "000");

    // A failing run releases them as well, and opens no viewer.
    runs().set_step_observer({});
    const std::size_t viewers_before = runs().viewers().size();
    fs::remove(dir() / "Biotype Distribution by Sample.png");
    fs::create_directory(dir() / "Biotype Distribution by Sample.png");
    analysis::RunInputs failing = inputs_for(dir(), "CD81", "CD63", "", {"S1", "S2", "S3"});
    try {
        runs().run(std::move(failing));
        ADD_FAILURE() << "the run went through";
    } catch (const analysis::RunError& e) {
        EXPECT_EQ(e.step(), "stackedHists");
    }
    EXPECT_EQ(busy(".") + busy(".details") + busy(".order"), "000");
    EXPECT_EQ(runs().viewers().size(), viewers_before);
}

TEST_F(AnalysisRunTest, AFigureTheViewerCannotReadStopsTheRunThere) {
    // Spoil the cluster counts file as soon as its step is done, before the
    // viewer reads it: its viewer is left titled and empty, and no later
    // viewer opens. (Done on the run's worker, between its steps.)
    runs().set_work_step_observer([&](analysis::RunStep step, bool done) {
        if (done && step == analysis::RunStep::clusterCount) std::ofstream(dir() / "Cluster Counts by FOV.png") << "spoilt";
    });
    const std::size_t toplevels = tk_->split_list(tk_->call("winfo", "children", ".")).size();
    analysis::RunInputs in = inputs_for(dir(), "CD81", "CD63", "", {"S1", "S2", "S3"});
    try {
        runs().run(std::move(in));
        ADD_FAILURE() << "the run went through";
    } catch (const analysis::RunError& e) {
        EXPECT_EQ(e.step(), "plot viewer \"Cluster Counts\"");
        EXPECT_NE(std::string(e.what()).find("Cluster Counts by FOV.png"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(runs().viewers().empty());
    const std::vector<std::string> now = tk_->split_list(tk_->call("winfo", "children", "."));
    ASSERT_EQ(now.size(), toplevels + 1);
    EXPECT_EQ(tk_->call("wm", "title", now.back()), "Cluster Counts A: Zoom in, S: Zoom out");
    EXPECT_EQ(tk_->call("winfo", "children", now.back()), "");
    EXPECT_EQ(tk_->call("tk", "busy", "status", "."), "0");
}

TEST_F(AnalysisRunTest, EachViewerReadsItsFigureAsSoonAsItIsWritten) {
    // The cluster counts file spoilt after the last figure: its viewer read it
    // before, while the run went on, and shows the figure as written.
    runs().set_step_observer([&](analysis::RunStep step, bool done) {
        if (done && step == analysis::RunStep::mergedHists) std::ofstream(dir() / "Cluster Counts by FOV.png") << "spoilt";
    });
    runs().run(inputs_for(dir(), "CD81", "CD63", "", {"S1", "S2", "S3"}));
    const std::vector<const GenericPlotWindow*> viewers = runs().viewers();
    ASSERT_EQ(viewers.size(), 3u);
    EXPECT_EQ(tk_->call("wm", "title", viewers[0]->toplevel()), "Cluster Counts A: Zoom in, S: Zoom out");
    EXPECT_GT(viewers[0]->full_width(), 0);
    EXPECT_EQ(viewers[0]->shown_width(), static_cast<int>(0.35 * viewers[0]->full_width()));
    EXPECT_NE(tk_->call("winfo", "children", viewers[0]->toplevel()), "");
}

TEST_F(AnalysisRunTest, ClosedViewersAreLetGo) {
    analysis::RunInputs in = inputs_for(dir(), "CD81", "", "", {"S1", "S2", "S3"});
    runs().run(in);
    ASSERT_EQ(runs().viewers().size(), 2u);
    const std::string first = runs().viewers()[0]->toplevel();
    tk_->call(tk_->call("wm", "protocol", first, "WM_DELETE_WINDOW"));  // the title bar's close
    EXPECT_EQ(runs().viewers().size(), 1u);
    runs().run(in);
    EXPECT_EQ(runs().viewers().size(), 3u);
}

}  // namespace
}  // namespace vesiq::ui
