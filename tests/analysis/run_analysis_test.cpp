// The computing steps of the analysis run on a small results folder: which
// files each channel count writes, what the run returns, the order of the
// steps, and a failing step that names itself and leaves earlier files.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/manifest.hpp"
#include "base/sha256.hpp"
#include "analysis/run_analysis.hpp"
#include "plot/style.hpp"
#include "../plot/plot_test_util.hpp"
#include "run_fixture.hpp"

namespace vesiq::analysis {
namespace {

using namespace testing;

const std::set<std::string> fixture_files = {"batch1_results_batch.csv", "sample_name.csv"};
const std::set<std::string> counts_and_biotypes = {"Cluster Counts by FOV.png", "Biotype Distribution by Sample.png",
                                                   "Normalized Biotype Distribution by Sample.png"};
const std::set<std::string> markers = {"Marker Positivity by Sample.png",
                                       "Normalized Marker Positivity by Sample.png"};
// Drawn with the statistics between samples (two samples or more).
const std::set<std::string> superplots = {"Sample SuperPlots.png"};

// The names less the workbooks and run manifests, whose names carry the time.
std::set<std::string> without_workbooks(std::set<std::string> names) {
    std::erase_if(names, [](const std::string& n) {
        return n.starts_with("Summary Statistics ") || n.starts_with("Sample Statistics ") ||
               n.starts_with("Run Manifest ");
    });
    return names;
}

std::size_t manifests_in(const fs::path& folder) {
    std::size_t n = 0;
    for (const std::string& name : files_in(folder)) n += name.starts_with("Run Manifest ") && name.ends_with(".json");
    return n;
}

// The figures with their numbers beside each.
std::set<std::string> with_data(const std::set<std::string>& figures) {
    std::set<std::string> out = figures;
    for (const std::string& f : figures)
        if (f.ends_with(".png")) out.insert(f.substr(0, f.size() - 4) + "_data.csv");
    return out;
}

std::set<std::string> joined(std::initializer_list<std::set<std::string>> sets) {
    std::set<std::string> out;
    for (const auto& s : sets) out.insert(s.begin(), s.end());
    return out;
}

class RunAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override { copy_fixture("three_lanes", dir()); }
    fs::path dir() const { return folder_.path() / "run"; }
    std::string file(const std::string& name) const { return dir().string() + "/" + name; }

