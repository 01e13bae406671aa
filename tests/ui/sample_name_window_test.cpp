// The Experiment Details window under a real Tk (run under Xvfb), on results
// folders read by the real loading: layout, prefill, Go and its file, the
// hand-over, failures, hostile text, and the scrolling list.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "details_fixture.hpp"
#include "tk/theme.hpp"

namespace vesiq::ui::testing {
namespace {

std::vector<std::string> texts(const table::Table& t, const char* column) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.rows(); ++i) out.push_back(t.col(column).format(i));
    return out;
}

std::set<std::string> lanes_of(const table::Table& clusters) {
    const auto v = texts(clusters, "Lane");
    return {v.begin(), v.end()};
}

using V = std::vector<std::string>;

TEST_F(DetailsTest, LayoutTextsAndDefaults) {
    write_results({"A1_", "B22_", "C3_"});
    SampleNameWindow& w = open();

    EXPECT_EQ(tk_->call("wm", "title", w.toplevel()), "Experiment Details");
    EXPECT_EQ(tk_->call("winfo", "class", w.toplevel()), "Vesiq");
    EXPECT_EQ(cget(w.heading_group(), "-text"), "Enter Sample Name and Chip #:");
    EXPECT_EQ(cget(w.heading_group(), "-padding"), "15");
    const char* headings[] = {"Lane", "Sample Name", "Chip #"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cget(w.heading_label(i), "-text"), headings[i]);
        EXPECT_EQ(cget(w.heading_label(i), "-width"), "30");
    }
    // "Lane" at the left, the other two at the right, in this order.
    EXPECT_LT(winfo("rootx", w.heading_label(0)), winfo("rootx", w.heading_label(1)));
    EXPECT_LT(winfo("rootx", w.heading_label(1)), winfo("rootx", w.heading_label(2)));

    const ScrollList& list = w.lane_list();
    EXPECT_EQ(cget(list.start_label(), "-text"), "Start");
    EXPECT_EQ(cget(list.stop_label(), "-text"), "Stop");
    EXPECT_EQ(cget(list.start_label(), "-width"), "30");
    EXPECT_EQ(cget(list.stop_label(), "-width"), "30");
    EXPECT_LT(winfo("rooty", list.start_label()), winfo("rooty", w.lane_label(0)));
    EXPECT_GT(winfo("rooty", list.stop_label()), winfo("rooty", w.lane_label(2)));
    EXPECT_EQ(cget(list.scrollbar(), "-orient"), "vertical");
    EXPECT_GT(winfo("rootx", list.scrollbar()), winfo("rootx", list.canvas()));
    EXPECT_EQ(tk_->call("ttk::style", "lookup", ScrollList::scrollbar_style, "-gripcount"), "3");
    EXPECT_EQ(tk_->call("ttk::style", "lookup", ScrollList::scrollbar_style, "-troughcolor"), "#000000");

    // One row per lane in lane-list order, fresh values without a prefill;
    // the lane labels as wide as the longest name, so the fields line up.
    ASSERT_EQ(w.lanes(), (V{"A1_", "B22_", "C3_"}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cget(w.lane_label(i), "-text"), w.lanes()[i]);
        EXPECT_EQ(cget(w.lane_label(i), "-width"), "-4");
        EXPECT_EQ(cget(w.include_box(i), "-text"), "");
        EXPECT_EQ(w.include_field(i).get(), "1");
        EXPECT_EQ(tk_->call(w.name_entry(i), "get"), "");
        EXPECT_EQ(tk_->call(w.chip_entry(i), "get"), "1");
        EXPECT_EQ(winfo("rootx", w.name_entry(i)), winfo("rootx", w.name_entry(0)));
        EXPECT_EQ(winfo("rootx", w.chip_entry(i)), winfo("rootx", w.chip_entry(0)));
    }
    // Each field starts below its heading.
    EXPECT_NEAR(winfo("rootx", w.name_entry(0)), winfo("rootx", w.heading_label(1)), 1);
    EXPECT_NEAR(winfo("rootx", w.chip_entry(0)), winfo("rootx", w.heading_label(2)), 1);
    EXPECT_EQ(winfo("rooty", w.lane_label(1)) - winfo("rooty", w.lane_label(0)),
              winfo("rooty", w.lane_label(2)) - winfo("rooty", w.lane_label(1)));

    // The run options and their defaults.
    EXPECT_EQ(cget(w.show_graphs_box(), "-text"), "Show Graphs?");
    EXPECT_EQ(cget(w.keep_lane_names_box(), "-text"), "Keep Lane Names as Sample Names");
    EXPECT_EQ(cget(w.choose_order_box(), "-text"), "Choose Sample Order: (Alphabetical otherwise)");
    EXPECT_EQ(w.show_graphs_field().get(), "1");
    EXPECT_EQ(w.keep_lane_names_field().get(), "0");
    EXPECT_EQ(w.choose_order_field().get(), "1");
    EXPECT_EQ(cget(w.sample_statistics_box(), "-text"), "Sample statistics");
    EXPECT_EQ(w.sample_statistics_field().get(), "1");
    EXPECT_EQ(cget(w.resolution_label(), "-text"), "Resolution (DPI)");
    EXPECT_EQ(cget(w.resolution_label(), "-width"), "30");
    EXPECT_EQ(tk_->call(w.resolution_entry(), "get"), "300");

    EXPECT_EQ(cget(w.logo_label(), "-image"), logo_->name());
    EXPECT_EQ(cget(w.go_button(), "-text"), "Go");
    EXPECT_EQ(cget(w.go_button(), "-width"), "6");
    EXPECT_EQ(cget(w.go_button(), "-style"), tk::success_button);
    // Go at the right edge, below the logo, below the options.
    EXPECT_GT(winfo("rooty", w.go_button()), winfo("rooty", w.logo_label()));
    EXPECT_GT(winfo("rooty", w.logo_label()), winfo("rooty", w.resolution_entry()));
    EXPECT_GT(winfo("rootx", w.go_button()), winfo("rootx", w.resolution_entry()));
}

