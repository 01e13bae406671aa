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
#include "figures/file_record.hpp"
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

// A manifest may come from anyone: a name that leads out of its folder (an
// absolute one, a ".." part, such a name in "name_bytes", a symbolic link to
// outside) is refused by name alone, and the file is never read, so that its
// size and hash cannot give its content away. A link that stays inside is
// followed as before.
TEST(RunManifest, VerifyReadsNothingOutsideTheManifestsFolder) {
    vesiq::testing::TempFolder tmp;
    const fs::path dir = tmp.path() / "run", outside = tmp.path() / "outside";
    fs::create_directories(dir);
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "abc";
    std::ofstream(dir / "inside.txt") << "inside";
    fs::create_symlink("../outside/secret.txt", dir / "link_out");
    fs::create_symlink(outside, dir / "dir_out");
    fs::create_symlink("inside.txt", dir / "link_in");
    const std::string secret = (outside / "secret.txt").string();
    const std::string inside_sha = base::sha256_hex("inside");

    struct Case {
        nlohmann::json record;
        std::string problem;  // "" when the file matches
    };
    const Case cases[] = {
        {{{"name", secret}}, "refused: '" + secret + "'"},
        {{{"name", "../outside/secret.txt"}}, "refused: '../outside/secret.txt'"},
        {{{"name", "x"}, {"name_bytes", figures::hex_bytes("../outside/secret.txt")}},
         "refused: '../outside/secret.txt'"},
        {{{"name", "sub/../../outside/secret.txt"}}, "refused: 'sub/../../outside/secret.txt'"},
        {{{"name", "link_out"}}, "refused: 'link_out'"},
        {{{"name", "dir_out/secret.txt"}}, "refused: 'dir_out/secret.txt'"},
        {{{"name", std::string("inside.txt\0/../../outside/secret.txt", 36)}},
         "refused: 'inside.txt\\u0000/../../outside/secret.txt'"},
        {{{"name", "link_in"}, {"size", 6}, {"sha256", inside_sha}}, ""},
        {{{"name", "inside.txt"}, {"size", 6}, {"sha256", inside_sha}}, ""},
        {{{"name", "gone.txt"}, {"size", 6}, {"sha256", inside_sha}}, "missing: 'gone.txt'"},
    };
    for (const Case& c : cases) {
        const fs::path manifest = dir / "Run Manifest test.json";
        std::ofstream(manifest) << nlohmann::json{{"outputs", {c.record}}}.dump();
        const VerifyResult v = verify_manifest(manifest);
        SCOPED_TRACE(c.record.dump());
        if (c.problem.empty()) {
            EXPECT_TRUE(v.ok()) << (v.problems.empty() ? "" : v.problems[0]);
            continue;
        }
        ASSERT_EQ(v.problems.size(), 1u);
        EXPECT_TRUE(v.problems[0].starts_with(c.problem)) << v.problems[0];
        EXPECT_EQ(v.problems[0].find(base::sha256_hex("abc")), std::string::npos) << v.problems[0];
    }
}

// The JSON parser stops at a NUL byte: a manifest with text after one is no
// manifest, rather than one whose rest goes unread.
TEST(RunManifest, VerifyRefusesANulByte) {
    vesiq::testing::TempFolder tmp;
    const fs::path manifest = tmp.path() / "Run Manifest nul.json";
    const std::string text("{\"outputs\": []}\0{\"outputs\": [{\"name\": \"x\"}]}", 45);
    std::ofstream(manifest, std::ios::binary) << text;
    EXPECT_THROW(verify_manifest(manifest), std::runtime_error);
}

// A file listed many times is read once: a manifest of a few kilobytes cannot
// make the check read a large file over and over. (The process's own count
// of bytes read shows it.)
TEST(RunManifest, VerifyHashesADuplicateEntryOnce) {
    vesiq::testing::TempFolder tmp;
    const std::string bytes(1 << 20, 'x');
    std::ofstream(tmp.path() / "big.bin", std::ios::binary) << bytes;
    nlohmann::json outputs = nlohmann::json::array();
    for (int i = 0; i < 40; ++i)
        outputs.push_back({{"name", "big.bin"}, {"size", bytes.size()}, {"sha256", base::sha256_hex(bytes)}});
    const fs::path manifest = tmp.path() / "Run Manifest dup.json";
    std::ofstream(manifest) << nlohmann::json{{"outputs", outputs}}.dump();
    const auto bytes_read = [] {
        std::ifstream io("/proc/self/io");
        std::string key;
        std::uint64_t value = 0;
        while (io >> key >> value)
            if (key == "rchar:") return value;
        return std::uint64_t{0};
    };
    const std::uint64_t before = bytes_read();
    const VerifyResult v = verify_manifest(manifest);
    const std::uint64_t read = bytes_read() - before;
    EXPECT_TRUE(v.ok());
    EXPECT_EQ(v.checked, 40u);
    EXPECT_LT(read, 3u * bytes.size()) << read << " bytes read";
}

TEST(RunManifest, NamedByTheWorkbooksTime) {
    EXPECT_EQ(run_manifest_name("/data/Summary Statistics 2024-05-01 13-45-12.123456.xlsx"),
              "Run Manifest 2024-05-01 13-45-12.123456.json");
}

}  // namespace
}  // namespace vesiq::analysis