    vesiq::testing::TempFolder folder_;
};

TEST_F(RunAnalysisTest, WritesTheStandardFiguresAndOneWorkbookPerChannelCount) {
    struct Case {
        std::string c0, c1, c2;
        bool markers;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"CD81", "", "", false, {"0"}},
        {"", "CD63", "CD9", true, {"1", "2"}},
        {"CD81", "CD63", "CD9", true, {"0", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c0 + "/" + c.c1 + "/" + c.c2);
        fs::remove_all(dir());
        copy_fixture("three_lanes", dir());
        RunInputs in = inputs_for(dir(), c.c0, c.c1, c.c2, {"S10", "S2", "S1"});
        in.logo = "logo_photo";
        in.output.order = std::vector<std::string>{"S2", "S1", "S10"};
        const RunResult r = run_analysis(in);

        EXPECT_EQ(without_workbooks(files_in(dir())),
                  joined({fixture_files, with_data(counts_and_biotypes), with_data(superplots),
                          c.markers ? with_data(markers) : std::set<std::string>{}}));
        ASSERT_EQ(workbooks_in(dir()).size(), 1u);
        EXPECT_EQ(manifests_in(dir()), 1u);
        EXPECT_EQ(r.manifest.filename().string(), run_manifest_name(r.workbook));
        EXPECT_EQ(r.workbook.filename().string(), workbooks_in(dir())[0]);
        // The statistics between samples beside it, with the same time.
        EXPECT_EQ(r.sample_statistics.filename().string(), "Sample" + workbooks_in(dir())[0].substr(7));
        EXPECT_TRUE(fs::is_regular_file(r.sample_statistics));
        EXPECT_EQ(r.cluster_counts_png, file("Cluster Counts by FOV.png"));
        EXPECT_EQ(r.biotype_png, file("Normalized Biotype Distribution by Sample.png"));
        EXPECT_EQ(r.marker_png, c.markers ? file("Normalized Marker Positivity by Sample.png") : "");

        // The plot context, item by item.
        const PlotContext& g = r.graph_params;
        EXPECT_EQ(g.data.rows(), 180u);
        EXPECT_TRUE(g.data.has("Biotype"));
        EXPECT_EQ(g.channels, in.channels);
        EXPECT_EQ(g.output.folder, dir().string());
        EXPECT_EQ(g.output.resolution_dpi, 50);
        EXPECT_EQ(g.output.populations.size(), c.keys.size() == 1 ? 1u : c.keys.size() == 2 ? 3u : 7u);
        EXPECT_EQ(g.output.color_mode, data::ColorMode::white);
        EXPECT_FALSE(g.output.svg);
        EXPECT_EQ(g.key_list, c.keys);
        EXPECT_EQ(g.logo, "logo_photo");
        EXPECT_EQ(g.output.order, in.output.order);
        EXPECT_EQ(g.output.palettes, in.output.palettes);
    }
}

TEST_F(RunAnalysisTest, SvgCopiesBesideEveryFigure) {
    RunInputs in = inputs_for(dir(), "CD81", "CD63", "", {"a", "b", "c"});
    in.output.svg = true;
    run_analysis(in);
    std::set<std::string> want = fixture_files;
    for (const auto& set : {counts_and_biotypes, markers, superplots})
        for (const std::string& png : with_data(set)) {
            want.insert(png);
            if (png.ends_with(".png")) want.insert(png.substr(0, png.size() - 4) + ".svg");
        }
    EXPECT_EQ(without_workbooks(files_in(dir())), want);
}

TEST_F(RunAnalysisTest, StepsRunInTheirOrder) {
    for (const char* c1 : {"", "CD63"}) {
        RunInputs in = inputs_for(dir(), "CD81", c1, "", {"a", "b", "c"});
        std::vector<std::string> seen;
        run_analysis(in, [&](RunStep step, bool done) {
            seen.push_back(std::string(done ? "end " : "begin ") + std::string(step_name(step)));
        });
        std::vector<std::string> want;
        for (const char* step : {"preProcess", "lanelens", "clusterCount", "stackedHists", "summaryStats",
                                 "sampleStatistics", "graph_params", "mergedHists", "manifest"}) {
            if (std::string(step) == "mergedHists" && *c1 == '\0') continue;  // one channel
            want.push_back(std::string("begin ") + step);
            want.push_back(std::string("end ") + step);
        }
        EXPECT_EQ(seen, want) << "second channel '" << c1 << "'";
    }
}

TEST_F(RunAnalysisTest, AFailingStepNamesItselfAndEarlierFilesRemain) {
    // A folder entry that is a directory cannot be replaced by a figure file.
    struct Case {
        std::string step;
        std::string blocked;  // a directory put where this file goes
        std::set<std::string> written;  // the blocked name included
        bool workbook;
    };
    const Case cases[] = {
        {"clusterCount", "Cluster Counts by FOV.png", {"Cluster Counts by FOV.png"}, false},
        {"stackedHists", "Biotype Distribution by Sample.png",
         joined({with_data({"Cluster Counts by FOV.png"}), {"Biotype Distribution by Sample.png"}}), false},
        {"mergedHists", "Marker Positivity by Sample.png",
         joined({with_data(counts_and_biotypes), with_data(superplots), {"Marker Positivity by Sample.png"}}), true},
    };
    for (const bool keep_table : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step + (keep_table ? " (table kept)" : " (no table kept)"));
        fs::remove_all(dir());
        copy_fixture("three_lanes", dir());
        fs::create_directory(dir() / c.blocked);
        RunInputs in = inputs_for(dir(), "CD81", "CD63", "CD9", {"a", "b", "c"});
        in.keep_cluster_table = keep_table;
        try {
            run_analysis(in);
            ADD_FAILURE() << "the run went through";
        } catch (const RunError& e) {
            EXPECT_EQ(e.step(), c.step);
            EXPECT_TRUE(std::string(e.what()).starts_with(c.step + ": ")) << e.what();
        }
        // The earlier figures are there; the blocked name is still the directory.
        EXPECT_EQ(without_workbooks(files_in(dir())), joined({fixture_files, c.written}));
        EXPECT_TRUE(fs::is_directory(dir() / c.blocked));
        EXPECT_EQ(workbooks_in(dir()).size(), c.workbook ? 1u : 0u);
        EXPECT_EQ(manifests_in(dir()), 0u);  // written only by a run that went through
    }
}