TEST_F(DetailsTest, LongLaneNamesPushTheFieldsRightAndTheyShareTheRest) {
    const std::string long_lane = "Lane_with_a_rather_long_name_from_the_microscope_WWWW_";
    write_results({"A_", long_lane});
    SampleNameWindow& w = open();
    const ScrollList& list = w.lane_list();
    ASSERT_EQ(w.lanes()[1], long_lane);
    EXPECT_EQ(cget(w.lane_label(0), "-width"), std::to_string(-static_cast<int>(long_lane.size())));
    // The long name is not cut, and the fields of both rows start after it.
    EXPECT_GE(winfo("width", w.lane_label(1)), std::stoi(tk_->call("font", "measure", "TkDefaultFont", long_lane)));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_GT(winfo("rootx", w.name_entry(i)), winfo("rootx", w.lane_label(1)) + winfo("width", w.lane_label(1)));
        EXPECT_EQ(winfo("rootx", w.name_entry(i)), winfo("rootx", w.name_entry(0)));
    }
    auto column_width = [&](int column) {
        return std::stoi(tk_->split_list(tk_->call("grid", "bbox", list.rows(), column, 0)).at(2));
    };
    EXPECT_NEAR(column_width(2), column_width(3), 1);  // the odd pixel goes to one of them
}

