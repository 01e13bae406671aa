// The plot parameter windows: their vocabularies, the forms under a real Tk
// (run under Xvfb), the Skip chain, Plot with real figure routines and its
// failures, and hostile text in the controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/run_fixture.hpp"
#include "batch/program.hpp"
#include "figures/figure_kinds.hpp"
#include "tk/interp.hpp"
#include "tk/theme.hpp"
#include "ui/analysis_run.hpp"
#include "ui/background_work.hpp"
#include "ui/hist_window.hpp"
#include "ui/plot_vocabulary.hpp"
#include "ui/scatter_window.hpp"
#include "ui/violin_window.hpp"

namespace vesiq::ui {
namespace {

using namespace analysis::testing;
using V = std::vector<std::string>;

const V shape_metrics = {"Number of localizations", "Skew",        "Circularity",
                         "Density (nm^-2)",         "Area (nm^2)", "Discretized area (nm^2)",
                         "Radius of gyration (nm)", "Length (nm)", "Diameter (nm)"};

V with(V head, const V& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(PlotVocabulary, ParametersAndSplitsFollowTheChannelsInUse) {
    struct Case {
        data::ChannelMap channels;
        V parameters_tail, scatter_splits, other_splits;
    };
    const Case cases[] = {
        {{{"0", "CD81"}},
         {"Counts in Channel 0 (CD81)"},
         {"None", "None - Heatmap", "Chip #", "Lane", "FOV"},
         {"None", "Chip #", "Lane", "FOV"}},
        // Channel 1 left empty: keys 0 and 2, each with its own name.
        {{{"0", "CD81"}, {"2", "CD9"}},
         {"Counts in Channel 0 (CD81)", "Counts in Channel 2 (CD9)"},
         {"None", "None - Heatmap", "Biotype", "Chip #", "Lane", "FOV", "CD81 Positivity", "CD9 Positivity"},
         {"None", "Biotype", "Chip #", "Lane", "FOV", "CD81 Positivity", "CD9 Positivity"}},
        {{{"0", "CD81"}, {"1", "CD63"}, {"2", "CD9"}},
         {"Counts in Channel 0 (CD81)", "Counts in Channel 1 (CD63)", "Counts in Channel 2 (CD9)"},
         {"None", "None - Heatmap", "Biotype", "Chip #", "Lane", "FOV", "CD81 Positivity", "CD63 Positivity",
          "CD9 Positivity"},
         {"None", "Biotype", "Chip #", "Lane", "FOV", "CD81 Positivity", "CD63 Positivity", "CD9 Positivity"}},
    };
    for (const Case& c : cases) {
        const V keys = data::key_list(c.channels);
        EXPECT_EQ(plotting_parameters(c.channels, keys), with(shape_metrics, c.parameters_tail));
        EXPECT_EQ(split_parameters(SplitListKind::scatter, c.channels, keys), c.scatter_splits);
        EXPECT_EQ(split_parameters(SplitListKind::violin_or_histogram, c.channels, keys), c.other_splits);
    }
}

// Gives `widget` the keyboard focus and waits until the display has told Tk
// so: a key event generated before that goes to the window that had it (on a
// loaded machine the display's answer can come after one update).
void focus_on(tk::Interp& tk, const std::string& widget) {
    tk.call("focus", "-force", widget);
    tk.update();
    for (int i = 0; i < 300 && tk.call("focus") != widget; ++i) {
        tk.call("after", 10);
        tk.update();
    }
    ASSERT_EQ(tk.call("focus"), widget);
}

// A real run on the three-lane fixture (two channels) ends in a scatter
// window; the tests go on from there as a user would.
class PlotWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk_ = std::make_unique<tk::Interp>();
        tk::apply_dark_theme(*tk_);
        copy_fixture("three_lanes", dir());
        runs_ = std::make_unique<AnalysisRun>(*tk_);
        analysis::RunInputs in = inputs_for(dir(), "CD81", "CD63", "", {"S1", "S2", "S2"});
        in.show_graphs = false;
        context_ = runs_->run(std::move(in));
        tk_->update();
    }
    void TearDown() override {
        runs_.reset();
        tk_.reset();
    }
    fs::path dir() const { return folder_.path() / "run"; }
    PlotWindows& plots() { return runs_->plot_windows(); }

