// The run manifest written by run_analysis, with hostile names: quotes,
// commas, line breaks and bytes that are not UTF-8 in file and sample names
// leave the manifest valid JSON, and verify_manifest finds the files again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/manifest.hpp"
#include "analysis/run_analysis.hpp"
#include "analysis/run_fixture.hpp"
#include "base/sha256.hpp"
#include "table/csv_reader.hpp"

namespace vesiq::analysis {
namespace {

using namespace testing;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RunManifest, HostileNamesStayValidJsonAndVerify) {
    vesiq::testing::TempFolder tmp;
    const fs::path dir = tmp.path() / "run";
    copy_fixture("three_lanes", dir);
    const std::string hostile = "q\"uote, line\nbreak \xff\xfe_results_batch.csv";
    fs::rename(dir / "batch1_results_batch.csv", dir / hostile);

    const std::vector<std::string> samples = {"a \"b\", c", "two\nlines", "x/y"};
    RunInputs in = inputs_for(dir, "CD81", "", "", samples);
    in.choices.command = {"vesiq-batch", dir.string(), "--order", "\xff"};
    const RunResult r = run_analysis(std::move(in));
    ASSERT_TRUE(fs::exists(r.manifest));

    // Strict parsing: the text is valid UTF-8 JSON.
    const nlohmann::json doc = nlohmann::json::parse(slurp(r.manifest));
    EXPECT_EQ(doc["command"][3], "\xef\xbf\xbd");  // the invalid byte written as U+FFFD
    const nlohmann::json& input = doc["inputs"][0];
    EXPECT_EQ(input["name"], "q\"uote, line\nbreak \xef\xbf\xbd\xef\xbf\xbd_results_batch.csv");
    EXPECT_EQ(input["name_bytes"], "7122756f74652c206c696e650a627265616b20fffe5f726573756c74735f62617463682e637376");
    EXPECT_EQ(input["sha256"], base::sha256_file(dir / hostile).sha256);
    std::vector<std::string> names;
    for (const auto& row : doc["sample_table"]) names.push_back(row["Sample Name"]);
    EXPECT_EQ(names, samples);

    // The figure data keep the names exactly.
    const table::Table counts = table::read_csv(dir / "Cluster Counts by FOV_data.csv");
    std::set<std::string> in_csv;
    for (std::size_t i = 0; i < counts.rows(); ++i) in_csv.insert(counts.col("Sample Name").format(i));
    EXPECT_EQ(in_csv, std::set<std::string>(samples.begin(), samples.end()));

    EXPECT_TRUE(verify_manifest(r.manifest).ok());
    std::ofstream(dir / hostile, std::ios::app) << "\n";
    const VerifyResult v = verify_manifest(r.manifest);
    ASSERT_EQ(v.problems.size(), 1u);
    EXPECT_TRUE(v.problems[0].starts_with("changed: 'q\\\"uote, line\\nbreak")) << v.problems[0];
    EXPECT_EQ(v.problems[0].find('\n'), std::string::npos);  // one line on standard error
}

// A hostile manifest is refused with a message, not a crash: nested 100,000
// deep (the parser and the document's destructor recurse per level), or a
// special file in its place.
TEST(RunManifest, VerifyRefusesDeepNestingAndSpecialFiles) {
    vesiq::testing::TempFolder tmp;
    const fs::path deep = tmp.path() / "Run Manifest deep.json";
    std::ofstream(deep) << "{\"outputs\": " << std::string(100000, '[') << std::string(100000, ']') << "}";
    try {
        verify_manifest(deep);
        ADD_FAILURE() << "a manifest nested 100,000 deep was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("nests lists or objects more than 32 deep"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(verify_manifest("/dev/zero"), std::exception);
}

TEST(RunManifest, NamedByTheWorkbooksTime) {
    EXPECT_EQ(run_manifest_name("/data/Summary Statistics 2024-05-01 13-45-12.123456.xlsx"),
              "Run Manifest 2024-05-01 13-45-12.123456.json");
}

}  // namespace
}  // namespace vesiq::analysis