// A run that keeps no cluster table (its workbook tables made before the
// figures, the table let go then) writes the same figures, their numbers and
// the same files as one that keeps it, and hands over no table.
TEST_F(RunAnalysisTest, NoTableKeptSameFiles) {
    const fs::path kept_dir = folder_.path() / "kept";
    copy_fixture("three_lanes", kept_dir);
    RunInputs kept_in = inputs_for(kept_dir, "CD81", "CD63", "CD9", {"S10", "S2", "S1"});
    const RunResult kept = run_analysis(kept_in);
    RunInputs in = inputs_for(dir(), "CD81", "CD63", "CD9", {"S10", "S2", "S1"});
    in.keep_cluster_table = false;
    const RunResult lean = run_analysis(in);

    EXPECT_EQ(lean.graph_params.data.column_count(), 0u);
    EXPECT_TRUE(kept.graph_params.data.has("X (nm)"));
    ASSERT_EQ(without_workbooks(files_in(dir())), without_workbooks(files_in(kept_dir)));
    for (const std::string& name : without_workbooks(files_in(dir()))) {
        if (fixture_files.contains(name)) continue;
        EXPECT_EQ(plot::testing::read_file(dir() / name), plot::testing::read_file(kept_dir / name)) << name;
    }
    EXPECT_EQ(workbooks_in(dir()).size(), 1u);
}

TEST_F(RunAnalysisTest, ClassificationFailureWritesNothing) {
    // Three channels named, but the result files lack the third channel's columns.
    RunInputs in = inputs_for(dir(), "CD81", "CD63", "CD9", {"a", "b", "c"});
    in.clusters.drop("Positivity in Channel 2");
    try {
        run_analysis(in);
        ADD_FAILURE() << "the run went through";
    } catch (const RunError& e) {
        EXPECT_EQ(e.step(), "preProcess");
        EXPECT_NE(std::string(e.what()).find("Positivity in Channel 2"), std::string::npos) << e.what();
    }
    EXPECT_EQ(files_in(dir()), fixture_files);
}

