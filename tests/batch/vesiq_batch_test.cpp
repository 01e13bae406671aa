// vesiq-batch end to end: the program run on fixture folders with one, two
// and three channels, checked by the files it leaves (names, PNG sizes, the
// workbook's sheets read back by openpyxl, "sample_name.csv"), its standard
// output and its exit status, and its answers to failing folders and wrong
// command lines.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/run_fixture.hpp"
#include "program.hpp"

namespace vesiq::batch {
namespace {

using namespace analysis::testing;
using testing::Outcome;
using testing::run_program;
using testing::slurp;

// Full path of the built program, since run_program starts programs without a PATH search.
const std::string batch = std::string(VESIQ_BINARY_DIR) + "/vesiq-batch";

// The sheet names of a workbook, as Debian's openpyxl reads them.
std::vector<std::string> sheet_names(const fs::path& xlsx, const fs::path& scratch) {
    // The script opens the workbook read-only and prints one sheet name per line, so the names
    // come back in workbook order and a comparison with them checks order as well as membership.
    Outcome o = run_program({VESIQ_PYTHON, "-c",
                             "import sys, openpyxl\n"
                             "for name in openpyxl.load_workbook(sys.argv[1], read_only=True).sheetnames:\n"
                             "    print(name)\n",
                             xlsx.string()},
                            scratch);
    // If the script fails, the list comes back empty and the sheet comparison fails as well; this
    // line shows the Python error.
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> names;
    std::string line;
    for (std::istringstream in(o.out); std::getline(in, line);) names.push_back(line);
    return names;
}

// Each test gets its own temporary folder: the program works on a fixture copy in its "run"
// subfolder, while run_program's capture files sit one level up, so they never show in the
// listings of the run folder.
class BatchTest : public ::testing::Test {
protected:
    fs::path dir() const { return folder_.path() / "run"; }
    // Only the program's path is put in front; the results folder, when a case wants one, is among
    // the arguments the caller passes.
    Outcome run(std::vector<std::string> args) {
        args.insert(args.begin(), batch);
        return run_program(std::move(args), folder_.path());
    }
    vesiq::testing::TempFolder folder_;
};

// Runs four configurations over two fixtures and checks for each the exact set of files left, the
// pixel sizes of the fixed-size figures, the workbook's sheets in order, and the rewritten sample
// names file.
TEST_F(BatchTest, OneTwoAndThreeChannels) {
    using Size = std::pair<int, int>;
    struct Case {
        const char* what;
        const char* fixture;
        std::vector<std::string> args;
        std::map<std::string, Size> pngs;  // exact sizes; {0, 0}: cropped, checked for a limit only
        std::vector<std::string> sheets;
        std::string sample_file;
        std::string out;
        bool sample_statistics = true;  // "Sample Statistics {date time}.xlsx" beside the workbook
    };
    // The four sheets of a run with one channel; runs with more channels add a Stats sheet per
    // named channel and the two sheets by biotype and by marker.
    const std::vector<std::string> one = {"Key Stats", "Sample Parameters", "Overall Cluster Stats", "Dataset Means"};
    // All three cases on three_lanes expect this same file, whatever lanes are excluded or
    // channels named: the second case excludes lane C1, yet its row is still written.
    const std::string three_lanes_file =
        ",Lane,Sample Name,Chip #\n"
        "Chip1_LaneA1_,Chip1_LaneA1_,Sample 10,1\n"
        "Chip1_LaneB1_,Chip1_LaneB1_,Sample 2,2\n"
        "Chip1_LaneC1_,Chip1_LaneC1_,,1\n";  // not in the file before: empty name, chip 1
    // Figure widths are 1.5 inches per sample, plus 3 inches for the marker figures, times the
    // dpi; heights are 5 or 8 inches times the dpi. Three samples at 40 dpi: 1.5 x 3 x 40 = 180 by
    // 5 x 40 = 200; two samples: (3 + 3) x 40 = 240; at 30 dpi, 4.5 x 30 = 135 and (4.5 + 3) x 30
    // = 225, by 8 x 30 = 240.
    const Case cases[] = {
        // Three samples ("", "Sample 10", "Sample 2"), short names: 5 inches high.
        {"one channel",
         "three_lanes",
         {"--channel0", "CD81", "--dpi", "40"},
         {{"Cluster Counts by FOV.png", {180, 200}},  // 1.5 x 3 by 5 inches
          {"Biotype Distribution by Sample.png", {0, 0}},
          {"Normalized Biotype Distribution by Sample.png", {0, 0}}},
         one,
         three_lanes_file,
         ""},
        // Lane C1 excluded: two samples; channels 1 and 2 named.
        {"two channels, one lane excluded",
         "three_lanes",
         {"--channel1", "CD63", "--channel2", "CD9", "--dpi", "40", "--exclude", "Chip1_LaneC1_", "--color-mode",
          "White"},
         {{"Cluster Counts by FOV.png", {120, 200}},  // 1.5 x 2 by 5
          {"Biotype Distribution by Sample.png", {0, 0}},
          {"Normalized Biotype Distribution by Sample.png", {0, 0}},
          {"Marker Positivity by Sample.png", {240, 200}},  // 1.5 x 2 + 3 by 5
          {"Normalized Marker Positivity by Sample.png", {240, 200}}},
         {"Key Stats", "Sample Parameters", "Overall Cluster Stats", "CD63 Stats", "CD9 Stats",
          "Cluster Stats by Biotype", "Cluster Stats by Marker", "Dataset Means"},
         three_lanes_file,
         "deleting lane Chip1_LaneC1_\n"},
        {"three channels, no statistics between samples",
         "three_lanes",
         {"--channel0", "CD81", "--channel1", "CD63", "--channel2", "CD9", "--dpi", "40", "--no-stats"},
         {{"Cluster Counts by FOV.png", {180, 200}},
          {"Biotype Distribution by Sample.png", {0, 0}},
          {"Normalized Biotype Distribution by Sample.png", {0, 0}},
          {"Marker Positivity by Sample.png", {300, 200}},  // 1.5 x 3 + 3 by 5
          {"Normalized Marker Positivity by Sample.png", {300, 200}}},
         {"Key Stats", "Sample Parameters", "Overall Cluster Stats", "CD81 Stats", "CD63 Stats", "CD9 Stats",
          "Cluster Stats by Biotype", "Cluster Stats by Marker", "Dataset Means"},
         three_lanes_file,
         "",
         false},
        // A folder whose files hold two channels; names longer than 15
        // characters make the figures 8 inches high. The names of the file
        // are cleaned as Go cleans them and written back so.
        {"two channels of two-channel files, long names",
         "two_channels",
         {"--channel0", "CD81", "--channel1", "CD63", "--dpi", "30"},
         {{"Cluster Counts by FOV.png", {135, 240}},  // 1.5 x 3 by 8
          {"Biotype Distribution by Sample.png", {0, 0}},
          {"Normalized Biotype Distribution by Sample.png", {0, 0}},
          {"Marker Positivity by Sample.png", {225, 240}},  // 1.5 x 3 + 3 by 8
          {"Normalized Marker Positivity by Sample.png", {225, 240}}},
         {"Key Stats", "Sample Parameters", "Overall Cluster Stats", "CD81 Stats", "CD63 Stats",
          "Cluster Stats by Biotype", "Cluster Stats by Marker", "Dataset Means"},
         ",Lane,Sample Name,Chip #\n"
         "Chip1_LaneA1_,Chip1_LaneA1_,Conditioned Medium 24h,1\n"
         "Chip1_LaneB1_,Chip1_LaneB1_,Conditioned Medium 48h,1\n"
         "Chip1_LaneC1_,Chip1_LaneC1_,Plasma-Donor-3,2\n"
         "Chip1_LaneD1_,Chip1_LaneD1_,Plasma-Donor-3,3\n",
         ""},
    };
    // Each case starts from a fresh copy of its fixture, so files written by one case never count
    // against the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir());
        copy_fixture(c.fixture, dir());
        // The fixture's own files, taken before the run; every one must still be there afterwards,
        // beside the outputs.
        const std::set<std::string> inputs = files_in(dir());
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), dir().string());
        const Outcome o = run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        // Standard output holds only the lane deletion notices, one line per excluded lane, and
        // standard error stays empty on a clean run.
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");

