#include <gtest/gtest.h>

#include <algorithm>

#include "data/load_files.hpp"
#include "data/load_results.hpp"
#include "data/temp_folder.hpp"

using namespace vesiq;
using vesiq::testing::TempFolder;

namespace {

const std::string kHeader = "dataset,dataset id,Skew\n";

data::LoadedResults load(const std::string& folder, std::string c0 = "CD81", std::string c1 = "",
                         std::string c2 = "") {
    return data::load_results({.folder = folder, .channel0 = c0, .channel1 = c1, .channel2 = c2,
                               .color_mode = data::ColorMode::black, .svg = true});
}

std::string load_error(const std::string& folder) {
    try {
        load(folder);
    } catch (const data::LoadError& e) {
        return e.what();
    }
    return "no error";
}

void expect_mentions(const std::string& msg, std::initializer_list<std::string> parts) {
    for (const auto& p : parts) EXPECT_NE(msg.find(p), std::string::npos) << msg << "\n  lacks: " << p;
}

}  // namespace

TEST(LoadResults, LoadsTheFixtureFolder) {
    const std::string folder = std::string(VESIQ_FIXTURES) + "/results_two_files";
    data::LoadedResults r = load(folder, "CD81", "CD63", "CD9");

    // Lanes in the order of the first dataset name, ascending (A1_ before B3_), whatever file
    // was listed first.
    EXPECT_EQ(r.lanes, (std::vector<std::string>{"A1_", "B3_"}));
    const table::Table& t = r.clusters;
    ASSERT_EQ(t.rows(), 5u);  // the row of commas is gone
    std::vector<std::string> names;
    for (std::size_t i = 0; i < t.rows(); ++i) names.push_back(t.col("dataset").text(i));
    EXPECT_EQ(names, (std::vector<std::string>{"A1_FOV1", "A1_FOV2", "B3_FOV1", "B3_FOV10", "B3_FOV2"}));
    EXPECT_EQ(t.col("FOV").text(3), "10");
    EXPECT_EQ(t.col("Lane").text(4), "B3_");
    EXPECT_EQ(t.at(t.column_count() - 2).name(), "Lane");
    EXPECT_EQ(t.at(t.column_count() - 1).name(), "FOV");

    // Typing across both files. Columns are typed as read, before the row of commas goes: its
    // missing cells make every number column real.
    EXPECT_EQ(t.col("Number of localisations").type(), table::ColumnType::real);
    EXPECT_EQ(t.col("Counts in Channel 2").type(), table::ColumnType::real);
    EXPECT_EQ(t.col("Skew").type(), table::ColumnType::real);
    EXPECT_EQ(t.col("Positivity in Channel 0").type(), table::ColumnType::boolean);
    EXPECT_EQ(t.col("Positivity in Channel 2").bools()[0], table::Truth::missing);
    EXPECT_EQ(t.col("Comment").text(0), "note, with comma");
    EXPECT_TRUE(t.col("Comment").is_missing(1));

    EXPECT_EQ(r.palettes.sample, (std::vector<std::string>{"#112233", "#AABBCC"}));
    EXPECT_EQ(r.palettes.trendline, (std::vector<std::string>{"#000000"}));
    ASSERT_EQ(r.channels.size(), 3u);
    EXPECT_EQ(r.channels[2].name, "CD9");
    EXPECT_EQ(r.color_mode, data::ColorMode::black);
    EXPECT_TRUE(r.svg);

    ASSERT_EQ(r.prefill.rows(), 2u);
    EXPECT_EQ(r.prefill.col("Sample Name").text(0), "Plasma \"A\"");
    EXPECT_FALSE(r.prefill.col("Sample Name").is_missing(1));  // an empty text, not missing
    EXPECT_EQ(r.prefill.col("Sample Name").text(1), "");
    EXPECT_EQ(r.prefill.col("Chip #").wholes()[0], 2);
}

