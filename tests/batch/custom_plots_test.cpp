// vesiq-batch's custom plots, --progress and --version end to end: the
// program run on the example folder (five samples of two lanes, three
// channels), checked by the files it leaves, its standard output (only the
// figures' console messages) and its standard error.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/run_fixture.hpp"
#include <nlohmann/json.hpp>

#include "program.hpp"

namespace vesiq::batch {
namespace {

using namespace analysis::testing;
using testing::Outcome;
using testing::run_program;
using testing::slurp;

const std::string batch = std::string(VESIQ_BINARY_DIR) + "/vesiq-batch";
const std::string samples[] = {"Cell Media", "Plasma", "Saliva", "Serum", "Urine"};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (std::istringstream in(text); std::getline(in, line);) out.push_back(line);
    return out;
}

class CustomPlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        copy_inputs(fs::path(VESIQ_SOURCE_DIR) / "examples", dir());
        inputs_ = files_in(dir());
        // Old enough that a rewrite shows even when the bytes come out the same.
        fs::last_write_time(dir() / "sample_name.csv", stale_);
    }
    fs::path dir() const { return folder_.path() / "run"; }
    // The run options of every test: the example's three channels, small figures.
    Outcome run(std::vector<std::string> plots, std::vector<std::string> options = {"--no-standard"}) {
        std::vector<std::string> args = {batch,         dir().string(), "--channel0", "CD81", "--channel1",
                                         "CD63",        "--channel2",   "CD9",        "--dpi", "20"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), plots.begin(), plots.end());
        return run_program(std::move(args), folder_.path());
    }
    // The files the run added.
    std::set<std::string> added() const {
        std::set<std::string> out;
        for (const std::string& name : files_in(dir()))
            if (!inputs_.contains(name)) out.insert(name);
        return out;
    }
    // The figures the run added (PNG and SVG files).
    std::set<std::string> written() const {
        std::set<std::string> out;
        for (const std::string& name : added())
            if (name.ends_with(".png") || name.ends_with(".svg")) out.insert(name);
        return out;
    }
    bool sample_file_rewritten() const { return fs::last_write_time(dir() / "sample_name.csv") != stale_; }

    vesiq::testing::TempFolder folder_;
    std::set<std::string> inputs_;
    const fs::file_time_type stale_ = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
};