        // The expected folder is the inputs plus, for each figure, its PNG and the CSV of the same
        // stem.
        std::set<std::string> want = inputs;
        for (const auto& [name, size] : c.pngs) {
            want.insert(name);
            // Dropping the four characters ".png": "Cluster Counts by FOV.png" gives "Cluster
            // Counts by FOV_data.csv".
            want.insert(name.substr(0, name.size() - 4) + "_data.csv");  // the numbers it draws
        }
        // Exactly one workbook must be written; the time in its name is the time the other timed
        // names reuse.
        const std::vector<std::string> workbooks = workbooks_in(dir());
        ASSERT_EQ(workbooks.size(), 1u);
        want.insert(workbooks[0]);
        if (c.sample_statistics) {
            // substr(7) drops "Summary" and keeps " Statistics {time}.xlsx", so "Sample" in front
            // gives "Sample Statistics {time}.xlsx".
            want.insert("Sample" + workbooks[0].substr(7));  // with the same time
            want.insert("Sample SuperPlots.png");
            want.insert("Sample SuperPlots_data.csv");
        }
        // The run manifest, named with the workbook's time.
        want.insert("Run Manifest " + workbooks[0].substr(19, workbooks[0].size() - 19 - 5) + ".json");
        // An exact set comparison, so a stray output, a missing one or a hidden temporary file
        // left behind fails the case.
        EXPECT_EQ(files_in(dir()), want);