TEST_F(DetailsTest, GoWritesTheFilePrintsExclusionsAndHandsOnTheRest) {
    write_results({"A1_", "B2_", "C3_"});
    SampleNameWindow& w = open();
    type(w.name_entry(0), "Plasma 1");
    type(w.name_entry(1), "x/y:z");
    type(w.name_entry(2), "Serum, \"old\"");
    type(w.chip_entry(0), "2");
    type(w.chip_entry(1), "2.7");
    type(w.chip_entry(2), "3");
    tk_->call(w.include_box(1), "invoke");  // untick B2_
    ASSERT_EQ(w.include_field(1).get(), "0");

    GoResult r = press_go(w);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "deleting lane B2_\n");
    // Every lane, the unticked one too; empty first heading; quoting.
    EXPECT_EQ(read_file(sample_file()),
              ",Lane,Sample Name,Chip #\n"
              "A1_,A1_,Plasma 1,2\n"
              "B2_,B2_,x-y-z,2\n"
              "C3_,C3_,\"Serum, \"\"old\"\"\",3\n");
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_.path())) ++entries;
    EXPECT_EQ(entries, 2);

    // "Choose Sample Order" is ticked: the order context goes to the Sample
    // Order window, without the excluded lane.
    ASSERT_EQ(to_order_.size(), 1u);
    EXPECT_TRUE(to_run_.empty());
    const OrderParams& p = to_order_[0];
    EXPECT_EQ(p.samples.names(), (V{"", "Lane", "Sample Name", "Chip #"}));
    EXPECT_EQ(texts(p.samples, ""), (V{"A1_", "C3_"}));
    EXPECT_EQ(texts(p.samples, "Lane"), (V{"A1_", "C3_"}));
    EXPECT_EQ(texts(p.samples, "Sample Name"), (V{"Plasma 1", "Serum, \"old\""}));
    EXPECT_EQ(p.samples.col("Chip #").type(), table::ColumnType::whole);
    EXPECT_EQ(p.samples.col("Chip #").wholes(), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(p.clusters.rows(), 8u);
    EXPECT_EQ(lanes_of(p.clusters), (std::set<std::string>{"A1_", "C3_"}));
    EXPECT_EQ(p.channels, data::make_channel_map("CD81", "CD63", ""));
    EXPECT_EQ(p.output.folder, folder_.text());
    EXPECT_EQ(p.output.resolution_dpi, 300);
    EXPECT_EQ(p.output.color_mode, data::ColorMode::black);
    EXPECT_TRUE(p.output.svg);
    EXPECT_EQ(p.logo, logo_->name());
    EXPECT_TRUE(p.show_graphs);
    EXPECT_TRUE(p.sample_statistics);
    EXPECT_EQ(p.output.palettes, data::builtin_palettes());

    // The window stays as it was, ready for another Go.
    EXPECT_EQ(tk_->call("winfo", "exists", w.toplevel()), "1");
    EXPECT_EQ(tk_->call(w.name_entry(1), "get"), "x/y:z");
    EXPECT_EQ(tk_->call(w.chip_entry(1), "get"), "2.7");
}

TEST_F(DetailsTest, OptionsShapeTheHandOver) {
    write_results({"A1:B/2_", "C3_"});
    SampleNameWindow& w = open("White");
    type(w.name_entry(0), "ignored");
    tk_->call(w.keep_lane_names_box(), "invoke");
    tk_->call(w.show_graphs_box(), "invoke");
    tk_->call(w.choose_order_box(), "invoke");
    tk_->call(w.sample_statistics_box(), "invoke");
    type(w.resolution_entry(), "150.9");

    GoResult r = press_go(w);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(sample_file()),
              ",Lane,Sample Name,Chip #\n"
              "A1:B/2_,A1:B/2_,A1-B-2_,1\n"
              "C3_,C3_,C3_,1\n");
    // Without "Choose Sample Order" the run starts directly.
    EXPECT_TRUE(to_order_.empty());
    ASSERT_EQ(to_run_.size(), 1u);
    const OrderParams& p = to_run_[0];
    EXPECT_EQ(texts(p.samples, "Sample Name"), (V{"A1-B-2_", "C3_"}));
    EXPECT_EQ(p.output.resolution_dpi, 150);
    EXPECT_FALSE(p.show_graphs);
    EXPECT_FALSE(p.sample_statistics);
    EXPECT_EQ(p.output.color_mode, data::ColorMode::white);
    EXPECT_EQ(p.clusters.rows(), 8u);
}