TEST(LoadResults, FindsResultFilesDirectlyInTheFolderInListingOrder) {
    TempFolder dir;
    dir.write("b_results_batch.csv", kHeader + "B_FOV1,1,0.1\n");
    dir.write("a_results_batch.csv", kHeader + "A_FOV1,2,0.2\n");
    dir.write("results_batch.csv", kHeader + "C_FOV1,3,0.3\n");
    dir.write(".hidden_results_batch.csv", kHeader + "H_FOV1,4,0.4\n");
    dir.write("sub/s_results_batch.csv", kHeader + "S_FOV1,5,0.5\n");
    dir.write("results_batch.csv.bak", kHeader + "X_FOV1,6,0.6\n");
    std::filesystem::create_directory(dir.path() / "d_results_batch.csv");

    std::vector<std::filesystem::path> expected;
    for (const auto& name : dir.readdir_order())
        if (name == "a_results_batch.csv" || name == "b_results_batch.csv" || name == "results_batch.csv")
            expected.push_back(dir.path() / name);
    const auto listing = data::list_folder(dir.path());
    EXPECT_EQ(listing, dir.readdir_order());
    EXPECT_EQ(data::find_result_files(dir.path(), listing), expected);

    data::LoadedResults r = load(dir.text());
    EXPECT_EQ(r.lanes, (std::vector<std::string>{"A_", "B_", "C_"}));
}

TEST(LoadResults, FolderFailuresNameTheFolder) {
    TempFolder dir;
    expect_mentions(load_error(dir.text() + "/absent"), {dir.text() + "/absent", "does not exist"});
    dir.write("other.csv", kHeader);
    expect_mentions(load_error(dir.text()), {dir.text(), "results_batch.csv"});
}

TEST(LoadResults, RemovesAllEmptyRowsAndHeaderOnlyFilesAddNothing) {
    TempFolder dir;
    dir.write("1_results_batch.csv", kHeader + ",,\nA_FOV2,1,0.5\n,,\n\"\",,\n");
    dir.write("2_results_batch.csv", kHeader);
    data::LoadedResults r = load(dir.text());
    ASSERT_EQ(r.clusters.rows(), 1u);
    EXPECT_EQ(r.clusters.col("FOV").text(0), "2");
}

TEST(LoadResults, SchemeIsChosenByTheFirstRowRead) {
    // The first row of the (only) file uses posXY although it sorts last: every name is read
    // with the posXY scheme, so FOV names keep their whole text as lane and get no FOV.
    TempFolder dir;
    dir.write("x_results_batch.csv", kHeader + "Z_posXY3,1,0.1\nA_FOV1,2,0.2\nZ_posXY10,3,0.3\n");
    data::LoadedResults r = load(dir.text());
    const table::Table& t = r.clusters;
    EXPECT_EQ(t.col("dataset").text(0), "A_FOV1");
    EXPECT_EQ(t.col("Lane").text(0), "A_FOV1");
    EXPECT_TRUE(t.col("FOV").is_missing(0));
    EXPECT_EQ(t.col("Lane").text(1), "Z_");
    EXPECT_EQ(t.col("FOV").text(2), "3");
    EXPECT_EQ(r.lanes, (std::vector<std::string>{"A_FOV1", "Z_"}));

    // When the first row read is all empty, the next row decides.
    TempFolder dir2;
    dir2.write("x_results_batch.csv", kHeader + ",,\nA_FOV1,2,0.2\nZ_posXY3,1,0.1\n");
    data::LoadedResults r2 = load(dir2.text());
    EXPECT_EQ(r2.lanes, (std::vector<std::string>{"A_", "Z_posXY3"}));
}