        for (const auto& [name, size] : c.pngs) {
            // Sizes of {0, 0} mark the figures cropped to their drawn content, whose size depends
            // on the data.
            const auto [w, h] = png_size(dir() / name);
            if (size.first > 0) {
                EXPECT_EQ(w, size.first) << name;
                EXPECT_EQ(h, size.second) << name;
            } else {
                // Cropped to the drawn content: some pixels, and never more
                // than the whole (1.5 n + 5) x 8 inch figure.
                EXPECT_GT(w, 0) << name;
                EXPECT_GT(h, 0) << name;
                // The bounds are written for 40 dpi, and at 30 dpi they are only looser: 50 inches
                // is the width 1.5 n + 5 reaches at n = 30 samples, and 8 inches is the taller of
                // the two figure heights.
                EXPECT_LE(w, 50 * 40) << name;
                EXPECT_LE(h, 8 * 40) << name;
            }
        }
        // Sheet names must match in number and in order.
        EXPECT_EQ(sheet_names(dir() / workbooks[0], folder_.path()), c.sheets);
        // The file is rewritten on every successful run, so it is compared byte for byte with the
        // expected text.
        EXPECT_EQ(slurp(dir() / "sample_name.csv"), c.sample_file);
    }
}

// Two channels with SVG copies, lane names kept as sample names and an explicit order, at 20 dpi
// given in the --dpi=VALUE form.
TEST_F(BatchTest, SvgCopiesKeepLaneNamesAndASampleOrder) {
    copy_fixture("three_lanes", dir());
    // --order names lanes here because every lane is its own sample when lane names are kept; each
    // of the three is given exactly once.
    const Outcome o = run({dir().string(), "--channel0", "CD81", "--channel1", "CD63", "--dpi=20", "--svg",
                           "--keep-lane-names", "--order", "Chip1_LaneC1_", "--order", "Chip1_LaneA1_", "--order",
                           "Chip1_LaneB1_"});
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* figure : {"Cluster Counts by FOV", "Biotype Distribution by Sample",
                               "Normalized Biotype Distribution by Sample", "Marker Positivity by Sample",
                               "Normalized Marker Positivity by Sample"}) {
        // Each SVG comes beside its PNG, not instead of it; finding "<svg" in the text is taken as
        // proof of SVG content.
        EXPECT_TRUE(fs::exists(dir() / (std::string(figure) + ".png"))) << figure;
        const std::string svg = slurp(dir() / (std::string(figure) + ".svg"));
        EXPECT_NE(svg.find("<svg"), std::string::npos) << figure;
    }
    // Every lane's name is its sample name, in the file as well.
    EXPECT_EQ(slurp(dir() / "sample_name.csv"),
              ",Lane,Sample Name,Chip #\n"
              "Chip1_LaneA1_,Chip1_LaneA1_,Chip1_LaneA1_,1\n"
              "Chip1_LaneB1_,Chip1_LaneB1_,Chip1_LaneB1_,2\n"
              "Chip1_LaneC1_,Chip1_LaneC1_,Chip1_LaneC1_,1\n");
}