// What can be known before the first file is checked before it: the run
// fails naming the step that would have failed, and writes nothing.
TEST_F(RunAnalysisTest, FailuresKnownBeforehandStopTheRunBeforeAnyFileIsWritten) {
    struct Case {
        const char* what;
        std::function<void(RunInputs&)> spoil;
        const char* step;
    };
    const Case cases[] = {
        {"a palette too short for the biotypes",
         [](RunInputs& in) { in.output.palettes.sample = {"#112233", "#445566"}; },  // seven populations, two colours
         "stackedHists"},
        {"the biotype figure too large for the resolution", [](RunInputs& in) { in.output.resolution_dpi = 10000; },
         "stackedHists"},
        {"a channel name too long for a workbook cell",
         [](RunInputs& in) { in.channels[1].name = std::string(40000, 'M'); }, "summaryStats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunInputs in = inputs_for(dir(), "CD81", "CD63", "CD9", {"a", "b", "c"});
        c.spoil(in);
        bool about_to_write = false;
        in.before_writing = [&] { about_to_write = true; };
        try {
            run_analysis(in);
            ADD_FAILURE() << "no error";
        } catch (const RunError& e) {
            EXPECT_EQ(e.step(), c.step) << e.what();
        }
        EXPECT_FALSE(about_to_write);
        EXPECT_EQ(files_in(dir()), fixture_files);
    }
}

// The manifest vouches only for the bytes that were analysed: a result file
// written to, or a result file added, between loading and the run's hashing
// stops the run before anything is written. A stale temporary file of an
// earlier run killed outright is removed by a run that goes through.
TEST_F(RunAnalysisTest, InputsChangedSinceLoadingStopTheRunBeforeAnyFileIsWritten) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::string message;  // "" when the run goes through
        std::set<std::string> files;
    } cases[] = {
        {"appended", [](const fs::path& d) { std::ofstream(d / "batch1_results_batch.csv", std::ios::app) << "\n"; },
         "batch1_results_batch.csv' changed after it was read", fixture_files},
        {"added",
         [](const fs::path& d) { fs::copy_file(d / "batch1_results_batch.csv", d / "new_results_batch.csv"); },
         "new_results_batch.csv' was added after the folder was loaded",
         joined({fixture_files, {"new_results_batch.csv"}})},
        {"unchanged", [](const fs::path&) {}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir());
        copy_fixture("three_lanes", dir());
        const fs::path stale = dir() / ".Cluster Counts by FOV.png.tmp-Ab12Cd";
        std::ofstream(stale) << "left by kill -9";
        fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
        RunInputs in = inputs_for(dir(), "CD81", "", "", {"a", "b", "c"});
        c.change(dir());
        if (c.message.empty()) {
            const RunResult r = run_analysis(std::move(in));
            EXPECT_FALSE(fs::exists(stale));
            const nlohmann::json m = nlohmann::json::parse(plot::testing::read_file(r.manifest));
            EXPECT_EQ(m["inputs"][0]["sha256"], base::sha256_file(dir() / "batch1_results_batch.csv").sha256);
            continue;
        }
        try {
            run_analysis(std::move(in));
            ADD_FAILURE() << "the run went through";
        } catch (const RunError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        std::set<std::string> expected = c.files;
        expected.insert(stale.filename().string());
        EXPECT_EQ(files_in(dir()), expected);
    }
}

TEST_F(RunAnalysisTest, TwoRunsLeaveOneSetOfFiguresAndTwoWorkbooks) {
    RunInputs in = inputs_for(dir(), "CD81", "CD63", "", {"a", "b", "c"});
    run_analysis(in);
    run_analysis(in);
    EXPECT_EQ(without_workbooks(files_in(dir())),
              joined({fixture_files, with_data(counts_and_biotypes), with_data(markers), with_data(superplots)}));
    EXPECT_EQ(workbooks_in(dir()).size(), 2u);
    EXPECT_EQ(manifests_in(dir()), 2u);
}

// The corner pixel of each standard figure shows the background of the run's
// own color mode, also when a white run follows a black one in the same
// program.
TEST_F(RunAnalysisTest, EachRunDrawsInItsOwnColorMode) {
    RunInputs in = inputs_for(dir(), "CD81", "CD63", "", {"a", "b", "c"});
    const auto corner = [&](const std::string& name) {
        const plot::RasterImage img = plot::testing::decode_png(file(name));
        EXPECT_GT(img.width, 0) << name;
        return img.rgba.empty() ? std::vector<int>{} : std::vector<int>{img.rgba[0], img.rgba[1], img.rgba[2]};
    };
    for (data::ColorMode mode : {data::ColorMode::black, data::ColorMode::white, data::ColorMode::black}) {
        in.output.color_mode = mode;
        run_analysis(in);
        const std::vector<int> expected = mode == data::ColorMode::black ? std::vector<int>{0, 0, 0}
                                                                         : std::vector<int>{255, 255, 255};
        for (const std::string& name : joined({counts_and_biotypes, markers}))
            EXPECT_EQ(corner(name), expected) << data::color_mode_text(mode) << " " << name;
    }
}

}  // namespace
}  // namespace vesiq::analysis