    struct Press {
        std::string out, err;
    };
    // Presses a button as the user does: through Tk and the dispatcher.
    Press press(const std::string& button) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        tk_->call(button, "invoke");
        Press p;
        p.out = ::testing::internal::GetCapturedStdout();
        p.err = ::testing::internal::GetCapturedStderr();
        tk_->update();
        return p;
    }
    std::string cget(const std::string& widget, const char* option) { return tk_->call(widget, "cget", option); }
    std::string title_of(const std::string& top) { return tk_->call("wm", "title", top); }
    bool busy() { return tk_->call("tk", "busy", "status", ".") == "1"; }

    vesiq::testing::TempFolder folder_;
    std::unique_ptr<tk::Interp> tk_;
    std::unique_ptr<AnalysisRun> runs_;
    SharedPlotContext context_;
};

TEST_F(PlotWindowsTest, TheRunEndsInAScatterWindowWithItsFormInOrder) {
    ASSERT_EQ(plots().scatter_windows().size(), 1u);
    ScatterWindow& w = *plots().scatter_windows()[0];
    const PlotForm& f = w.form();
    EXPECT_EQ(title_of(f.toplevel()), "Scatter Plot Generator");
    EXPECT_EQ(cget(f.caption(), "-text"), "Enter parameters to generate scatterplot");
    EXPECT_EQ(cget(f.caption(), "-padding"), "15");

    // Row labels (drop-downs and entries) or check box texts, top to bottom.
    const V labels = {"X Axis Parameter:", "Split Parameter:", "Y Axis Parameter:", "Add Trendline",
                      "Auto-Scale Axes",   "Include Legend",   "Trendline Bins:",   "X Axis Min:",
                      "X Axis Max:",       "Y Axis Min:",      "Y Axis Max:",       "Transparency:"};
    ASSERT_EQ(f.rows(), static_cast<int>(labels.size()));
    for (int i = 0; i < f.rows(); ++i) {
        const bool check = tk_->call("winfo", "class", f.row_field(i)) == "TCheckbutton";
        EXPECT_EQ(cget(check ? f.row_field(i) : f.row_label(i), "-text"), labels[i]) << i;
        const int y = std::stoi(tk_->call("winfo", "y", f.row(i)));
        if (i > 0) {
            EXPECT_GT(y, std::stoi(tk_->call("winfo", "y", f.row(i - 1)))) << "rows top to bottom";
        }
    }
    EXPECT_EQ(cget(f.row_label(6), "-width"), "30");
    EXPECT_EQ(cget(f.row_field(1), "-values"),
              "None {None - Heatmap} Biotype {Chip #} Lane FOV {CD81 Positivity} {CD63 Positivity}");
    EXPECT_EQ(tk_->call("llength", cget(f.row_field(0), "-values")), "11");

    // Defaults.
    EXPECT_EQ(w.field("xAx").get(), "");
    EXPECT_EQ(w.field("split").get(), "None");
    EXPECT_EQ(w.field("yAx").get(), "");
    EXPECT_FALSE(w.field("trendline").get_bool());
    EXPECT_FALSE(w.field("axes").get_bool());
    EXPECT_TRUE(w.field("legend").get_bool());
    EXPECT_EQ(w.field("bins").get(), "10");
    EXPECT_EQ(w.limit_field(0).get(), "0");
    EXPECT_EQ(w.limit_field(1).get(), "100");
    EXPECT_EQ(w.limit_field(2).get(), "0");
    EXPECT_EQ(w.limit_field(3).get(), "100");
    EXPECT_EQ(w.field("alpha").get(), "0.5");

    // Plot green at the right edge, Skip red to its left, both 6 wide.
    EXPECT_EQ(cget(f.plot_button(), "-style"), tk::success_button);
    EXPECT_EQ(cget(f.skip_button(), "-style"), tk::danger_button);
    EXPECT_EQ(cget(f.plot_button(), "-width"), "6");
    EXPECT_LT(std::stoi(tk_->call("winfo", "x", f.skip_button())), std::stoi(tk_->call("winfo", "x", f.plot_button())));
    EXPECT_EQ(cget(f.logo_label(), "-image"), context_->logo);
}