// Lanes without sample names all go into one unnamed sample, as the windows'
// empty rows do; the run says so once, naming the file, and goes on.
TEST_F(BatchTest, LanesWithoutSampleNamesAreToldOfOnce) {
    // All four cases share one fixture copy; each removes the sample names file and writes it
    // again when the case gives text, so outputs of earlier runs stay in the folder.
    copy_fixture("three_lanes", dir());
    const std::string file = (dir() / "sample_name.csv").string();
    struct Case {
        std::string sample_file;  // "" for none
        std::vector<std::string> options;
        std::string says;         // "" for no warning
    };
    // The expected warnings are prefixes: the first gives the whole sentence, the second stops
    // after the file name and leaves the rest free. A file that names a sample, or
    // --keep-lane-names without any file, gives no warning.
    const Case cases[] = {
        {"", {}, "'" + file + "' does not exist: every lane goes into one unnamed sample; give --keep-lane-names"},
        {",Lane,Sample Name,Chip #\nChip1_LaneA1_,Chip1_LaneA1_,,1\n", {}, "'" + file + "' names no sample: "},
        {"", {"--keep-lane-names"}, ""},
        {",Lane,Sample Name,Chip #\nChip1_LaneA1_,Chip1_LaneA1_,S,1\n", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample_file + (c.options.empty() ? "" : c.options[0]));
        fs::remove(file);
        if (!c.sample_file.empty()) std::ofstream(file) << c.sample_file;
        // Every case runs the same base command line, so the cases differ only in the file and the
        // options.
        std::vector<std::string> args = {dir().string(), "--channel0", "CD81", "--dpi", "20", "--no-standard"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome o = run(args);
        // A missing file or one without names is no failure: the status is 0 in every case.
        EXPECT_EQ(o.status, 0) << o.err;
        if (c.says.empty()) {
            EXPECT_EQ(o.err, "");
        } else {
            // Counting newlines shows the warning is given once and that nothing else reaches
            // standard error.
            EXPECT_TRUE(o.err.starts_with("vesiq-batch: warning: " + c.says)) << o.err;
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        }
    }
}

TEST_F(BatchTest, FailingFoldersExitWithOneAndNameTheProblem) {
    // One failing run per case, checked for status 1, a one-line diagnostic with the given start,
    // no workbook, PNG or hidden file left, and whether the sample names file was replaced.
    struct Case {
        const char* what;
        const char* fixture;  // "" for an empty folder
        std::vector<std::string> args;
        std::string diagnostic;  // the start of standard error
        // "sample_name.csv" written anew: only once every input has been checked and the
        // classification has worked; a run that fails before leaves the user's names alone.
        bool sample_file_written;
        std::string sample_file = "";  // replaces the fixture's "sample_name.csv" when set
    };
    // 40000 characters, more than the 32767 an xlsx cell can hold, ending in "_FOV1" like the
    // fixture's dataset names.
    const std::string long_dataset = std::string(40000, 'L') + "_FOV1";
    // sample_file_written is false in every case, so each failure must come before the sample
    // names are written.
    const Case cases[] = {
        {"no cluster result file", "", {"--channel0", "CD81"}, "vesiq-batch: results folder", false},
        {"a channel the files lack",
         "two_channels",
         {"--channel0", "CD81", "--channel2", "CD9"},
         "vesiq-batch: preProcess: ",
         false},
        {"an unknown lane to exclude",
         "three_lanes",
         {"--channel0", "CD81", "--exclude", "Chip9_LaneZ9_"},
         "vesiq-batch: --exclude: no lane 'Chip9_LaneZ9_'",
         false},
        {"every lane excluded",
         "two_channels",
         {"--channel0", "CD81", "--exclude", "Chip1_LaneA1_", "--exclude", "Chip1_LaneB1_", "--exclude",
          "Chip1_LaneC1_", "--exclude", "Chip1_LaneD1_"},
         "vesiq-batch: no lane is included",
         false},
        {"an order that leaves a sample out",
         "three_lanes",
         {"--channel0", "CD81", "--order", "Sample 2", "--order", "Sample 10"},
         "vesiq-batch: --order: every sample of the run must be given once; missing ''",  // lane C1
         false},
        // Known before the first figure: nothing is written at all.
        {"a palette too short for three channels' biotypes",
         "three_lanes",
         {"--channel0", "CD81", "--channel1", "CD63", "--channel2", "CD9", "--dpi", "20"},
         "vesiq-batch: stackedHists: ",
         false},
        {"figures too large for the resolution", "three_lanes", {"--channel0", "CD81", "--dpi", "20000"},
         "vesiq-batch: clusterCount: figure of ", false},
        {"a dataset name too long for a workbook cell", "three_lanes", {"--channel0", "CD81", "--dpi", "20"},
         "vesiq-batch: summaryStats: ", false},
        // An existing "sample_name.csv" that cannot be read is never replaced by blank names.
        {"sample names with a short row", "three_lanes", {"--channel0", "CD81", "--dpi", "20"},
         "vesiq-batch: cannot read the sample names: ", false,
         ",Lane,Sample Name,Chip #\nChip1_LaneA1_,Chip1_LaneA1_,S1\n"},
        {"sample names with an unclosed quote", "three_lanes", {"--channel0", "CD81", "--dpi", "20"},
         "vesiq-batch: cannot read the sample names: ", false,
         ",Lane,Sample Name,Chip #\nChip1_LaneA1_,Chip1_LaneA1_,\"S1,1\n"},
        {"sample names without the chip column", "three_lanes", {"--channel0", "CD81", "--dpi", "20"},
         "vesiq-batch: cannot read the sample names: ", false, ",Lane,Sample Name\nChip1_LaneA1_,Chip1_LaneA1_,S1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir());
        // An empty fixture name stands for an empty folder.
        if (*c.fixture) copy_fixture(c.fixture, dir());
        else fs::create_directories(dir());
        // A case's own sample names text replaces the fixture's file before the run.
        if (!c.sample_file.empty()) std::ofstream(dir() / "sample_name.csv") << c.sample_file;
        // Only the long-name case edits the results file before the run.
        if (std::string(c.what).starts_with("a dataset name")) {
            const fs::path results = dir() / "batch1_results_batch.csv";
            std::string text = slurp(results);
            const std::string first = "Chip1_LaneA1_FOV1,";
            // The count first.size() - 1 leaves out the trailing comma, so "Chip1_LaneA1_FOV1" is
            // swapped for the long name and the comma that ends the field stays; the dataset must
            // be in the file, as find's result is used unchecked.
            text.replace(text.find(first), first.size() - 1, long_dataset);
            std::ofstream(results) << text;
        }
        // The fixtures' files differ from what Go writes for them (a lane
        // added, names cleaned), so a rewritten file shows.
        const std::string before = *c.fixture ? slurp(dir() / "sample_name.csv") : "";
        // Only the palette case writes a palette file, with two sample colours, which the case's
        // name calls too short for three channels' biotypes.
        if (std::string(c.what).starts_with("a palette"))
            std::ofstream(dir() / "palette.json")
                << R"({"sample_palette": ["#112233", "#445566"], "sample_trendline_palette": ["#000000"]})";
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), dir().string());
        const Outcome o = run(args);
        // Status 1 marks a run that failed on its data, unlike the 2 of a wrong command line.
        EXPECT_EQ(o.status, 1);
        EXPECT_TRUE(o.err.starts_with(c.diagnostic)) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line: " << o.err;
        // A rewrite means the file exists and differs from before, so a missing file counts as not
        // rewritten.
        const bool rewritten = fs::exists(dir() / "sample_name.csv") && slurp(dir() / "sample_name.csv") != before;
        EXPECT_EQ(rewritten, c.sample_file_written);
        // For unreadable sample names the diagnostic must name a line of the file; the case
        // without the chip column is exempt from that check.
        if (!c.sample_file.empty()) {
            const std::string line = "sample_name.csv: line ";
            if (!std::string(c.what).ends_with("chip column")) {
                EXPECT_NE(o.err.find(line), std::string::npos) << o.err;
            }
        }
        // Whatever the failure, no workbook, no PNG and no hidden temporary file is left.
        EXPECT_TRUE(workbooks_in(dir()).empty());
        for (const std::string& name : files_in(dir()))
            EXPECT_FALSE(name.ends_with(".png") || name.starts_with(".")) << name;
        // The deletion notices are printed as each lane is excluded, before the run finds no lane
        // left, so that case alone has standard output.
        if (std::string(c.what).starts_with("every lane")) {
            EXPECT_EQ(o.out,
                      "deleting lane Chip1_LaneA1_\ndeleting lane Chip1_LaneB1_\n"
                      "deleting lane Chip1_LaneC1_\ndeleting lane Chip1_LaneD1_\n");
        } else {
            EXPECT_EQ(o.out, "");
        }
    }
}

