// The Sample Order window: the order list on its own, then the window under
// a real Tk (run under Xvfb): layout, Go and what it hands on, a field that
// holds no number, hostile sample names, and a real run started from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/lanelens.hpp"
#include "analysis/run_fixture.hpp"
#include "app/wizard.hpp"
#include "data/preprocess.hpp"
#include "details_fixture.hpp"
#include "figures/cluster_count.hpp"
#include "tk/theme.hpp"
#include "ui/analysis_run.hpp"
#include "ui/sample_order_window.hpp"

namespace vesiq::ui::testing {
namespace {

using V = std::vector<std::string>;

TEST(OrderList, SortsByNumberThenNameByCharacterCode) {
    struct Case {
        std::vector<NumberedSample> rows;
        V order;
    };
    const Case cases[] = {
        // The initial numbers follow character-code order, not natural order.
        {{{1, "S1"}, {2, "S10"}, {3, "S2"}}, {"S1", "S10", "S2"}},
        // Equal numbers by name.
        {{{2, "A"}, {1, "B"}, {1, "C"}}, {"B", "C", "A"}},
        {{{1, "C"}, {1, "B"}, {2, "A"}}, {"B", "C", "A"}},
        // Numbers compare as numbers, gaps are fine.
        {{{5, "A"}, {10, "B"}, {7, "C"}}, {"A", "C", "B"}},
        // Zero and negative numbers, repeats.
        {{{0, "b"}, {-3, "z"}, {0, "a"}, {-40, "y"}}, {"y", "z", "a", "b"}},
        // Character codes: upper case before lower case, UTF-8 after ASCII.
        {{{1, "é"}, {1, "b"}, {1, "B"}, {1, "z"}}, {"B", "b", "z", "é"}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(make_order_list(c.rows), c.order);
}

TEST(OrderList, SamplesAreTheDistinctNamesInCharacterCodeOrder) {
    table::Table samples;
    samples.add(table::Column::text("", {"A_", "B_", "C_", "D_", "E_"}));
    samples.add(table::Column::text("Lane", {"A_", "B_", "C_", "D_", "E_"}));
    samples.add(table::Column::text("Sample Name", {"S2", "S10", "S1", "S10", "Äpfel"}));
    samples.add(table::Column::whole("Chip #", {1, 1, 1, 2, 1}));
    EXPECT_EQ(distinct_samples(samples), (V{"S1", "S10", "S2", "Äpfel"}));
}

// A real Tk with the dark theme and a logo; the order context is made by
// hand, or by a real Experiment Details window (DetailsTest).
class OrderTest : public DetailsTest {
protected:
    void TearDown() override {
        order_windows_.clear();
        runs_.reset();
        DetailsTest::TearDown();
    }

    // An order context with one lane per name, in the given order.
    OrderParams context(const V& names) {
        OrderParams p;
        V lanes;
        std::vector<std::int64_t> chips;
        for (std::size_t i = 0; i < names.size(); ++i) {
            lanes.push_back("Lane" + std::to_string(i) + "_");
            chips.push_back(1);
        }
        p.samples.add(table::Column::text("", lanes));
        p.samples.add(table::Column::text("Lane", lanes));
        p.samples.add(table::Column::text("Sample Name", names));
        p.samples.add(table::Column::whole("Chip #", chips));
        p.clusters.add(table::Column::text("Lane", lanes));
        p.channels = data::make_channel_map("CD81", "CD63", "");
        p.output.folder = folder_.text();
        p.output.resolution_dpi = 123;
        p.output.color_mode = data::ColorMode::white;
        p.output.svg = true;
        p.logo = logo_->name();
        p.show_graphs = false;
        p.output.palettes = data::builtin_palettes();
        return p;
    }

    // Opens a window on the context, recording what Go hands on.
    SampleOrderWindow& open_order(OrderParams p) {
        order_windows_.push_back(std::make_unique<SampleOrderWindow>(*tk_, std::move(p)));
        SampleOrderWindow& w = *order_windows_.back();
        w.set_run_handler([this](analysis::RunInputs in) { handed_.push_back(std::move(in)); });
        tk_->update();
        return w;
    }

    // Presses Go as the user does, through the button and the dispatcher;
    // returns standard error.
    std::string press_order_go(SampleOrderWindow& w) {
        ::testing::internal::CaptureStderr();
        tk_->call(w.go_button(), "invoke");
        return ::testing::internal::GetCapturedStderr();
    }

    V entry_texts(SampleOrderWindow& w) {
        V out;
        for (std::size_t i = 0; i < w.samples().size(); ++i) out.push_back(tk_->call(w.order_entry(i), "get"));
        return out;
    }

    std::vector<std::unique_ptr<SampleOrderWindow>> order_windows_;
    std::vector<analysis::RunInputs> handed_;
    std::unique_ptr<AnalysisRun> runs_;
};

TEST_F(OrderTest, LayoutOneRowPerSampleInCharacterCodeOrder) {
    // Four lanes, three samples: the two lanes of S1 give one row.
    SampleOrderWindow& w = open_order(context({"S2", "S1", "S10", "S1"}));

    EXPECT_EQ(tk_->call("wm", "title", w.toplevel()), "Select Sample Order");
    EXPECT_EQ(cget(w.heading_group(), "-text"), "Number samples in plotting order:");
    EXPECT_EQ(cget(w.heading_group(), "-padding"), "15");
    EXPECT_EQ(cget(w.heading_label(0), "-text"), "Sample Name");
    EXPECT_EQ(cget(w.heading_label(1), "-text"), "Order: 1-3");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cget(w.heading_label(i), "-width"), "30");
    // "Sample Name" at the left, the order heading at the right.
    EXPECT_LE(winfo("rootx", w.heading_label(0)) + winfo("width", w.heading_label(0)),
              winfo("rootx", w.heading_label(1)));
    EXPECT_NEAR(winfo("rootx", w.heading_label(1)) + winfo("width", w.heading_label(1)),
                winfo("rootx", w.heading_group()) + winfo("width", w.heading_group()) - 15, 3);

    // The shared list: "Start", the rows, "Stop", the scroll bar at its right.
    const ScrollList& list = w.sample_list();
    EXPECT_EQ(cget(list.start_label(), "-text"), "Start");
    EXPECT_EQ(cget(list.stop_label(), "-text"), "Stop");
    EXPECT_EQ(cget(list.start_label(), "-width"), "30");
    EXPECT_EQ(cget(list.scrollbar(), "-style"), ScrollList::scrollbar_style);
    EXPECT_GT(winfo("rootx", list.scrollbar()), winfo("rootx", list.canvas()));
    EXPECT_EQ(list.row_count(), 3);

    ASSERT_EQ(w.samples(), (V{"S1", "S10", "S2"}));
    EXPECT_EQ(entry_texts(w), (V{"1", "2", "3"}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cget(w.sample_label(i), "-text"), w.samples()[i]);
        EXPECT_EQ(cget(w.sample_label(i), "-width"), "-3");  // the longest name's characters
        EXPECT_EQ(winfo("rootx", w.order_entry(i)), winfo("rootx", w.order_entry(0)));
    }
    EXPECT_LT(winfo("rooty", list.start_label()), winfo("rooty", w.sample_label(0)));
    EXPECT_LT(winfo("rooty", w.sample_label(0)), winfo("rooty", w.sample_label(1)));
    EXPECT_LT(winfo("rooty", w.sample_label(2)), winfo("rooty", list.stop_label()));
    EXPECT_EQ(winfo("rooty", w.sample_label(2)) - winfo("rooty", w.sample_label(1)),
              winfo("rooty", w.sample_label(1)) - winfo("rooty", w.sample_label(0)));
    // The field starts below the order heading and takes the rest of the row.
    EXPECT_NEAR(winfo("rootx", w.order_entry(0)), winfo("rootx", w.heading_label(1)), 1);
    EXPECT_NEAR(winfo("rootx", w.order_entry(0)) + winfo("width", w.order_entry(0)),
                winfo("rootx", list.rows()) + winfo("width", list.rows()), 1);

    // The logo, then Go at the right edge, 15 pixels above and 10 below.
    EXPECT_EQ(cget(w.logo_label(), "-image"), logo_->name());
    EXPECT_GT(winfo("rooty", w.logo_label()), winfo("rooty", list.path()));
    EXPECT_EQ(cget(w.go_button(), "-text"), "Go");
    EXPECT_EQ(cget(w.go_button(), "-width"), "6");
    EXPECT_EQ(cget(w.go_button(), "-style"), tk::success_button);
    EXPECT_GT(winfo("rooty", w.go_button()), winfo("rooty", w.logo_label()));
    const V grid = tk_->split_list(tk_->call("grid", "info", w.go_button()));
    auto option = [&](const std::string& name) {
        for (std::size_t i = 0; i + 1 < grid.size(); i += 2)
            if (grid[i] == name) return grid[i + 1];
        return std::string("?");
    };
    EXPECT_EQ(option("-sticky"), "e");
    EXPECT_EQ(option("-pady"), "15 10");
    EXPECT_EQ(winfo("rootx", w.go_button()) + winfo("width", w.go_button()),
              winfo("rootx", w.content()) + winfo("width", w.content()) - 15);
}

TEST_F(OrderTest, GoSortsByTheNumbersAndHandsOnTheContextWithTheOrderList) {
    struct Case {
        V names, numbers, order;
    };
    const Case cases[] = {
        // Unchanged: character-code order, where the natural order would be
        // S1, S2, S10.
        {{"S2", "S10", "S1"}, {"1", "2", "3"}, {"S1", "S10", "S2"}},
        {{"A", "B", "C"}, {"2", "1", "1"}, {"B", "C", "A"}},
        {{"A", "B", "C"}, {"5", "10", "7"}, {"A", "C", "B"}},
        // Decimals are cut toward zero: 2, 0 and 1; zero and negatives count.
        {{"A", "B", "C"}, {"2.9", "-0.7", " 1.2 "}, {"B", "C", "A"}},
        {{"A", "B", "C"}, {"0", "-5", "1e1"}, {"B", "A", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.numbers));
        handed_.clear();
        SampleOrderWindow& w = open_order(context(c.names));
        for (std::size_t i = 0; i < 3; ++i) type(w.order_entry(i), c.numbers[i]);
        EXPECT_EQ(press_order_go(w), "");
        ASSERT_EQ(handed_.size(), 1u);
        ASSERT_TRUE(handed_[0].output.order.has_value());
        EXPECT_EQ(*handed_[0].output.order, c.order);
        // Whatever the numbers, the heading counts the samples.
        EXPECT_EQ(cget(w.heading_label(1), "-text"), "Order: 1-3");
        EXPECT_EQ(entry_texts(w), c.numbers);
    }

    // Everything else is the context as the window received it; each Go hands
    // on a fresh copy, with the numbers as they then stand.
    handed_.clear();
    SampleOrderWindow& w = open_order(context({"A", "B"}));
    const OrderParams expected = context({"A", "B"});
    EXPECT_EQ(press_order_go(w), "");
    type(w.order_entry(0), "9");
    EXPECT_EQ(press_order_go(w), "");
    ASSERT_EQ(handed_.size(), 2u);
    EXPECT_EQ(*handed_[0].output.order, (V{"A", "B"}));
    EXPECT_EQ(*handed_[1].output.order, (V{"B", "A"}));
    for (const analysis::RunInputs& in : handed_) {
        EXPECT_EQ(in.samples.names(), expected.samples.names());
        EXPECT_EQ(in.samples.col("Sample Name").texts(), expected.samples.col("Sample Name").texts());
        EXPECT_EQ(in.samples.col("Lane").texts(), expected.samples.col("Lane").texts());
        EXPECT_EQ(in.clusters.col("Lane").texts(), expected.clusters.col("Lane").texts());
        EXPECT_EQ(in.channels, expected.channels);
        EXPECT_EQ(in.output.folder, expected.output.folder);
        EXPECT_EQ(in.output.resolution_dpi, 123);
        EXPECT_EQ(in.output.color_mode, data::ColorMode::white);
        EXPECT_TRUE(in.output.svg);
        EXPECT_EQ(in.logo, logo_->name());
        EXPECT_FALSE(in.show_graphs);
        EXPECT_EQ(in.output.palettes, expected.output.palettes);
    }
    EXPECT_FALSE(w.context().output.order.has_value());
    EXPECT_EQ(tk_->call("winfo", "exists", w.toplevel()), "1");

    // Closing it closes only this window, and a Go after that does nothing.
    w.on_close();
    EXPECT_EQ(tk_->call("winfo", "exists", w.toplevel()), "0");
    EXPECT_EQ(tk_->call("winfo", "exists", order_windows_[0]->toplevel()), "1");
    w.on_go();
    EXPECT_EQ(handed_.size(), 2u);
}

TEST_F(OrderTest, AFieldWithoutANumberStopsGoAndNamesTheSample) {
    SampleOrderWindow& w = open_order(context({"A", "B", "C"}));
    type(w.order_entry(0), "3");
    for (const char* bad : {"abc", "", "1,5", "inf", "nan", "0x2", "2 7", "1e999"}) {
        type(w.order_entry(1), bad);
        EXPECT_EQ(press_order_go(w), std::string("vesiq: the order number of sample 'B' is not a number: '") + bad + "'\n");
        EXPECT_TRUE(handed_.empty()) << bad;
        // The window is as the user left it, for correction.
        EXPECT_EQ(entry_texts(w), (V{"3", bad, "3"}));
        EXPECT_EQ(tk_->call("winfo", "exists", w.toplevel()), "1");
    }
    type(w.order_entry(1), "-1");
    EXPECT_EQ(press_order_go(w), "");
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(*handed_[0].output.order, (V{"B", "A", "C"}));
}

TEST_F(OrderTest, TclSpecialSampleNamesAreShownAndHandedOnAsTheyAre) {
    const V names = {"[set ::pwned 1]", "$env(HOME){x}\\", "{unbalanced", "a \"b\", c", "Échantillon 日本", "-text"};
    SampleOrderWindow& w = open_order(context(names));
    V sorted = names;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(w.samples(), sorted);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(cget(w.sample_label(i), "-text"), sorted[i]);
    // The longest name, "[set ::pwned 1]", has 15 characters; widths count
    // characters, not bytes ("Échantillon 日本" has 14 characters in 19 bytes).
    EXPECT_EQ(cget(w.sample_label(0), "-width"), "-15");

    // Reverse the order.
    for (std::size_t i = 0; i < names.size(); ++i) type(w.order_entry(i), std::to_string(names.size() - i));
    EXPECT_EQ(press_order_go(w), "");
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(*handed_[0].output.order, V(sorted.rbegin(), sorted.rend()));
    EXPECT_EQ(tk_->call("info", "exists", "::pwned"), "0");

    // The diagnostic quotes the name as it is.
    type(w.order_entry(0), "[exit 3]");
    EXPECT_EQ(press_order_go(w), "vesiq: the order number of sample '" + sorted[0] + "' is not a number: '[exit 3]'\n");
    EXPECT_EQ(handed_.size(), 1u);
}

// The whole road: Experiment Details hands its order context over at Go; a
// later change of folder or resolution there does not reach this window; Go
// here runs the real analysis, whose figures follow the order list.
TEST_F(OrderTest, ARunStartedHereDrawsItsFiguresInTheOrderList) {
    fs::copy_file(fs::path(VESIQ_FIXTURES) / "batch" / "three_lanes" / "batch1_results_batch.csv",
                  folder_.path() / "batch1_results_batch.csv");
    SampleNameWindow& details = open();
    ASSERT_EQ(details.lanes(), (V{"Chip1_LaneA1_", "Chip1_LaneB1_", "Chip1_LaneC1_"}));
    type(details.name_entry(0), "S2");
    type(details.name_entry(1), "S10");
    type(details.name_entry(2), "S1");
    type(details.resolution_entry(), "40");
    ASSERT_EQ(press_go(details).err, "");
    ASSERT_EQ(to_order_.size(), 1u);

    SampleOrderWindow& w = open_order(std::move(to_order_[0]));
    EXPECT_EQ(w.samples(), (V{"S1", "S10", "S2"}));
    runs_ = std::make_unique<AnalysisRun>(*tk_);
    SharedPlotContext plot_context;
    w.set_run_handler([&](analysis::RunInputs in) {
        handed_.push_back(in);
        plot_context = runs_->run(std::move(in));
    });

    // Changed in the Experiment Details window after its Go: not used here.
    const fs::path elsewhere = folder_.path() / "elsewhere";
    fs::create_directories(elsewhere);
    path_->set(elsewhere.string());
    type(details.resolution_entry(), "600");
    tk_->call(details.show_graphs_box(), "invoke");

    EXPECT_EQ(press_order_go(w), "");
    ASSERT_EQ(handed_.size(), 1u);
    ASSERT_TRUE(plot_context);
    const analysis::RunInputs& in = handed_[0];
    EXPECT_EQ(in.output.folder, folder_.text());
    EXPECT_EQ(in.output.resolution_dpi, 40);
    EXPECT_TRUE(in.show_graphs);
    EXPECT_TRUE(fs::exists(folder_.path() / "Cluster Counts by FOV.png"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(runs_->viewers().size(), 3u);  // two channels, "Show Graphs?" as it was
    // The run carried the order list through to its plot context.
    ASSERT_TRUE(plot_context->output.order.has_value());
    EXPECT_EQ(*plot_context->output.order, (V{"S1", "S10", "S2"}));

    // The cluster counts figure from these inputs puts its ticks in the order
    // list; without one (a run from Experiment Details) they are natural.
    data::PreProcessResult classified = data::preProcess(in.clusters, in.samples, in.channels);
    const std::vector<std::size_t> lens = analysis::lanelens(classified.data);
    auto ticks = [&](const figures::OrderList& order) {
        figures::OutputSettings settings = in.output;
        settings.order = order;
        const plot::Figure fig =
            figures::cluster_count_figure(settings, {.means = classified.data_mean_by_dataset, .lanelens = lens});
        const plot::AxesLayout layout = fig.layouts().at(0);
        V out;
        for (const auto& t : layout.x.tick_labels) out.push_back(t.text);
        return out;
    };
    EXPECT_EQ(ticks(in.output.order), (V{"S1", "S10", "S2"}));
    EXPECT_EQ(ticks(std::nullopt), (V{"S1", "S2", "S10"}));
}

// The program's road through the wizard: start window, Experiment Details
// with "Choose Sample Order" ticked, this window, the run.
class OrderWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk_ = std::make_unique<tk::Interp>();
        tk::apply_dark_theme(*tk_);
        start_ = std::make_unique<app::FilePathEntry>(*tk_, tk::Image{60, 60, std::vector<std::uint8_t>(60 * 60 * 4, 90)});
        wizard_ = std::make_unique<app::Wizard>(*tk_, *start_);
    }
    void TearDown() override {
        wizard_.reset();
        start_.reset();
        tk_.reset();
    }
    std::string invoke(const std::string& button) {
        ::testing::internal::CaptureStderr();
        tk_->call(button, "invoke");
        return ::testing::internal::GetCapturedStderr();
    }

    vesiq::testing::TempFolder folder_;
    std::unique_ptr<tk::Interp> tk_;
    std::unique_ptr<app::FilePathEntry> start_;
    std::unique_ptr<app::Wizard> wizard_;
};

TEST_F(OrderWizardTest, DetailsGoOpensThisWindowWhoseGoRunsWithTheContextOfThatMoment) {
    const fs::path run = folder_.path() / "run", elsewhere = folder_.path() / "elsewhere";
    analysis::testing::copy_fixture("three_lanes", run);
    fs::create_directories(elsewhere);
    start_->path_field().set(run.string());
    start_->channel_field(0).set("CD81");
    ASSERT_EQ(invoke(app::FilePathEntry::go_button), "");
    SampleNameWindow* details = wizard_->newest();
    ASSERT_NE(details, nullptr);
    const V names = {"S2", "S10", "S1"};
    for (std::size_t i = 0; i < 3; ++i) details->name_field(i).set(names[i]);
    details->resolution_field().set("40");

    ASSERT_EQ(invoke(details->go_button()), "");
    SampleOrderWindow* order = wizard_->newest_order();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->samples(), (V{"S1", "S10", "S2"}));
    EXPECT_EQ(order->context().output.folder, run.string());
    EXPECT_TRUE(analysis::testing::workbooks_in(run).empty());  // no run yet

    // Later changes in the start and Experiment Details windows do not reach
    // the open Sample Order window.
    start_->path_field().set(elsewhere.string());
    details->resolution_field().set("600");
    details->show_graphs_field().set_bool(false);
    ASSERT_EQ(invoke(order->go_button()), "");
    EXPECT_EQ(analysis::testing::workbooks_in(run).size(), 1u);
    // At 40 dots per inch, not 600: a figure of a few inches stays small.
    const int width = analysis::testing::png_size(run / "Cluster Counts by FOV.png").first;
    EXPECT_GT(width, 0);
    EXPECT_LT(width, 1000);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(wizard_->runs().viewers().size(), 2u);  // one channel, "Show Graphs?" as it was

    // Another Go of Experiment Details opens a further window, for the folder
    // it loaded whatever the start window's path field reads; the first stays open.
    ASSERT_EQ(invoke(details->go_button()), "");
    ASSERT_NE(wizard_->newest_order(), order);
    EXPECT_EQ(wizard_->newest_order()->context().output.folder, run.string());
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(tk_->call("winfo", "exists", order->toplevel()), "1");
}

}  // namespace
}  // namespace vesiq::ui::testing
