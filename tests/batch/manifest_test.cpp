// The run manifest of vesiq-batch and its --verify: the manifest names every
// input and output with the SHA-256 that `sha256sum` computes, and --verify
// notices one changed byte in an input and in an output, and a missing file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/run_fixture.hpp"
#include "program.hpp"

namespace vesiq::batch {
namespace {

using namespace analysis::testing;
using testing::Outcome;
using testing::run_program;
using testing::slurp;

const std::string batch = std::string(VESIQ_BINARY_DIR) + "/vesiq-batch";

class ManifestTest : public ::testing::Test {
protected:
    fs::path dir() const { return folder_.path() / "run"; }
    Outcome run(std::vector<std::string> args) {
        args.insert(args.begin(), batch);
        return run_program(std::move(args), folder_.path());
    }
    // The one run manifest of the folder.
    fs::path manifest() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir()))
            if (e.path().filename().string().starts_with("Run Manifest ")) found.push_back(e.path());
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found.front();
    }
    // What sha256sum prints for the file: its 64 hexadecimal digits.
    std::string sha256sum(const fs::path& file) {
        Outcome o = run_program({"/usr/bin/sha256sum", file.string()}, folder_.path());
        EXPECT_EQ(o.status, 0) << o.err;
        return o.out.substr(0, 64);
    }
    static void flip_one_byte(const fs::path& file, std::size_t at) {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(static_cast<std::streamoff>(at));
        char c = 0;
        f.get(c);
        f.seekp(static_cast<std::streamoff>(at));
        f.put(static_cast<char>(c ^ 1));
    }
    vesiq::testing::TempFolder folder_;
};

TEST_F(ManifestTest, ListsEveryInputAndOutputWithTheHashOfSha256sum) {
    copy_fixture("two_channels", dir());
    Outcome o = run({dir().string(), "--channel0", "CD81", "--channel1", "CD63", "--svg", "--dpi", "40",
                     "--exclude", "Chip1_LaneB1_"});
    ASSERT_EQ(o.status, 0) << o.err;
    const fs::path m = manifest();
    const std::string workbook_time =
        workbooks_in(dir()).at(0).substr(std::string("Summary Statistics ").size());
    EXPECT_EQ(m.filename().string(), "Run Manifest " + workbook_time.substr(0, workbook_time.size() - 5) + ".json");

    const nlohmann::json doc = nlohmann::json::parse(slurp(m));
    EXPECT_EQ(doc["command"].at(1), dir().string());
    EXPECT_EQ(doc["choices"]["svg"], true);
    EXPECT_EQ(doc["choices"]["resolution_dpi"], 40);
    EXPECT_EQ(doc["choices"]["excluded_lanes"], nlohmann::json({"Chip1_LaneB1_"}));
    EXPECT_EQ(doc["choices"]["channels"].size(), 2u);
    EXPECT_EQ(doc["palette_file"], nullptr);
    EXPECT_EQ(doc["sample_palette"].at(0), "#f6a971");  // the built-in palette
    EXPECT_FALSE(doc["sample_table"].empty());
    EXPECT_EQ(doc["failure"], nullptr);  // the run went through

    // Every file of the folder is an input, an output or the manifest itself.
    std::set<std::string> listed;
    for (const char* list : {"inputs", "outputs"})
        for (const auto& r : doc[list]) {
            const std::string name = r["name"];
            EXPECT_TRUE(listed.insert(name).second) << name << " listed twice";
            EXPECT_EQ(r["sha256"], sha256sum(dir() / name)) << name;
            EXPECT_EQ(r["size"], fs::file_size(dir() / name)) << name;
        }
    std::set<std::string> on_disk = files_in(dir());
    on_disk.erase(m.filename().string());
    EXPECT_EQ(listed, on_disk);
    std::set<std::string> inputs;
    for (const auto& r : doc["inputs"]) inputs.insert(r["name"].get<std::string>());
    EXPECT_EQ(inputs, (std::set<std::string>{"run7_results_batch.csv", "sample_name.csv"}));
    for (const char* name : {"Cluster Counts by FOV_data.csv", "Normalized Marker Positivity by Sample.svg",
                             "Biotype Distribution by Sample_data.csv"})
        EXPECT_TRUE(listed.contains(name)) << name;
}

TEST_F(ManifestTest, VerifyNoticesOneChangedByteInAnInputAndInAnOutput) {
    copy_fixture("three_lanes", dir());
    ASSERT_EQ(run({dir().string(), "--channel0", "CD81", "--dpi", "40"}).status, 0);
    const std::string m = manifest().string();

    Outcome untouched = run({"--verify", m});
    EXPECT_EQ(untouched.status, 0) << untouched.err;
    EXPECT_EQ(untouched.err, "");

    struct Case {
        const char* file;
        bool remove;
    };
    for (const Case c : {Case{"batch1_results_batch.csv", false}, Case{"Cluster Counts by FOV.png", false},
                         Case{"Biotype Distribution by Sample_data.csv", true}}) {
        const fs::path file = dir() / c.file;
        const std::string before = slurp(file);
        if (c.remove) fs::remove(file);
        else flip_one_byte(file, before.size() / 2);
        Outcome o = run({"--verify", m});
        EXPECT_EQ(o.status, 1) << c.file;
        EXPECT_NE(o.err.find(std::string(c.remove ? "missing: '" : "changed: '") + c.file + "'"), std::string::npos)
            << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;  // only that file
        std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
        EXPECT_EQ(run({"--verify", m}).status, 0) << "restored " << c.file;
    }

    // A file that is no manifest fails too.
    Outcome bad = run({"--verify", (dir() / "sample_name.csv").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("not valid JSON"), std::string::npos) << bad.err;
}

TEST_F(ManifestTest, AManifestIsNeverTakenAsThePaletteFile) {
    // A folder's first ".json" file is its palette file, but the manifests
    // vesiq writes there are not palettes, whatever their place in the listing.
    copy_fixture("three_lanes", dir());
    const std::string palette = R"({"sample_palette": ["#102030", "#405060"], "sample_trendline_palette": ["#708090"]})";
    std::ofstream(dir() / "colours.json") << palette;
    ASSERT_EQ(run({dir().string(), "--channel0", "CD81", "--dpi", "40"}).status, 0);
    const nlohmann::json first = nlohmann::json::parse(slurp(manifest()));
    EXPECT_EQ(first["palette_file"], "colours.json");
    EXPECT_EQ(first["sample_palette"], nlohmann::json({"#102030", "#405060"}));
    EXPECT_EQ(first["sample_trendline_palette"], nlohmann::json({"#708090"}));

    // Without the palette file, the manifests left in the folder (a run's and
    // a custom figure's) give way to the built-in palettes.
    fs::remove(dir() / "colours.json");
    const fs::path kept = folder_.path() / "first.json";
    fs::rename(manifest(), kept);
    fs::copy_file(kept, dir() / "Run Manifest earlier.json");
    fs::copy_file(kept, dir() / "A Histogram Manifest.json");
    Outcome again = run({dir().string(), "--channel0", "CD81", "--dpi", "40"});
    ASSERT_EQ(again.status, 0) << again.err;
    int seen = 0;
    for (const auto& e : fs::directory_iterator(dir())) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("Run Manifest 2")) continue;
        ++seen;
        const nlohmann::json second = nlohmann::json::parse(slurp(e.path()));
        EXPECT_EQ(second["palette_file"], nullptr);
        EXPECT_EQ(second["sample_palette"].at(0), "#f6a971");  // the built-in palette
    }
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace vesiq::batch