// Several PLOTs of each kind, each with its own options, under --no-standard:
// exactly their files (named as the figures name them), no standard figure and
// no workbook, "sample_name.csv" still written; standard output holds one
// heatmap message per sample, nothing else.
TEST_F(CustomPlotTest, EachPlotWithItsOwnOptions) {
    const Outcome o = run({// one per sample, manual limits in the names
                           "--scatter", "Diameter (nm)", "Circularity", "--split", "Chip #", "--trendline", "--bins",
                           "5", "--limits", "0", "100", "0", "1", "--alpha", "0.3",
                           // one figure, no legend marker
                           "--violin", "Area (nm^2)", "--split", "Lane", "--log", "--no-legend",
                           // one figure, 2.2 inches per sample
                           "--hist", "Diameter (nm)", "--split", "Biotype", "--stat", "Percentage", "--limits", "20",
                           "80.25",
                           // negative limits are numbers, not options
                           "--hist", "Skew", "--limits", "-5", "0.5", "--no-legend",
                           // the same metric on both axes: the heatmap cannot be estimated
                           "--scatter", "Circularity", "Circularity", "--split", "None - Heatmap", "--no-legend"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");

    std::set<std::string> want = {
        "Area (nm^2) by Sample Name with Lane split_logscale_Violin.png",
        "Diameter (nm) by Sample Name with Biotype split_legend_xmin_20.0_xmax_80.2_Histogram.png",
        "Skew by Sample Name_xmin_-5.0_xmax_0.5_Histogram.png"};
    for (const std::string& s : samples) {
        want.insert("Circularity vs. Diameter (nm) for " + s +
                    " with Chip # split_xmin_0.0_xmax100.0_ymin0.0_ymax1.0_legend.png");
        want.insert("Circularity vs. Circularity for " + s +
                    " colored with Density Heatmap_xmin_0.0_xmax100.0_ymin0.0_ymax100.0.png");
    }
    EXPECT_EQ(written(), want);
    EXPECT_TRUE(sample_file_rewritten());
    // Beside each figure its numbers and its manifest; one run manifest; nothing else.
    std::set<std::string> all = want;
    for (const std::string& png : want) {
        const std::string stem = png.substr(0, png.size() - 4);
        all.insert(stem + "_data.csv");
        all.insert(stem + " Manifest.json");
    }
    std::set<std::string> rest;
    for (const std::string& name : added())
        if (!all.contains(name)) rest.insert(name);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_TRUE(rest.begin()->starts_with("Run Manifest ")) << *rest.begin();

    // The histogram: 8 by 2.2 x 5 inches at 20 dpi; a scatter: 5 by 5 inches.
    EXPECT_EQ(png_size(dir() / "Diameter (nm) by Sample Name with Biotype split_legend_xmin_20.0_xmax_80.2_Histogram.png"),
              std::make_pair(160, 220));
    EXPECT_EQ(png_size(dir() / ("Circularity vs. Diameter (nm) for Plasma with Chip # split_xmin_0.0_xmax100.0_ymin0.0_"
                                "ymax1.0_legend.png")),
              std::make_pair(100, 100));

    const std::vector<std::string> out = lines_of(o.out);
    ASSERT_EQ(out.size(), 5u) << o.out;
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_TRUE(out[i].starts_with("All Values Same: Cannot Generate Heatmap (sample '") &&
                    out[i].ends_with("': all points lie on one straight line)"))
            << out[i];
}

// Without --no-standard the standard figures and the workbook come first, then
// the PLOTs; a PLOT's file replaces the one of an earlier run.
TEST_F(CustomPlotTest, StandardOutputsAndPlotsTogether) {
    const std::vector<std::string> plot = {"--violin", "Skew", "--split", "CD81 Positivity"};
    ASSERT_EQ(run(plot, {}).status, 0);
    const std::string violin = "Skew by Sample Name with CD81 Positivity split_legend_Violin.png";
    std::set<std::string> names = written();
    EXPECT_TRUE(names.contains(violin));
    EXPECT_TRUE(names.contains("Cluster Counts by FOV.png"));
    EXPECT_TRUE(names.contains("Marker Positivity by Sample.png"));
    EXPECT_EQ(workbooks_in(dir()).size(), 1u);

    fs::last_write_time(dir() / violin, stale_);
    const Outcome again = run(plot);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(fs::last_write_time(dir() / violin), stale_);
    EXPECT_EQ(written(), names);               // the same figures again
    EXPECT_EQ(workbooks_in(dir()).size(), 1u);  // --no-standard added no workbook
}

// An unknown plotting or split parameter names itself and the choices on
// standard error, exit 1; the files of the PLOTs before it stay, and the
// PLOTs after it are not drawn. The run manifest, written before the PLOTs,
// says that the run failed and why.
TEST_F(CustomPlotTest, AnUnknownParameterStopsAtItsPlot) {
    const std::string first = "Skew by Sample Name_legend_Violin.png";
    struct Case {
        std::vector<std::string> wrong;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {{"--hist", "Diameter"},
         {"--hist 'Diameter': no plotting parameter 'Diameter'", "'Diameter (nm)'", "'Counts in Channel 2 (CD9)'"}},
        {{"--scatter", "Skew", "diameter (nm)"}, {"no Y axis parameter 'diameter (nm)'", "'Number of localizations'"}},
        // A column of the table that is no listed plotting parameter.
        {{"--violin", "X (nm)"}, {"--violin 'X (nm)': no plotting parameter 'X (nm)'"}},
        {{"--violin", "Skew", "--split", "Chips"},
         {"no split parameter 'Chips'", "'None', 'Biotype', 'Chip #', 'Lane', 'FOV', 'CD81 Positivity'"}},
        // The heatmap is the scatter window's only.
        {{"--hist", "Skew", "--split", "None - Heatmap"}, {"no split parameter 'None - Heatmap'"}},
        {{"--scatter", "Skew", "Skew", "--split", "CD4 Positivity"}, {"'None', 'None - Heatmap', 'Biotype'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says[0]);
        for (const std::string& name : written()) fs::remove(dir() / name);
        std::vector<std::string> plots = {"--violin", "Skew"};
        plots.insert(plots.end(), c.wrong.begin(), c.wrong.end());
        plots.insert(plots.end(), {"--hist", "Skew"});
        const Outcome o = run(plots);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line: " << o.err;
        for (const std::string& part : c.says) EXPECT_NE(o.err.find(part), std::string::npos) << part << " in " << o.err;
        EXPECT_EQ(written(), std::set<std::string>{first});
        std::string manifest;  // the newest: the names carry the time
        for (const std::string& name : added())
            if (name.starts_with("Run Manifest ")) manifest = std::max(manifest, name);
        ASSERT_FALSE(manifest.empty());
        const nlohmann::json m = nlohmann::json::parse(slurp(dir() / manifest));
        ASSERT_TRUE(m["failure"].is_string()) << m["failure"];
        EXPECT_NE(o.err.find(m["failure"].get<std::string>()), std::string::npos) << m["failure"];
    }
}

// A "/" in a name is no path separator: the file stays in the folder, named
// with "_", and standard error says so.
TEST_F(CustomPlotTest, ASlashInATitleIsReplacedAndSaid) {
    std::vector<std::string> args = {batch,  dir().string(), "--channel0", "CD/81",     "--channel1", "CD63",
                                     "--dpi", "20",          "--no-standard", "--hist", "Counts in Channel 0 (CD/81)"};
    const Outcome o = run_program(args, folder_.path());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(written(), std::set<std::string>{
                             "Counts in Channel 0 (CD_81) by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram.png"});
    EXPECT_NE(o.err.find("vesiq-batch: warning: hists: '/' is not a path separator"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

// --progress: each step on standard error as it starts, in order, the PLOTs
// included; standard output stays clean. --no-standard leaves the standard
// steps out.
TEST_F(CustomPlotTest, ProgressGoesToStandardErrorOnly) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> steps;
    };
    const std::vector<std::string> plots = {"--hist", "Skew", "--scatter", "Skew", "Circularity"};
    const Case cases[] = {
        {{"--progress"},
         {"Loading the results folder", "Building the sample table", "Classifying the clusters",
          "Measuring the sample names", "Drawing Cluster Counts by FOV", "Drawing Biotype Distribution by Sample",
          "Writing the summary workbook", "Comparing the samples", "Preparing the plot windows",
          "Drawing Marker Positivity by Sample", "Writing the run manifest", "Drawing --hist 'Skew'",
          "Drawing --scatter 'Skew' 'Circularity'"}},
        {{"--progress", "--no-standard"},
         {"Loading the results folder", "Building the sample table", "Classifying the clusters",
          "Measuring the sample names", "Preparing the plot windows", "Writing the run manifest",
          "Drawing --hist 'Skew'", "Drawing --scatter 'Skew' 'Circularity'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.size());
        const Outcome o = run(plots, c.options);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "");
        std::vector<std::string> want;
        for (const std::string& step : c.steps) want.push_back("vesiq-batch: " + step + " ...");
        EXPECT_EQ(lines_of(o.err), want);
    }
}

// The version comes from the project's version in CMakeLists.txt, for both
// programs; neither needs a display for it.
TEST(VersionTest, BothProgramsTellTheProjectVersion) {
    const std::string cmake = slurp(fs::path(VESIQ_SOURCE_DIR) / "CMakeLists.txt");
    const std::string key = "project(vesiq VERSION ";
    const std::size_t at = cmake.find(key);
    ASSERT_NE(at, std::string::npos);
    const std::string version = cmake.substr(at + key.size(), cmake.find_first_not_of("0123456789.", at + key.size()) -
                                                                  (at + key.size()));
    ASSERT_FALSE(version.empty());

    vesiq::testing::TempFolder scratch;
    const std::optional<std::string> display =
        std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
    ::unsetenv("DISPLAY");
    const std::string gui = std::string(VESIQ_BINARY_DIR) + "/vesiq";
    const Outcome b = run_program({batch, "--version"}, scratch.path());
    const Outcome g = run_program({gui, "--version"}, scratch.path());
    const Outcome h = run_program({gui, "--help"}, scratch.path());
    const Outcome wrong = run_program({gui, "--verison"}, scratch.path());
    if (display) ::setenv("DISPLAY", display->c_str(), 1);

    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.out, "vesiq-batch " + version + "\n");
    EXPECT_EQ(b.err, "");
    EXPECT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.out, "vesiq " + version + "\n");
    EXPECT_EQ(g.err, "");
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_TRUE(h.out.starts_with("Usage: vesiq [--help | --version]")) << h.out;
    EXPECT_NE(h.out.find("vesiq-batch --help"), std::string::npos);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "vesiq: unknown option '--verison'; try 'vesiq --help'\n");
}

}  // namespace
}  // namespace vesiq::batch