TEST_F(BatchTest, WrongCommandLinesExitWithTwoAndWriteNothing) {
    // Every case runs against this one copy, which must come through all of them unchanged.
    copy_fixture("three_lanes", dir());
    // Old enough that a rewrite would show even if the bytes came out the same.
    const auto stale = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(dir() / "sample_name.csv", stale);
    const std::string d = dir().string();
    struct Case {
        std::vector<std::string> args;
        std::string says;  // part of the diagnostic, in the user's terms
    };
    // ch is a valid command line, folder and one channel; with() appends a case's extra arguments,
    // so each such case differs from it by a single mistake.
    const std::vector<std::string> ch = {d, "--channel0", "CD81"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = ch;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // Each says is a fragment searched anywhere in standard error, so a short one such as "not
    // '0'" pins only the part that matters to that case.
    const Case cases[] = {
        {{}, "no results folder given"},
        {{"--channel0", "CD81"}, "no results folder given"},
        {{d, "--channel0"}, "--channel0 needs a value"},
        {{d}, "no channel named"},
        {{d, "--channel1", ""}, "no channel named"},
        {with({"--dpi", "many"}), "--dpi needs a whole number from 1 to"},
        {with({"--dpi", "0"}), "not '0'"},
        {with({"--dpi", "-300"}), "not '-300'"},
        {with({"--dpi", "40000"}), "pixels a side"},  // no figure can be that large
        {with({"--colour-mode", "Black"}), "unknown option '--colour-mode'"},
        {with({"--color-mode", "black"}), "--color-mode is 'Black' or 'White', not 'black'"},
        {with({"--color-mode", "Dark"}), "not 'Dark'"},
        {with({"--svg=yes"}), "--svg takes no value"},
        {{d, d, "--channel0", "CD81"}, "more than one results folder"},
        // Plot options without their plot, or on the wrong one.
        {with({"--bins", "5"}), "--bins is a plot option"},
        {with({"--no-legend", "--hist", "Skew"}), "--no-legend is a plot option"},
        {with({"--violin", "Skew", "--bins", "5"}), "--bins is not an option of --violin"},
        {with({"--hist", "Skew", "--trendline"}), "--trendline is not an option of --hist"},
        {with({"--hist", "Skew", "--svg"}), "--svg is a run option: give it before the first plot"},
        {with({"--hist", "Skew", "--wide"}), "unknown option '--wide' after --hist"},
        {with({"--hist"}), "--hist needs a plotting parameter"},
        {with({"--scatter", "Skew"}), "--scatter needs two plotting parameters"},
        {with({"--scatter", "Skew", "--hist", "Skew"}), "--scatter needs two plotting parameters"},
        {with({"--violin", "--split", "Lane"}), "--violin needs a plotting parameter before its options"},
        {with({"--hist", "Diameter", "(nm)"}), "unexpected '(nm)' after --hist 'Diameter'"},
        // Numbers.
        {with({"--scatter", "Skew", "Circularity", "--alpha", "half"}),
         "--alpha needs a number from 0 to 1, not 'half'"},
        {with({"--hist", "Skew", "--alpha", "2"}), "--alpha needs a number from 0 to 1, not '2'"},
        {with({"--scatter", "Skew", "Circularity", "--bins", "1e9"}), "--bins needs a whole number from 1 to 10000"},
        {with({"--hist", "Skew", "--bin-size", "0"}), "--bin-size needs a number above 0, not '0'"},
        {with({"--hist", "Skew", "--stat", "Percent"}), "--stat needs 'Percentage' or 'Count', not 'Percent'"},
        // An option that takes one value, given twice.
        {with({"--channel0", "CD9"}), "--channel0 is given more than once"},
        {with({"--hist", "Skew", "--bin-size", "5", "--bin-size", "6"}), "--bin-size is given more than once"},
        {with({"--scatter", "Skew", "Circularity", "--bins", "ten"}), "--bins needs a whole number"},
        {with({"--scatter", "Skew", "Circularity", "--trendline", "--bins", "0"}), "from 1 to"},
        {with({"--hist", "Skew", "--bin-size", "1,5"}), "--bin-size needs a number above 0, not '1,5'"},
        {with({"--hist", "Skew", "--alpha"}), "--alpha needs a value"},
        {with({"--hist", "Skew", "--limits", "0", "x"}), "--limits needs a number, not 'x'"},
        {with({"--hist", "Skew", "--limits", "nan", "1"}), "not 'nan'"},
        // --limits with the wrong count, or beside --auto-scale.
        {with({"--hist", "Skew", "--limits", "0"}), "--limits needs 2 numbers (XMIN XMAX), not 1"},
        {with({"--hist", "Skew", "--limits", "0", "1", "2", "3"}), "--limits needs 2 numbers (XMIN XMAX), not 4"},
        {with({"--scatter", "Skew", "Circularity", "--limits", "0", "1", "--alpha", "1"}),
         "--limits needs 4 numbers (XMIN XMAX YMIN YMAX), not 2"},
        {with({"--scatter", "Skew", "Circularity", "--limits"}), "--limits needs a value"},
        {with({"--hist", "Skew", "--auto-scale", "--limits", "0", "1"}), "--auto-scale and --limits exclude each other"},
        // A later plot's mistake stops the run before the earlier plot is drawn.
        {with({"--violin", "Skew", "--hist", "Skew", "--log=yes"}), "--log takes no value"},
    };
    for (const Case& c : cases) {
        std::string line;
        // The trace shows the case's arguments joined by spaces.
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Outcome o = run(c.args);
        // Status 2 marks a wrong command line; standard output stays empty and standard error is
        // one line that names the mistake and points to --help.
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(o.err.starts_with("vesiq-batch: ")) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--help"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line: " << o.err;
    }
    // After every case the folder holds only the two fixture files, both identical to the fixture
    // sources, and the names file keeps its old time.
    EXPECT_EQ(files_in(dir()), (std::set<std::string>{"batch1_results_batch.csv", "sample_name.csv"}));
    EXPECT_EQ(slurp(dir() / "sample_name.csv"), slurp(fs::path(VESIQ_FIXTURES) / "batch/three_lanes/sample_name.csv"));
    EXPECT_EQ(fs::last_write_time(dir() / "sample_name.csv"), stale);
    EXPECT_EQ(slurp(dir() / "batch1_results_batch.csv"),
              slurp(fs::path(VESIQ_FIXTURES) / "batch/three_lanes/batch1_results_batch.csv"));
}

// Interrupted while a file is being written: the hidden temporary file goes
// with the program, which ends with 128 + the signal number.
TEST_F(BatchTest, AnInterruptedRunLeavesNoTemporaryFile) {
    // Each signal goes to a fresh run over a fresh copy of the fixture.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove_all(dir());
        copy_fixture("three_lanes", dir());
        const fs::path out = folder_.path() / "out.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both streams go to one file, the second opened in append mode, so what a run printed
        // before ending early can be shown in the failure message.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<std::string> args = {batch, dir().string(), "--channel0", "CD81", "--channel1", "CD63", "--svg"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // ASSERT stops the test if the program cannot start at all.
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Wait for a temporary file to show, then interrupt.
        bool seen = false;
        int status = 0;
        // waitpid with WNOHANG returns 0 while the child still runs; the listing is checked every
        // 200 microseconds, a name starting with "." counts as a temporary file, and the signal is
        // sent as soon as one is seen.
        while (!seen && ::waitpid(pid, &status, WNOHANG) == 0) {
            for (const std::string& name : files_in(dir())) seen |= name.starts_with(".");
            if (seen) ::kill(pid, signal);
            else ::usleep(200);
        }
        // After the signal, a blocking wait collects the child's status; a child that ended on its
        // own was already collected by the WNOHANG call.
        if (seen) {
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        }
        if (!seen) {
            ADD_FAILURE() << "the run ended before a temporary file was seen: " << slurp(out);
            continue;
        }
        // A normal exit rather than death by the signal shows the program handled it; the status
        // is then 128 plus the signal number, 130 for SIGINT.
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal: no handler";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        // No hidden file may remain once the handler has run.
        for (const std::string& name : files_in(dir())) EXPECT_FALSE(name.starts_with(".")) << name;
    }
}