TEST_F(PlotWindowsTest, SkipOpensOneMoreWindowPerPressAndClosingOneLeavesTheOthers) {
    ScatterWindow& scatter = *plots().scatter_windows()[0];
    press(scatter.form().skip_button());
    press(scatter.form().skip_button());
    ASSERT_EQ(plots().violin_windows().size(), 2u);
    ViolinWindow& violin = *plots().violin_windows()[0];
    EXPECT_EQ(title_of(violin.form().toplevel()), "Violin Plot Generator");
    EXPECT_EQ(cget(violin.form().caption(), "-text"), "Enter parameters to generate violin plot");
    EXPECT_EQ(violin.form().rows(), 4);
    EXPECT_EQ(cget(violin.form().row_field(1), "-values"),
              "None Biotype {Chip #} Lane FOV {CD81 Positivity} {CD63 Positivity}");

    press(violin.form().skip_button());
    ASSERT_EQ(plots().histogram_windows().size(), 1u);
    HistWindow& hist = *plots().histogram_windows()[0];
    EXPECT_EQ(title_of(hist.form().toplevel()), "Histogram Generator");
    EXPECT_EQ(cget(hist.form().caption(), "-text"), "Enter parameters to generate histograms");
    EXPECT_EQ(hist.form().rows(), 10);
    EXPECT_EQ(cget(hist.form().row_label(2), "-text"), "Stat Type: ");
    EXPECT_EQ(cget(hist.form().row_field(2), "-values"), "Percentage Count");
    EXPECT_EQ(hist.field("stat_Type").get(), "");
    EXPECT_EQ(hist.field("bin_size").get(), "10");
    EXPECT_EQ(tk_->call("winfo", "exists", hist.form().skip_button()), "0") << "the histogram window has no Skip";

    // The windows share the one context.
    EXPECT_EQ(plots().violin_windows()[1]->form().rows(), 4);

    // Closing the violin window closes only it.
    tk_->call(tk_->call("wm", "protocol", violin.form().toplevel(), "WM_DELETE_WINDOW"));  // the title bar's close
    tk_->update();
    EXPECT_EQ(plots().violin_windows().size(), 1u);
    EXPECT_EQ(plots().scatter_windows().size(), 1u);
    EXPECT_EQ(plots().histogram_windows().size(), 1u);
}