TEST(LoadResults, RenumbersRepeatedAcquisitions) {
    TempFolder dir;
    dir.write("x_results_batch.csv",
              kHeader + "L_FOV1,1,0.1\nL_FOV2,2,0.1\nL_FOV3,7,0.1\nL_FOV3,9,0.2\nL_FOV3,9,0.3\nL_FOV3,11,0.4\n");
    data::LoadedResults r = load(dir.text());
    const table::Table& t = r.clusters;
    std::vector<std::string> names, fovs;
    for (std::size_t i = 0; i < t.rows(); ++i) {
        names.push_back(t.col("dataset").text(i));
        fovs.push_back(t.col("FOV").text(i));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"L_FOV1", "L_FOV2", "L_FOV3", "L_FOV4", "L_FOV4", "L_FOV5"}));
    EXPECT_EQ(fovs, (std::vector<std::string>{"1", "2", "3", "4", "4", "5"}));
    EXPECT_EQ(t.col("dataset id").type(), table::ColumnType::whole);
    EXPECT_EQ(r.lanes, (std::vector<std::string>{"L_"}));
}

TEST(LoadResults, ChannelMapKeepsKeysAndCountsASpaceAsAName) {
    TempFolder dir;
    dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
    data::LoadedResults r = load(dir.text(), "", "TetTrio", "Pan-EV");
    ASSERT_EQ(r.channels.size(), 2u);
    EXPECT_EQ(r.channels[0].key, "1");
    EXPECT_EQ(r.channels[1].key, "2");
    data::LoadedResults s = load(dir.text(), " ", "", "");
    ASSERT_EQ(s.channels.size(), 1u);
    EXPECT_EQ(s.channels[0].name, " ");
}

TEST(LoadResults, PaletteChoice) {
    const std::string good = R"({"sample_palette": ["#010203"], "sample_trendline_palette": ["#040506"]})";
    {
        TempFolder dir;
        dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
        dir.write("upper.JSON", "not json at all");  // not ".json": ignored
        data::LoadedResults r = load(dir.text());
        EXPECT_EQ(r.palettes, data::builtin_palettes());
        EXPECT_EQ(r.palettes.sample.front(), "#f6a971");
        EXPECT_EQ(r.palettes.trendline.front(), "#c57e48");
        EXPECT_EQ(r.palettes.sample.size(), 7u);
    }
    {
        // Two .json files: the first in listing order counts, even when the other is broken.
        TempFolder dir;
        dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
        dir.write("one.json", good);
        dir.write("two.json", "{broken");
        std::string first;
        for (const auto& n : dir.readdir_order())
            if (n.ends_with(".json")) {
                first = n;
                break;
            }
        if (first == "one.json") {
            EXPECT_EQ(load(dir.text()).palettes.sample, (std::vector<std::string>{"#010203"}));
        } else {
            expect_mentions(load_error(dir.text()), {"two.json", "not valid JSON"});
        }
    }
}