TEST_F(DetailsTest, EveryGoStartsFromTheTableAsLoadedAndReadsThePathFieldAnew) {
    write_results({"A1_", "B2_", "C3_"});
    SampleNameWindow& w = open();
    tk_->call(w.include_box(1), "invoke");
    EXPECT_EQ(press_go(w).out, "deleting lane B2_\n");
    tk_->call(w.include_box(1), "invoke");  // ticked again
    tk_->call(w.include_box(2), "invoke");
    EXPECT_EQ(press_go(w).out, "deleting lane C3_\n");
    ASSERT_EQ(to_order_.size(), 2u);
    EXPECT_EQ(lanes_of(to_order_[1].clusters), (std::set<std::string>{"A1_", "B2_"}));
    EXPECT_EQ(to_order_[1].clusters.rows(), 8u);

    // The folder the results came from, whatever the start window's path field reads at Go.
    const fs::path other = folder_.path() / "other";
    fs::create_directories(other);
    path_->set(other.string());
    EXPECT_EQ(press_go(w).err, "");
    ASSERT_EQ(to_order_.size(), 3u);
    EXPECT_EQ(to_order_[2].output.folder, folder_.text());
    EXPECT_EQ(read_file(folder_.path() / "sample_name.csv"),
              ",Lane,Sample Name,Chip #\nA1_,A1_,,1\nB2_,B2_,,1\nC3_,C3_,,1\n");
    EXPECT_TRUE(fs::is_empty(other));
}

TEST_F(DetailsTest, WithATableSourceGoHandsTheTableOverAndALaterGoLoadsAgain) {
    write_results({"A1_", "B2_", "C3_"});
    SampleNameWindow& w = open();
    int loads = 0;
    w.set_table_source([&] {
        ++loads;
        return load().clusters;
    });
    auto shares_nothing = [](const table::Table& t) {
        return std::none_of(t.begin(), t.end(), [](const table::Column& c) { return c.shares_cells(); });
    };

    // A Go that fails after the exclusions keeps the table.
    type(w.resolution_entry(), "high");
    EXPECT_NE(press_go(w).err, "");
    EXPECT_TRUE(w.holds_clusters());
    type(w.resolution_entry(), "300");

    // The first Go hands over the table as loaded, and the window keeps no share of it.
    EXPECT_EQ(press_go(w).err, "");
    ASSERT_EQ(to_order_.size(), 1u);
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(w.holds_clusters());
    EXPECT_EQ(to_order_[0].clusters.rows(), 12u);
    EXPECT_TRUE(shares_nothing(to_order_[0].clusters));

    // Each later Go loads the table again: an excluded lane goes, and comes back when ticked again.
    tk_->call(w.include_box(1), "invoke");
    EXPECT_EQ(press_go(w).out, "deleting lane B2_\n");
    tk_->call(w.include_box(1), "invoke");
    EXPECT_EQ(press_go(w).out, "");
    ASSERT_EQ(to_order_.size(), 3u);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(lanes_of(to_order_[1].clusters), (std::set<std::string>{"A1_", "C3_"}));
    EXPECT_EQ(lanes_of(to_order_[2].clusters), (std::set<std::string>{"A1_", "B2_", "C3_"}));
    EXPECT_EQ(to_order_[2].clusters.rows(), 12u);
    EXPECT_TRUE(shares_nothing(to_order_[2].clusters));
}

TEST_F(DetailsTest, TheNextLoadOfTheFolderPrefillsEveryLane) {
    write_results({"A1_", "B2_"});
    {
        SampleNameWindow& w = open();
        type(w.name_entry(0), "Plasma");
        type(w.name_entry(1), "007");
        type(w.chip_entry(0), "4");
        type(w.chip_entry(1), "-2.7");
        tk_->call(w.include_box(1), "invoke");
        press_go(w);
    }
    // A result file added since brings a lane that the file does not know.
    write_results({"C3_"}, "b_results_batch.csv");
    SampleNameWindow& w = open();
    ASSERT_EQ(w.lanes(), (V{"A1_", "B2_", "C3_"}));
    EXPECT_EQ(tk_->call(w.name_entry(0), "get"), "Plasma");
    EXPECT_EQ(tk_->call(w.chip_entry(0), "get"), "4");
    EXPECT_EQ(tk_->call(w.name_entry(1), "get"), "007");  // an unticked lane keeps its line
    EXPECT_EQ(tk_->call(w.chip_entry(1), "get"), "-2");
    EXPECT_EQ(tk_->call(w.name_entry(2), "get"), "");  // fresh values
    EXPECT_EQ(tk_->call(w.chip_entry(2), "get"), "1");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(w.include_field(i).get(), "1");
}