TEST_F(PlotWindowsTest, APlotThatCannotStartLeavesTheWindowAsItWasAndSaysWhy) {
    ScatterWindow& w = *plots().scatter_windows()[0];
    w.field("xAx").set("Diameter (nm)");
    w.field("yAx").set("Circularity");
    struct Case {
        std::string field_text;  // typed into the field below
        tk::Var* field;
        std::string named;       // what the diagnostic names
    };
    const Case cases[] = {
        {"half", &w.field("alpha"), "\"Transparency\" needs a number from 0 to 1, not 'half'"},
        {"1.5", &w.field("alpha"), "\"Transparency\" needs a number from 0 to 1, not '1.5'"},
        {"", &w.limit_field(0), "\"X Axis Min\" needs a number, not ''"},
        {"1O0", &w.limit_field(3), "\"Y Axis Max\" needs a number, not '1O0'"},
        {"ten", &w.field("bins"), "\"Trendline Bins\" needs a whole number from 1 to 10000, not 'ten'"},
        {"1e9", &w.field("bins"), "\"Trendline Bins\" needs a whole number from 1 to 10000, not '1e9'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const std::string before = c.field->get();
        c.field->set(c.field_text);
        const Press p = press(w.form().plot_button());
        EXPECT_NE(p.err.find(c.named), std::string::npos) << p.err;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << "one diagnostic line: " << p.err;
        EXPECT_EQ(p.out, "");
        EXPECT_TRUE(plots().viewers().empty());
        EXPECT_EQ(c.field->get(), c.field_text) << "the field keeps what was typed";
        EXPECT_FALSE(busy());
        c.field->set(before);
    }
    // A bin count that is cut to 0 is refused.
    w.field("trendline").set_bool(true);
    w.field("bins").set("0.7");
    EXPECT_NE(press(w.form().plot_button()).err.find("\"Trendline Bins\" needs a whole number from 1"),
              std::string::npos);
    EXPECT_TRUE(plots().viewers().empty());
    // An unknown split or parameter is named with the run's choices: still no viewer.
    w.field("trendline").set_bool(false);
    w.field("bins").set("10");
    w.field("split").set("Chips");
    EXPECT_NE(press(w.form().plot_button()).err.find("no split parameter 'Chips' (choices: 'None', 'None - Heatmap'"),
              std::string::npos);
    w.field("split").set("None");
    w.field("xAx").set("");
    EXPECT_NE(press(w.form().plot_button()).err, "");
    EXPECT_TRUE(plots().viewers().empty());
    EXPECT_FALSE(busy());
}

TEST_F(PlotWindowsTest, ScatterPlotOpensItsViewerAndAutoScaleReadsNoLimit) {
    ScatterWindow& w = *plots().scatter_windows()[0];
    w.field("xAx").set("Diameter (nm)");
    w.field("yAx").set("Circularity");
    w.field("axes").set_bool(true);
    w.limit_field(0).set("letters do no harm");
    w.field("trendline").set_bool(true);
    w.field("bins").set("10.7");  // read as 10
    const Press p = press(w.form().plot_button());
    EXPECT_EQ(p.err, "");
    // One viewer for the figure of each sample, paged, the first shown first.
    ASSERT_EQ(plots().viewers().size(), 1u);
    const GenericPlotWindow& v = *plots().viewers()[0];
    EXPECT_EQ(v.page_count(), 2);
    EXPECT_EQ(title_of(v.toplevel()), "Custom Scatter Plot (figure 1 of 2: S1) A: Zoom in, S: Zoom out");
    EXPECT_DOUBLE_EQ(v.zoom(), 0.4);
    const std::string first = v.path();
    // Key events go to the focus window; on a loaded display the viewer's own
    // focus request may not have arrived yet.
    focus_on(*tk_, v.toplevel());
    tk_->call("event", "generate", v.toplevel(), "<KeyPress>", "-keysym", "Next");
    tk_->update();
    EXPECT_EQ(title_of(v.toplevel()), "Custom Scatter Plot (figure 2 of 2: S2) A: Zoom in, S: Zoom out");
    EXPECT_NE(v.path(), first);
    for (const std::string& png : {first, v.path()}) {
        EXPECT_TRUE(fs::exists(png)) << png;
        EXPECT_EQ(fs::path(png).parent_path(), dir());
    }
    EXPECT_NE(first.find(" for S1_"), std::string::npos) << first;
    EXPECT_NE(v.path().find(" for S2_"), std::string::npos) << v.path();
    EXPECT_FALSE(busy());
}

TEST_F(PlotWindowsTest, ViolinAndHistogramViewersZoomByTheFigureScale) {
    ScatterWindow& scatter = *plots().scatter_windows()[0];
    press(scatter.form().skip_button());
    ViolinWindow& violin = *plots().violin_windows()[0];
    violin.field("plotting_Stat").set("Diameter (nm)");
    // Two samples: scale 2 without a split, 2 x 2 under a positivity split with both values.
    EXPECT_EQ(press(violin.form().plot_button()).err, "");
    ASSERT_EQ(plots().viewers().size(), 1u);
    EXPECT_EQ(title_of(plots().viewers()[0]->toplevel()), "Custom Violin Plot A: Zoom in, S: Zoom out");
    EXPECT_DOUBLE_EQ(plots().viewers()[0]->zoom(), 0.4);

    press(violin.form().skip_button());
    HistWindow& hist = *plots().histogram_windows()[0];
    hist.field("plotting_Stat").set("Diameter (nm)");
    hist.field("split").set("Lane");  // three lanes x two samples: scale 6
    hist.field("axes").set_bool(true);
    EXPECT_EQ(press(hist.form().plot_button()).err, "");
    ASSERT_EQ(plots().viewers().size(), 2u);
    EXPECT_EQ(title_of(plots().viewers()[1]->toplevel()), "Custom Histogram A: Zoom in, S: Zoom out");
    EXPECT_DOUBLE_EQ(plots().viewers()[1]->zoom(), 0.25);

    // A bin width of 0 or less is refused before anything is drawn, named in the status line.
    hist.field("bin_size").set("-5");
    const Press refused = press(hist.form().plot_button());
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "vesiq: \"Bin Size\" needs a number above 0, not '-5'\n");
    EXPECT_EQ(hist.form().status().text(), "vesiq: \"Bin Size\" needs a number above 0, not '-5'");
    EXPECT_EQ(plots().viewers().size(), 2u);
    EXPECT_FALSE(busy());
    // Corrected, the next Plot draws again.
    hist.field("bin_size").set("5");
    EXPECT_EQ(press(hist.form().plot_button()).err, "");
    ASSERT_EQ(plots().viewers().size(), 3u);
    // The viewer shows zoom x the figure's full size.
    const GenericPlotWindow& v = *plots().viewers()[2];
    EXPECT_EQ(v.shown_width(), static_cast<int>(0.25 * v.full_width()));
    EXPECT_EQ(tk_->call("winfo", "width", v.toplevel()), std::to_string(v.shown_width()));
}