TEST(LoadResults, BadPaletteFilesStopTheLoad) {
    struct Case {
        std::string json;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"{\"sample_palette\": [\"#000000\"", {"not valid JSON", "line 1"}},
        {"[\"#000000\"]", {"not hold a JSON object"}},
        {R"({"sample_palette": ["#000000"]})", {"sample_trendline_palette", "lacks"}},
        {R"({"sample_palette": ["red"], "sample_trendline_palette": ["#000000"]})", {"sample_palette", "\"red\"", "colour"}},
        {R"({"sample_palette": ["#00000"], "sample_trendline_palette": ["#000000"]})", {"sample_palette", "colour"}},
        {R"({"sample_palette": ["#000000"], "sample_trendline_palette": [7]})", {"sample_trendline_palette", "7"}},
        {R"({"sample_palette": "#000000", "sample_trendline_palette": ["#000000"]})", {"sample_palette", "not a list"}},
        {R"({"sample_palette": [], "sample_trendline_palette": ["#000000"]})", {"sample_palette", "no colour"}},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
        dir.write("p.json", c.json);
        std::string msg = load_error(dir.text());
        expect_mentions(msg, {"p.json"});
        for (const auto& part : c.expected) EXPECT_NE(msg.find(part), std::string::npos) << c.json << " -> " << msg;
    }
}

TEST(LoadResults, BadResultFilesNameFileLineAndColumn) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{{"a_results_batch.csv", kHeader + "A_FOV1,1,0.1\nA_FOV2,2\n"}}, {"a_results_batch.csv", "line 3", "column 3"}},
        {{{"a_results_batch.csv", kHeader + "A_FOV1,1,0.1,9\n"}}, {"a_results_batch.csv", "line 2", "column 4"}},
        {{{"a_results_batch.csv", kHeader + "\"A_FOV1,1,0.1\n"}}, {"a_results_batch.csv", "line 2", "unterminated"}},
        {{{"a_results_batch.csv", kHeader + "A_FOV1,1,\xff\n"}}, {"a_results_batch.csv", "line 2", "column 3", "UTF-8"}},
        {{{"a_results_batch.csv", ""}}, {"a_results_batch.csv", "empty"}},
        {{{"a_results_batch.csv", std::string("PK\x03\x04\0\0\x08\0", 8)}}, {"a_results_batch.csv", "binary"}},
        {{{"a_results_batch.csv", kHeader + "A_FOV1,1,0.1\n"}, {"b_results_batch.csv", kHeader + "B_FOV1,x7,0.2\n"}},
         {"a_results_batch.csv", "b_results_batch.csv", "'dataset id'"}},
        // Rows without a dataset name.
        {{{"a_results_batch.csv", kHeader + "A_FOV1,1,0.1\n,2,0.3\n"}}, {"a_results_batch.csv", "line 3", "no dataset name"}},
        // Line numbers count blank lines and line breaks inside quoted cells.
        {{{"a_results_batch.csv", kHeader + "\"A_\nFOV1\",1,0.1\n\nA_FOV2,1,0.1\n,2,0.3\n"}},
         {"a_results_batch.csv", "line 6", "no dataset name"}},
        {{{"a_results_batch.csv", "dataset id,Skew\n1,0.1\n"}}, {"\"dataset\""}},
        {{{"a_results_batch.csv", "dataset,Skew\nA_FOV1,0.1\n"}}, {"\"dataset id\""}},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        for (const auto& [name, text] : c.files) dir.write(name, text);
        std::string msg = load_error(dir.text());
        for (const auto& part : c.expected) EXPECT_NE(msg.find(part), std::string::npos) << msg << "\n  lacks: " << part;
    }
    // A file without the "dataset" column next to one with it: its rows have no name.
    TempFolder dir;
    dir.write("a_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
    dir.write("b_results_batch.csv", "dataset id,Skew\n2,0.2\n");
    expect_mentions(load_error(dir.text()), {"b_results_batch.csv", "line 2", "no dataset name"});
}

TEST(LoadResults, PrefillFromSampleNames) {
    TempFolder dir;
    dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
    EXPECT_EQ(load(dir.text()).prefill.rows(), 0u);  // no file

    dir.write("sample_name.csv", ",Lane,Sample Name,Chip #\n");
    EXPECT_EQ(load(dir.text()).prefill.rows(), 0u);  // header only

    dir.write("sample_name.csv", ",Lane,Sample Name,Chip #\nA_,A_,007,\nB_,B_,NA,3\n");
    table::Table p = load(dir.text()).prefill;
    ASSERT_EQ(p.rows(), 2u);
    EXPECT_EQ(p.col("Sample Name").text(0), "007");
    EXPECT_EQ(p.col("Sample Name").text(1), "NA");
    EXPECT_EQ(p.col("Chip #").type(), table::ColumnType::text);  // an empty chip cell
    EXPECT_EQ(p.col("Chip #").text(0), "");

    // A malformed file or one lacking a column: reported, and the load goes on without prefill.
    for (std::string bad : {std::string(",Lane,Sample Name\nA_,A_,s\n"), std::string(",Lane,Sample Name,Chip #\nA_,\"s\n")}) {
        dir.write("sample_name.csv", bad);
        ::testing::internal::CaptureStderr();
        data::LoadedResults r = load(dir.text());
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.prefill.rows(), 0u);
        EXPECT_EQ(r.prefill.column_count(), 0u);
        EXPECT_NE(err.find("sample_name.csv"), std::string::npos) << err;
        EXPECT_EQ(r.lanes.size(), 1u);
    }
}