TEST_F(DetailsTest, PrefillTakesTheFirstRowOfALaneAndIgnoresABadFile) {
    write_results({"A1_", "B2_"});
    struct Case {
        const char* file;
        V names, chips;
    };
    const Case cases[] = {
        // The first row of a lane wins; a text chip is shown as written.
        {",Lane,Sample Name,Chip #\nB2_,B2_,first,x\nB2_,B2_,second,5\n", {"", "first"}, {"1", "x"}},
        // Only the header: no prefill.
        {",Lane,Sample Name,Chip #\n", {"", ""}, {"1", "1"}},
        // Other columns in another order are fine.
        {"Chip #,Note,Sample Name,Lane\n3,n,\"a,b\",A1_\n", {"a,b", ""}, {"3", "1"}},
        // A file without "Chip #" is reported by the loading and ignored.
        {",Lane,Sample Name\nA1_,A1_,S\n", {"", ""}, {"1", "1"}},
    };
    for (const Case& c : cases) {
        folder_.write("sample_name.csv", c.file);
        ::testing::internal::CaptureStderr();
        SampleNameWindow& w = open();
        ::testing::internal::GetCapturedStderr();
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(tk_->call(w.name_entry(i), "get"), c.names[i]) << c.file;
            EXPECT_EQ(tk_->call(w.chip_entry(i), "get"), c.chips[i]) << c.file;
        }
    }
}

// An existing file that cannot be read is told once, and kept as
// "sample_name.csv.bak" before Go writes the new one: the user's names are
// never lost to blanks.
TEST_F(DetailsTest, AnUnreadableSampleFileIsReportedAndKeptAsBak) {
    write_results({"A1_", "B2_"});
    const std::string unreadable = ",Lane,Sample Name,Chip #\nA1_,A1_,\"Plasma,1\n";
    folder_.write("sample_name.csv", unreadable);
    ::testing::internal::CaptureStderr();
    SampleNameWindow& w = open();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("vesiq: cannot read the sample names: " + sample_file().string() + ": line 2"));
    EXPECT_NE(err.find("sample_name.csv.bak"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(tk_->call(w.name_entry(0), "get"), "");
    EXPECT_EQ(read_file(sample_file()), unreadable);  // opening changes nothing

    type(w.name_entry(0), "S1");
    EXPECT_EQ(press_go(w).err, "");
    EXPECT_EQ(read_file(sample_file().string() + ".bak"), unreadable);
    EXPECT_EQ(read_file(sample_file()), ",Lane,Sample Name,Chip #\nA1_,A1_,S1,1\nB2_,B2_,,1\n");
    // A second Go replaces the new file and leaves the kept one alone.
    type(w.name_entry(0), "S2");
    EXPECT_EQ(press_go(w).err, "");
    EXPECT_EQ(read_file(sample_file().string() + ".bak"), unreadable);
    EXPECT_NE(read_file(sample_file()).find("S2"), std::string::npos);
}

TEST_F(DetailsTest, HostileTextIsShownAndWrittenExactly) {
    const V lanes = {"[set ::pwned 1]_", "$env(HOME){x}\\_", "\"q\",c_", "Échantillon µ 日本_"};
    write_results(lanes);
    SampleNameWindow& w = open();
    ASSERT_EQ(w.lanes().size(), 4u);
    const V names = {"[exit 3]", "{unbalanced \\ $x", "a \"b\", c", "Größe–𝛼 😀 中文"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cget(w.lane_label(i), "-text"), w.lanes()[i]);
        type(w.name_entry(i), names[i]);
    }
    // The window sorts lanes by character code; find each name's row.
    GoResult r = press_go(w);
    EXPECT_EQ(r.err, "");
    std::string expected = ",Lane,Sample Name,Chip #\n";
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string lane = table::csv_field(w.lanes()[i]);
        expected += lane + "," + lane + "," + table::csv_field(names[i]) + ",1\n";
    }
    EXPECT_EQ(read_file(sample_file()), expected);
    EXPECT_EQ(tk_->call("info", "exists", "::pwned"), "0");
    ASSERT_EQ(to_order_.size(), 1u);
    EXPECT_EQ(texts(to_order_[0].samples, "Sample Name"), names);

    // Read back exactly at the next load.
    SampleNameWindow& again = open();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(tk_->call(again.name_entry(i), "get"), names[i]);
}