// Values a parameter does not take, from its own table row: text, and numbers
// just outside its range.
V bad_values(const figures::ParamInfo& p) {
    const auto text = [](double v) {
        char buf[32];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    };
    using figures::ParamType;
    if (p.type == ParamType::choice) return {"Percent"};
    if (p.type == ParamType::limits) return {"x"};
    if (p.type != ParamType::whole && p.type != ParamType::real) return {};
    V out = {"x"};
    if (p.range) {
        out.push_back(text(p.range->above_low ? p.range->low : p.range->low - 1));
        if (!p.range->unbounded) out.push_back(text(p.type == ParamType::whole ? p.range->high + 1 : p.range->high * 1.5));
    }
    return out;
}

// Every value parameter of every kind of figure, given values it does not
// take: the window names it by its label in its status line, vesiq-batch by
// its option with exit status 2, and both say the same after the name.
TEST_F(PlotWindowsTest, TheWindowsAndTheHeadlessCommandRefuseTheSameValuesInTheSameWords) {
    using figures::ParamType;
    ScatterWindow& scatter = *plots().scatter_windows()[0];
    press(scatter.form().skip_button());
    ViolinWindow& violin = *plots().violin_windows()[0];
    press(violin.form().skip_button());
    CustomPlotWindow* windows[] = {&scatter, &violin, plots().histogram_windows()[0]};
    int refused = 0;
    for (figures::FigureKind kind : figures::figure_kinds) {
        const figures::FigureKindInfo& k = figures::figure_kind(kind);
        CustomPlotWindow& w = *windows[static_cast<int>(kind)];
        V plot = {std::string(k.word)};
        for (const figures::ParamInfo& p : k.params)
            if (p.type == ParamType::metric) {
                w.field(p.key).set("Diameter (nm)");
                plot.push_back("Diameter (nm)");
            }
        for (const figures::ParamInfo& p : k.params)
            for (const std::string& bad : bad_values(p)) {
                SCOPED_TRACE(std::string(k.word) + " " + std::string(p.key) + " " + bad);
                const std::string says = " needs " + figures::accepted_values(p) + ", not '" + bad + "'";
                // The window: the limits' first entry, or the parameter's field.
                const bool limits = p.type == ParamType::limits;
                tk::Var& field = limits ? w.limit_field(0) : w.field(p.key);
                std::string label(limits ? p.limit_labels[0] : p.label);
                while (label.back() == ':' || label.back() == ' ') label.pop_back();
                const std::string before = field.get();
                field.set(bad);
                const Press pressed = press(w.form().plot_button());
                EXPECT_EQ(w.form().status().text(), "vesiq: \"" + label + "\"" + says);
                EXPECT_EQ(pressed.out, "");
                EXPECT_TRUE(plots().viewers().empty());
                field.set(before);
                // vesiq-batch: the same value after the option.
                V args = {VESIQ_BATCH, dir().string(), "--channel0", "CD81", "--channel1", "CD63"};
                args.insert(args.end(), plot.begin(), plot.end());
                args.insert(args.end(), {std::string(p.option), bad});
                if (limits) args.resize(args.size() + p.limit_labels.size() - 1, "1");
                const batch::testing::Outcome o = batch::testing::run_program(args, folder_.path());
                EXPECT_EQ(o.status, 2);
                EXPECT_NE(o.err.find(std::string(p.option) + says), std::string::npos) << o.err;
                ++refused;
            }
    }
    EXPECT_GE(refused, 10) << "the tables offer values to refuse";
}