TEST_F(BatchTest, HelpDescribesEveryOption) {
    // Also where it stands among a plot's options.
    const Outcome among_plots = run({"some folder", "--hist", "--help"});
    EXPECT_EQ(among_plots.status, 0) << among_plots.err;
    EXPECT_TRUE(among_plots.out.starts_with("Usage: vesiq-batch FOLDER")) << among_plots.out;
    const Outcome o = run({"--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(o.out.starts_with("Usage: vesiq-batch FOLDER")) << o.out;
    // Each string must occur somewhere in the help, including both forms of --limits, the sample
    // names file and the exit status section.
    for (const char* option : {"--channel0", "--channel1", "--channel2", "--color-mode", "--svg", "--dpi", "--exclude",
                               "--keep-lane-names", "--order", "--timings", "--progress", "--no-standard", "--no-stats", "--version",
                               "--scatter X Y", "--violin P", "--hist P", "--split S", "--trendline", "--bins N",
                               "--auto-scale", "--limits XMIN XMAX YMIN YMAX", "--limits XMIN XMAX", "--alpha A",
                               "--no-legend", "--log", "--stat T", "--bin-size B", "sample_name.csv", "Exit status"})
        EXPECT_NE(o.out.find(option), std::string::npos) << option;
}

// The manual page is written by hand: every option --help names must be in it
// (a new switch added to the program and not to the page fails here).
TEST_F(BatchTest, ManualPageNamesEveryOptionOfTheHelp) {
    // The option names are taken from --help itself, so the check follows the help without a
    // separate list.
    const Outcome o = run({"--help"});
    ASSERT_EQ(o.status, 0);
    const std::string page = slurp(fs::path(VESIQ_SOURCE_DIR) / "doc/vesiq-batch.1");
    ASSERT_FALSE(page.empty());
    std::set<std::string> options;
    // Each "--" found is extended over letters, digits and "-": "--limits XMIN XMAX" yields
    // "--limits", and a "--" with nothing of that kind after it is skipped.
    for (std::size_t at = o.out.find("--"); at != std::string::npos; at = o.out.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < o.out.size() && (std::isalnum(static_cast<unsigned char>(o.out[end])) || o.out[end] == '-')) ++end;
        if (end > at + 2) options.insert(o.out.substr(at, end - at));
    }
    EXPECT_GT(options.size(), 20u);  // the scan found the options, not nothing
    for (const std::string& option : options) {
        std::string escaped;  // as roff writes it: every '-' as "\-"
        // For example "--no-stats" is looked for as "\-\-no\-stats".
        for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find(escaped), std::string::npos) << option << " is not in doc/vesiq-batch.1";
    }
}

// --timings writes one timing line per step to standard error and leaves standard output empty.
TEST_F(BatchTest, TimingsGoToStandardErrorOnly) {
    copy_fixture("three_lanes", dir());
    const Outcome o = run({dir().string(), "--channel0", "CD81", "--channel1", "CD63", "--dpi", "20", "--timings"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    // Searching for a newline, the step and a space means each step must start a line after an
    // earlier one, and a step name cannot match inside a longer name.
    for (const char* step : {"load_results", "preProcess", "lanelens", "clusterCount", "stackedHists", "summaryStats",
                             "graph_params", "mergedHists"})
        EXPECT_NE(o.err.find(std::string("\n") + step + " "), std::string::npos) << step << " in " << o.err;
}

}  // namespace
}  // namespace vesiq::batch