TEST_F(DetailsTest, AChipWithoutANumberStopsBeforeAnythingIsWritten) {
    write_results({"A1_", "B2_"});
    SampleNameWindow& w = open();
    type(w.name_entry(0), "kept");
    press_go(w);
    const std::string before = read_file(sample_file());
    to_order_.clear();

    for (const char* chip : {"abc", "", "1,5", "inf", "0x10", "2 7"}) {
        type(w.name_entry(0), "changed");
        type(w.chip_entry(1), chip);
        tk_->call(w.include_box(0), "invoke");
        GoResult r = press_go(w);
        EXPECT_EQ(r.out, "") << chip;
        EXPECT_EQ(r.err, std::string("vesiq: the chip number of lane 'B2_' is not a number: '") + chip + "'\n");
        EXPECT_EQ(read_file(sample_file()), before) << chip;
        EXPECT_TRUE(to_order_.empty() && to_run_.empty()) << chip;
        // The window is as the user left it, for correction.
        EXPECT_EQ(tk_->call(w.chip_entry(1), "get"), chip);
        EXPECT_EQ(tk_->call(w.name_entry(0), "get"), "changed");
        tk_->call(w.include_box(0), "invoke");
    }
    type(w.chip_entry(1), "5");
    EXPECT_EQ(press_go(w).err, "");
    EXPECT_EQ(to_order_.size(), 1u);
}

TEST_F(DetailsTest, LaterFailuresStopAtTheirStep) {
    write_results({"A1_", "B2_"});
    SampleNameWindow& w = open();

    // A resolution without a number: the file is written and the lanes are
    // excluded, but nothing is handed on.
    type(w.resolution_entry(), "high");
    tk_->call(w.include_box(0), "invoke");
    GoResult r = press_go(w);
    EXPECT_EQ(r.out, "deleting lane A1_\n");
    EXPECT_EQ(r.err, "vesiq: \"Resolution (DPI)\" is not a number: 'high'\n");
    EXPECT_EQ(read_file(sample_file()), ",Lane,Sample Name,Chip #\nA1_,A1_,,1\nB2_,B2_,,1\n");
    EXPECT_TRUE(to_order_.empty() && to_run_.empty());

    // Every lane excluded: the file is written, then Go stops.
    type(w.resolution_entry(), "300");
    type(w.name_entry(1), "S");
    tk_->call(w.include_box(1), "invoke");
    r = press_go(w);
    EXPECT_EQ(r.out, "deleting lane A1_\ndeleting lane B2_\n");
    EXPECT_EQ(r.err, "vesiq: no lane is included\n");
    EXPECT_EQ(read_file(sample_file()), ",Lane,Sample Name,Chip #\nA1_,A1_,,1\nB2_,B2_,S,1\n");
    EXPECT_TRUE(to_order_.empty() && to_run_.empty());

    // A file that cannot be written (a folder stands in its place): nothing excluded, nothing handed on.
    tk_->call(w.include_box(0), "invoke");
    fs::remove(sample_file());
    fs::create_directory(sample_file());
    r = press_go(w);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("sample_name.csv"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    EXPECT_TRUE(to_order_.empty() && to_run_.empty());
    EXPECT_EQ(tk_->call("winfo", "exists", w.toplevel()), "1");
}

TEST_F(DetailsTest, AWindowThatCannotBeBuiltLeavesNothingBehind) {
    write_results({"A1_"});
    const std::string commands_before = tk_->call("info", "commands", "::vesiq_cmd*");
    const std::string children_before = tk_->call("winfo", "children", ".");
    tk_->call("image", "delete", logo_->name());  // the logo is gone: the window cannot be built
    EXPECT_THROW(SampleNameWindow(*tk_, load(), *logo_), tk::Error);
    EXPECT_EQ(tk_->call("winfo", "children", "."), children_before);
    EXPECT_EQ(tk_->call("info", "commands", "::vesiq_cmd*"), commands_before);
}

}  // namespace
}  // namespace vesiq::ui::testing