TEST_F(PlotWindowsTest, TypedTextIsDataNeverScript) {
    ScatterWindow& w = *plots().scatter_windows()[0];
    const fs::path marker = folder_.path() / "pwned";
    const std::string hostile[] = {"[exec touch " + marker.string() + "]", "$env(HOME)", "{unbalanced", "a\\nb"};
    for (const std::string& text : hostile) {
        // Typed into the drop-down itself, as a user would.
        tk_->call(w.form().row_field(0), "set", text);
        w.field("yAx").set("Circularity");
        const Press p = press(w.form().plot_button());
        // Quoted as typed; a long text cut to its start.
        EXPECT_NE(p.err.find("'" + figures::shortened(text) + "'"), std::string::npos)
            << "the diagnostic quotes the parameter as typed: " << p.err;
        EXPECT_EQ(w.field("xAx").get(), text);
    }
    // Every control of every window, typed into through its widget.
    press(w.form().skip_button());
    ViolinWindow& violin = *plots().violin_windows()[0];
    press(violin.form().skip_button());
    HistWindow& hist = *plots().histogram_windows()[0];
    const std::string script = "[exec touch " + marker.string() + "]";
    for (const PlotForm* f : {&w.form(), &violin.form(), &hist.form()}) {
        for (int i = 0; i < f->rows(); ++i) {
            const std::string cls = tk_->call("winfo", "class", f->row_field(i));
            if (cls == "TCheckbutton") continue;
            tk_->call(f->row_field(i), "delete", 0, "end");
            tk_->call(f->row_field(i), "insert", 0, script);
        }
        const Press p = press(f->plot_button());
        EXPECT_NE(p.err, "") << "nothing can be drawn from these texts";
    }
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(plots().viewers().empty());
}

}  // namespace
}  // namespace vesiq::ui

namespace vesiq::ui {
namespace {

// Every refusal of a plot window is in its status line, one line; what the
// figure routine says on standard output stays there and is on screen too.
TEST_F(PlotWindowsTest, EveryRefusalIsInTheStatusLine) {
    ScatterWindow& scatter = *plots().scatter_windows()[0];
    press(scatter.form().skip_button());
    press(plots().violin_windows()[0]->form().skip_button());
    HistWindow& hist = *plots().histogram_windows()[0];
    hist.field("plotting_Stat").set("Diameter (nm)");
    struct Case {
        CustomPlotWindow* window;
        std::vector<std::pair<std::string, std::string>> fields;  // key, text
        std::string says;                                          // in the status line
        bool on_stdout;                                            // and the same line on standard output
    };
    const Case cases[] = {
        {&scatter, {{"bins", "1e9"}}, "\"Trendline Bins\" needs a whole number from 1 to 10000, not '1e9'", false},
        {&hist, {{"bin_size", "0"}}, "Bin Size", false},
        {&hist, {{"bin_size", "-1"}}, "Bin Size", false},
        {&hist, {{"alpha", "5"}}, "\"Transparency\" needs a number from 0 to 1, not '5'", false},
        {&hist, {{"alpha", "-1"}}, "\"Transparency\" needs a number from 0 to 1, not '-1'", false},
        // One value on both axes: no density can be estimated.
        {&scatter,
         {{"xAx", "Diameter (nm)"}, {"yAx", "Diameter (nm)"}, {"split", "None - Heatmap"}},
         "All Values Same: Cannot Generate Heatmap",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> before;
        for (const auto& [key, text] : c.fields) {
            before.push_back(c.window->field(key).get());
            c.window->field(key).set(text);
        }
        const Press p = press(c.window->form().plot_button());
        const StatusLine& status = c.window->form().status();
        EXPECT_NE(status.text().find(c.says), std::string::npos) << status.text();
        EXPECT_TRUE(status.shows_problem());
        // The last line written on standard output.
        if (c.on_stdout) EXPECT_TRUE(p.out.ends_with(status.text() + "\n")) << p.out;
        else EXPECT_EQ(p.out, "");
        const std::string shown = status.shown_text();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 0);
        EXPECT_FALSE(busy());
        for (std::size_t i = 0; i < c.fields.size(); ++i) c.window->field(c.fields[i].first).set(before[i]);
    }
}

// A Plot computes on a worker thread; Escape (or the status line's Cancel)
// stops it: no figure file, no temporary file, no viewer, and the window
// works again at once.
TEST_F(PlotWindowsTest, EscapeDuringAPlotCancelsItAndLeavesNoFile) {
    ScatterWindow& w = *plots().scatter_windows()[0];
    w.field("xAx").set("Diameter (nm)");
    w.field("yAx").set("Circularity");
    w.field("split").set("None - Heatmap");
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    tk_->update();
    focus_on(*tk_, w.form().row_field(0));
    // Pressed while the figure is certainly being drawn: the worker waits
    // until the Tk thread has handled the key.
    std::atomic<bool> escaped{false};
    bool busy_meanwhile = false, cancel_shown = false;
    const std::string escape = tk_->command([&] {
        busy_meanwhile = busy();
        cancel_shown = tk_->call("winfo", "ismapped", w.form().status().cancel_button()) == "1";
        tk_->call("event", "generate", w.form().row_field(0), "<Escape>");
        escaped = true;
    });
    // The worker touches no Tcl: it only waits. The key comes from an
    // `after` scheduled here, which runs once the Plot's handler waits.
    tk_->call("after", 0, escape);
    BackgroundWork::before_work = [&] {
        for (int i = 0; i < 60000 && !escaped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const Press p = press(w.form().plot_button());
    BackgroundWork::before_work = {};
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(busy_meanwhile);
    EXPECT_TRUE(cancel_shown);
    EXPECT_EQ(w.form().status().text(), CustomPlotWindow::cancelled_text);
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(plots().viewers().empty());
    EXPECT_FALSE(busy());
    EXPECT_EQ(p.err, "");
    // The same Plot again, not cancelled, draws and shows its figure.
    w.field("split").set("None");
    EXPECT_EQ(press(w.form().plot_button()).err, "");
    EXPECT_EQ(plots().viewers().size(), 1u);
}

// Enter presses Plot, Escape Skip (the histogram window has none); the
// parameter and split lists take only their listed values; every window is
// of the class Vesiq and opens inside the screen, away from its corner.
TEST_F(PlotWindowsTest, KeysListsClassAndPlace) {
    // A window opened from the main window, shown away from the screen's corner.
    tk_->call("wm", "geometry", ".", "200x200+800+400");
    tk_->update();
    tk_->call("focus", "-force", ".");
    plots().scatter_windows()[0]->on_close();
    ScatterWindow& scatter = plots().open_scatter(context_);
    tk_->update();
    const auto key = [&](CustomPlotWindow& w, const char* event) {
        focus_on(*tk_, w.form().row_field(0));
        ::testing::internal::CaptureStderr();
        tk_->call("event", "generate", w.form().row_field(0), event);
        tk_->update();
        return ::testing::internal::GetCapturedStderr();
    };
    // Enter with no parameters chosen: Plot runs and refuses.
    EXPECT_NE(key(scatter, "<Return>"), "");
    EXPECT_TRUE(scatter.form().status().shows_problem());
    key(scatter, "<Escape>");
    ASSERT_EQ(plots().violin_windows().size(), 1u);
    key(*plots().violin_windows()[0], "<Escape>");
    ASSERT_EQ(plots().histogram_windows().size(), 1u);
    key(*plots().histogram_windows()[0], "<Escape>");
    EXPECT_EQ(plots().histogram_windows().size(), 1u);

    const int screen_w = std::stoi(tk_->call("winfo", "screenwidth", "."));
    const int screen_h = std::stoi(tk_->call("winfo", "screenheight", "."));
    CustomPlotWindow* windows[] = {&scatter, plots().violin_windows()[0], plots().histogram_windows()[0]};
    for (CustomPlotWindow* w : windows) {
        const std::string top = w->form().toplevel();
        SCOPED_TRACE(top);
        EXPECT_EQ(tk_->call("winfo", "class", top), "Vesiq");
        const int x = std::stoi(tk_->call("winfo", "rootx", top)), y = std::stoi(tk_->call("winfo", "rooty", top));
        const int wd = std::stoi(tk_->call("winfo", "width", top)), ht = std::stoi(tk_->call("winfo", "height", top));
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + wd, screen_w);
        EXPECT_LE(y + ht, screen_h);
        EXPECT_TRUE(x > 0 || y > 0) << "not at the top-left corner";
        // The plotting parameter and split lists: listed values only.
        const std::string box = w->form().row_field(0);
        EXPECT_EQ(tk_->call(box, "instate", "readonly"), "1");
        const std::string value = tk_->call(box, "get");
        focus_on(*tk_, box);
        for (const char* k : {"P", "u", "r", "p", "l", "e"}) tk_->call("event", "generate", box, "<KeyPress>", "-keysym", k);
        tk_->update();
        EXPECT_EQ(tk_->call(box, "get"), value);
    }
}

}  // namespace
}  // namespace vesiq::ui
