/*
 * Tests the whole load of a results folder through data::load_results. It covers finding the
 * result files in listing order, joining and typing their rows, dropping all-empty rows, adding
 * "Lane" and "FOV", sorting and renumbering, and reading an optional palette JSON and
 * sample_name.csv prefill. It also checks that each failure becomes an error message naming the
 * file and, where it can, the line and column. Most tests write their inputs into a TempFolder,
 * call the local load helper and check either the returned LoadedResults or the message text, so
 * the wording of those messages is part of what is pinned down.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "data/load_files.hpp"
#include "data/load_results.hpp"
#include "data/temp_folder.hpp"

using namespace vesiq;
using vesiq::testing::TempFolder;

namespace {

// The two required columns plus one number column; tests append rows of exactly three cells, so a
// row with one cell fewer or more is a malformed row.
const std::string kHeader = "dataset,dataset id,Skew\n";

// Fixes colour mode black and svg on, so a test can check that both options come back unchanged;
// only channel 0 is named unless a test passes more.
data::LoadedResults load(const std::string& folder, std::string c0 = "CD81", std::string c1 = "",
                         std::string c2 = "") {
    return data::load_results({.folder = folder, .channel0 = c0, .channel1 = c1, .channel2 = c2,
                               .color_mode = data::ColorMode::black, .svg = true});
}

// Turns a LoadError into its message and a successful load into "no error", so a missing failure
// shows up as an unmatched message; any other exception type still escapes and fails the test.
std::string load_error(const std::string& folder) {
    try {
        load(folder);
    } catch (const data::LoadError& e) {
        return e.what();
    }
    return "no error";
}

// Checks substrings only, so the wording around the named parts may change without breaking tests.
void expect_mentions(const std::string& msg, const std::vector<std::string>& parts) {
    for (const auto& p : parts) EXPECT_NE(msg.find(p), std::string::npos) << msg << "\n  lacks: " << p;
}

}  // namespace

// Loads a fixture folder found through the VESIQ_FIXTURES path, with all three channels named.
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
    // Names sort as text, not by number: "B3_FOV10" comes before "B3_FOV2" because '1' < '2'.
    EXPECT_EQ(names, (std::vector<std::string>{"A1_FOV1", "A1_FOV2", "B3_FOV1", "B3_FOV10", "B3_FOV2"}));
    // Row 3 is "B3_FOV10" in that order, and its FOV keeps all the digits of the name.
    EXPECT_EQ(t.col("FOV").text(3), "10");
    EXPECT_EQ(t.col("Lane").text(4), "B3_");
    // "Lane" and "FOV" are appended after every column the files bring.
    EXPECT_EQ(t.at(t.column_count() - 2).name(), "Lane");
    EXPECT_EQ(t.at(t.column_count() - 1).name(), "FOV");

    // Typing across both files. Columns are typed as read, before the row of commas goes: its
    // missing cells make every number column real.
    EXPECT_EQ(t.col("Number of localisations").type(), table::ColumnType::real);
    EXPECT_EQ(t.col("Counts in Channel 2").type(), table::ColumnType::real);
    EXPECT_EQ(t.col("Skew").type(), table::ColumnType::real);
    // The boolean type survives the removed empty row, and a cell left empty in a kept row reads
    // as Truth::missing.
    EXPECT_EQ(t.col("Positivity in Channel 0").type(), table::ColumnType::boolean);
    EXPECT_EQ(t.col("Positivity in Channel 2").bools()[0], table::Truth::missing);
    // A quoted cell keeps its comma and stays a single cell.
    EXPECT_EQ(t.col("Comment").text(0), "note, with comma");
    EXPECT_TRUE(t.col("Comment").is_missing(1));

    // Palettes and trendline colours come from the fixture's JSON, replacing the built-in ones.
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
    // "Chip #" is typed as whole numbers in the prefill table.
    EXPECT_EQ(r.prefill.col("Chip #").wholes()[0], 2);
}

// Only regular files directly in the folder whose names end in "results_batch.csv" count,
// including the bare name; hidden, nested, ".bak" and directory entries do not.
TEST(LoadResults, FindsResultFilesDirectlyInTheFolderInListingOrder) {
    TempFolder dir;
    dir.write("b_results_batch.csv", kHeader + "B_FOV1,1,0.1\n");
    dir.write("a_results_batch.csv", kHeader + "A_FOV1,2,0.2\n");
    dir.write("results_batch.csv", kHeader + "C_FOV1,3,0.3\n");
    dir.write(".hidden_results_batch.csv", kHeader + "H_FOV1,4,0.4\n");
    dir.write("sub/s_results_batch.csv", kHeader + "S_FOV1,5,0.5\n");
    dir.write("results_batch.csv.bak", kHeader + "X_FOV1,6,0.6\n");
    std::filesystem::create_directory(dir.path() / "d_results_batch.csv");

    // The expected order is taken from the directory's own listing order, which the file system
    // decides, so the test cannot hard-code it.
    std::vector<std::filesystem::path> expected;
    for (const auto& name : dir.readdir_order())
        if (name == "a_results_batch.csv" || name == "b_results_batch.csv" || name == "results_batch.csv")
            expected.push_back(dir.path() / name);
    // list_folder gives the names in readdir order and find_result_files filters that same
    // listing, keeping its order.
    const auto listing = data::list_folder(dir.path());
    EXPECT_EQ(listing, dir.readdir_order());
    EXPECT_EQ(data::find_result_files(dir.path(), listing), expected);

    // Whatever the listing order, lanes come out sorted.
    data::LoadedResults r = load(dir.text());
    EXPECT_EQ(r.lanes, (std::vector<std::string>{"A_", "B_", "C_"}));
}

TEST(LoadResults, FolderFailuresNameTheFolder) {
    TempFolder dir;
    // A missing folder is named, together with "does not exist".
    expect_mentions(load_error(dir.text() + "/absent"), {dir.text() + "/absent", "does not exist"});
    // A loop of symbolic links exists, as a loop: its message says so.
    std::filesystem::create_symlink("loop", dir.path() / "loop");
    const std::string loop = load_error(dir.text() + "/loop");
    expect_mentions(loop, {dir.text() + "/loop", "Too many levels of symbolic links"});
    EXPECT_EQ(loop.find("does not exist"), std::string::npos) << loop;
    // A folder without any result file gets a message naming the folder and the expected file-name
    // ending.
    dir.write("other.csv", kHeader);
    expect_mentions(load_error(dir.text()), {dir.text(), "results_batch.csv"});
}

TEST(LoadResults, RemovesAllEmptyRowsAndHeaderOnlyFilesAddNothing) {
    TempFolder dir;
    // Both ",," and "\"\",," rows are dropped: a quoted empty cell counts as empty too.
    dir.write("1_results_batch.csv", kHeader + ",,\nA_FOV2,1,0.5\n,,\n\"\",,\n");
    dir.write("2_results_batch.csv", kHeader);
    data::LoadedResults r = load(dir.text());
    ASSERT_EQ(r.clusters.rows(), 1u);
    // The only row kept is A_FOV2, so its FOV is "2".
    EXPECT_EQ(r.clusters.col("FOV").text(0), "2");
}

TEST(LoadResults, SchemeIsChosenByTheFirstRowRead) {
    // The first row of the (only) file uses posXY although it sorts last: every name is read
    // with the posXY scheme, so FOV names keep their whole text as lane and get no FOV.
    TempFolder dir;
    // The first row, Z_posXY3, selects the posXY scheme for every row.
    dir.write("x_results_batch.csv", kHeader + "Z_posXY3,1,0.1\nA_FOV1,2,0.2\nZ_posXY10,3,0.3\n");
    data::LoadedResults r = load(dir.text());
    const table::Table& t = r.clusters;
    // After the sort the rows are A_FOV1, Z_posXY10, Z_posXY3, because "Z_posXY10" sorts before
    // "Z_posXY3" as text.
    EXPECT_EQ(t.col("dataset").text(0), "A_FOV1");
    // Under posXY an FOV-style name has no match, so its whole name becomes the lane.
    EXPECT_EQ(t.col("Lane").text(0), "A_FOV1");
    EXPECT_TRUE(t.col("FOV").is_missing(0));
    EXPECT_EQ(t.col("Lane").text(1), "Z_");
    // Row 2 is Z_posXY3, so its FOV is "3".
    EXPECT_EQ(t.col("FOV").text(2), "3");
    EXPECT_EQ(r.lanes, (std::vector<std::string>{"A_FOV1", "Z_"}));

    // When the first row read is all empty, the next row decides.
    TempFolder dir2;
    // The all-empty first row is skipped; A_FOV1 then selects the FOV scheme, so Z_posXY3 becomes
    // a lane of its own.
    dir2.write("x_results_batch.csv", kHeader + ",,\nA_FOV1,2,0.2\nZ_posXY3,1,0.1\n");
    data::LoadedResults r2 = load(dir2.text());
    EXPECT_EQ(r2.lanes, (std::vector<std::string>{"A_", "Z_posXY3"}));
}

TEST(LoadResults, RenumbersRepeatedAcquisitions) {
    TempFolder dir;
    // FOV3 carries ids 7, 9, 9 and 11. The lane's largest last digit is 3, so id 7 keeps FOV3,
    // both rows of id 9 become FOV4, and id 11 becomes FOV5.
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
    // Renumbering leaves "dataset id" typed as whole numbers.
    EXPECT_EQ(t.col("dataset id").type(), table::ColumnType::whole);
    EXPECT_EQ(r.lanes, (std::vector<std::string>{"L_"}));
}

TEST(LoadResults, SortingKeepsEveryRowWholeAndTheColumnsInOrder) {
    // "dataset" between other columns, names out of order and repeating: after the load the
    // rows are sorted by name (stable), every cell still stands beside the cells of its row, and
    // "Lane" and "FOV" follow the file's columns. One name carries a second id on every other
    // row, renumbered after the sort: lane L0_ has FOV0 .. FOV10, so its largest last digit is 9
    // and k = 10 is taken, k = 11 is not. Both sizes: the large one sorts its other columns on a
    // second thread.
    for (const std::size_t rows : {std::size_t(12), std::size_t(70000)}) {
        SCOPED_TRACE(rows);
        // Lane is r*7 mod 5 and FOV is r*13 mod 11. For example, r = 95 gives 665 mod 5 = 0 and
        // 1235 mod 11 = 3, so the name is L0_FOV3.
        const auto name_of = [](std::size_t r) { return "L" + std::to_string(r * 7 % 5) + "_FOV" + std::to_string(r * 13 % 11); };
        // Odd rows named L0_FOV3, such as r = 95, carry id 2 and must be renamed to L0_FOV11.
        const auto second_id = [&](std::size_t r) { return name_of(r) == "L0_FOV3" && r % 2 == 1; };
        std::string csv = "Skew,dataset,row,dataset id\n";
        // Skew is r + 0.5 and "row" holds r, so every cell can be traced back to its source row
        // after the sort.
        for (std::size_t r = 0; r < rows; ++r)
            csv += std::to_string(r) + ".5," + name_of(r) + "," + std::to_string(r) + "," + (second_id(r) ? "2" : "1") + "\n";
        TempFolder dir;
        dir.write("x_results_batch.csv", csv);
        const table::Table t = load(dir.text()).clusters;
        ASSERT_EQ(t.rows(), rows);
        // The file's column order is kept, with "Lane" and "FOV" appended.
        EXPECT_EQ(t.names(), (std::vector<std::string>{"Skew", "dataset", "row", "dataset id", "Lane", "FOV"}));
        const auto& row = t.col("row").wholes();
        const auto& skew = t.col("Skew").reals();
        // Marks each source row as it is found, so a lost or duplicated row fails.
        std::vector<std::uint8_t> seen(rows, 0);
        for (std::size_t i = 0; i < rows; ++i) {
            const auto r = static_cast<std::size_t>(row[i]);
            ASSERT_LT(r, rows);
            ASSERT_FALSE(seen[r]) << "row " << r << " twice";
            seen[r] = 1;
            // Every cell is checked against values computed from the row's own r, so a sort that
            // moved only some columns would mismatch.
            ASSERT_EQ(t.col("dataset").text(i), second_id(r) ? "L0_FOV11" : name_of(r)) << "at " << i;
            ASSERT_EQ(skew[i], static_cast<double>(r) + 0.5) << "at " << i;
            ASSERT_EQ(t.col("FOV").text(i), second_id(r) ? "11" : std::to_string(r * 13 % 11)) << "at " << i;
            ASSERT_EQ(t.col("dataset id").wholes()[i], second_id(r) ? 2 : 1) << "at " << i;
            if (i == 0) continue;
            const std::string before = name_of(static_cast<std::size_t>(row[i - 1]));
            const std::string here = name_of(r);
            // Equal names must keep their file order, which shows the sort is stable.
            ASSERT_TRUE(before < here || (before == here && row[i - 1] < row[i])) << "at " << i;
        }
    }
    // A result file's own "Lane" column still clashes with the one the load adds.
    TempFolder dir;
    // The file already has a "Lane" column, so adding another raises a TableError, not a
    // LoadError, and load_error would let it escape; hence EXPECT_THROW.
    dir.write("x_results_batch.csv", "dataset,Lane,dataset id\nA_FOV1,x,1\n");
    EXPECT_THROW(load(dir.text()), table::TableError);
}

TEST(LoadResults, ChannelMapKeepsKeysAndCountsASpaceAsAName) {
    TempFolder dir;
    dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
    // An empty channel 0 name is dropped, and the other channels keep keys from their position,
    // "1" and "2".
    data::LoadedResults r = load(dir.text(), "", "TetTrio", "Pan-EV");
    ASSERT_EQ(r.channels.size(), 2u);
    EXPECT_EQ(r.channels[0].key, "1");
    EXPECT_EQ(r.channels[1].key, "2");
    // A single space is not empty, so it counts as a channel name.
    data::LoadedResults s = load(dir.text(), " ", "", "");
    ASSERT_EQ(s.channels.size(), 1u);
    EXPECT_EQ(s.channels[0].name, " ");
}

TEST(LoadResults, PaletteChoice) {
    const std::string good = R"({"sample_palette": ["#010203"], "sample_trendline_palette": ["#040506"]})";
    {
        TempFolder dir;
        dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
        // The extension match is case-sensitive, so ".JSON" is ignored and the built-in palettes
        // are used.
        dir.write("upper.JSON", "not json at all");  // not ".json": ignored
        data::LoadedResults r = load(dir.text());
        EXPECT_EQ(r.palettes, data::builtin_palettes());
        EXPECT_EQ(r.palettes.sample.front(), "#f6a971");
        EXPECT_EQ(r.palettes.trendline.front(), "#c57e48");
        // The built-in sample palette has seven colours.
        EXPECT_EQ(r.palettes.sample.size(), 7u);
    }
    {
        // Two .json files: the first in listing order counts, even when the other is broken.
        TempFolder dir;
        dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
        dir.write("one.json", good);
        dir.write("two.json", "{broken");
        // Which of the two JSON files comes first depends on readdir order, so the expectation
        // branches on it.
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
    // Each case pairs a palette file with the message parts it must produce: a parse error with
    // its line, a non-object, a missing key, a bad or non-string colour, a non-list value and an
    // empty list.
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

// Palette files meant to hurt: deep nesting, huge entries, files that are no files.
TEST(LoadResults, HostilePaletteFilesAreRefusedWithAClearMessage) {
    // 100,000 nested lists, far above the 64-level limit the message names.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string long_entry = std::string(R"({"sample_palette": [")") + std::string(5000, 'x') +
                                   R"("], "sample_trendline_palette": ["#000000"]})";
    // Only 61 levels, under the limit, but not a colour: the entry is quoted cut short as
    // "[[[...".
    const std::string deep_entry = std::string(R"({"sample_palette": [)") + std::string(60, '[') +
                                   std::string(60, ']') + R"(], "sample_trendline_palette": ["#000000"]})";
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"100,000 nested lists", deep, {"more than 64 deep"}},
        {"a nested entry", "{\"sample_palette\": " + deep + ", \"sample_trendline_palette\": []}", {"more than 64 deep"}},
        {"a long entry", long_entry, {"\"sample_palette\" entry 1", "xxx..."}},
        {"a deep entry", deep_entry, {"\"sample_palette\" entry 1", "[[[..."}},
        {"over 1 MiB", "{\"sample_palette\": [\"#000000\"], \"x\": \"" + std::string(1 << 20, ' ') + "\"}",
         {"larger than 1 MiB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
        dir.write("p.json", c.json);
        const std::string msg = load_error(dir.text());
        expect_mentions(msg, {"p.json"});
        expect_mentions(msg, c.expected);
        // Long or deep entries must be shortened in the message, keeping it under 300 characters.
        EXPECT_LT(msg.size(), 300u) << "a rejected entry is quoted short";
    }
    // A FIFO would block the read for ever, a link to /dev/zero feed it without end.
    TempFolder dir;
    dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
    // A FIFO must be refused by its file type before any read, since reading it would wait for a
    // writer.
    ASSERT_EQ(::mkfifo((dir.path() / "a.json").c_str(), 0600), 0);
    expect_mentions(load_error(dir.text()), {"a.json", "not a regular file"});
    std::filesystem::remove(dir.path() / "a.json");
    // A link to /dev/zero must also be refused, which means the type check follows symbolic links.
    std::filesystem::create_symlink("/dev/zero", dir.path() / "a.json");
    expect_mentions(load_error(dir.text()), {"a.json", "not a regular file"});
}

// A large binary file is refused from its first block, before the rest is read: a sparse
// file of 1 GiB of zero bytes costs no memory to refuse.
TEST(LoadResults, ABinaryResultFileIsRefusedFromItsFirstBlock) {
    TempFolder dir;
    const std::filesystem::path big = dir.path() / "big_results_batch.csv";
    // Writes a valid header, then extends the file to 1 GiB; the added bytes are zeros.
    std::ofstream(big) << "dataset,dataset id\n";
    std::filesystem::resize_file(big, std::uintmax_t{1} << 30);
    // Runs the load in a child process, so its peak memory is measured apart from the test runner.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        bool refused = false;
        try {
            load(dir.text());
        } catch (const data::LoadError& e) {
            refused = std::string(e.what()).find("binary") != std::string::npos;
        }
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is counted in kilobytes here, so dividing by 1024 gives MiB.
        const long grown_mib = (after.ru_maxrss - before.ru_maxrss) / 1024;
        ::_exit(!refused ? 2 : grown_mib > 256 ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A crash or signal in the child fails here, before its exit code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "not refused as binary";
    EXPECT_NE(WEXITSTATUS(status), 3) << "the whole file was read first";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LoadResults, BadResultFilesNameFileLineAndColumn) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> expected;
    };
    // Cases: a short row is reported at the column of its first missing cell (column 3), an extra
    // cell at column 4, an unclosed quote, a non-UTF-8 byte, an empty file, leading bytes
    // including NULs refused as binary, a type clash across files naming both files and the
    // column, and missing required columns.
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
    // Without a sample_name.csv the prefill is empty.
    EXPECT_EQ(load(dir.text()).prefill.rows(), 0u);  // no file

    dir.write("sample_name.csv", ",Lane,Sample Name,Chip #\n");
    EXPECT_EQ(load(dir.text()).prefill.rows(), 0u);  // header only

    // "007" stays text and "NA" stays text here, unlike in result files, where "NA" reads as
    // missing.
    dir.write("sample_name.csv", ",Lane,Sample Name,Chip #\nA_,A_,007,\nB_,B_,NA,3\n");
    table::Table p = load(dir.text()).prefill;
    ASSERT_EQ(p.rows(), 2u);
    EXPECT_EQ(p.col("Sample Name").text(0), "007");
    EXPECT_EQ(p.col("Sample Name").text(1), "NA");
    // One empty "Chip #" cell makes the whole column text.
    EXPECT_EQ(p.col("Chip #").type(), table::ColumnType::text);  // an empty chip cell
    EXPECT_EQ(p.col("Chip #").text(0), "");

    // A malformed file: the load goes on without prefill and keeps the reason, naming the file.
    dir.write("sample_name.csv", ",Lane,Sample Name\nA_,A_,s\n");
    ::testing::internal::CaptureStderr();
    // This file lacks "Chip #", so the load goes on and reports the problem instead of throwing.
    data::LoadedResults r = load(dir.text());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // the caller decides what to say
    EXPECT_EQ(r.prefill.rows(), 0u);
    // A failed prefill has no columns at all, not just no rows.
    EXPECT_EQ(r.prefill.column_count(), 0u);
    expect_mentions(r.prefill_problem, {"sample_name.csv", "\"Chip #\""});
    // The results themselves still load.
    EXPECT_EQ(r.lanes.size(), 1u);
}

// sample_name.csv as users save it from a spreadsheet.
TEST(LoadResults, PrefillReadsWhatSpreadsheetsSave) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string name_of_a;  // "Sample Name" of lane A_
        std::int64_t chip_of_a;
    };
    // Cases: a byte-order mark and CRLF line ends; Windows-1252 bytes, which must come back as
    // UTF-8; a semicolon delimiter, after which commas are ordinary text; and doubled quotes
    // inside a quoted cell.
    const Case cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF,Lane,Sample Name,Chip #\r\nA_,A_,Plasma \xC3\xA9,2\r\n", "Plasma \xC3\xA9", 2},
        {"Windows-1252", ",Lane,Sample Name,Chip #\r\nA_,A_,Plasma \xE9 \x80,2\r\n", "Plasma \xC3\xA9 \xE2\x82\xAC", 2},
        {"semicolons", ";Lane;Sample Name;Chip #\nA_;A_;Plasma, day 1;3\n", "Plasma, day 1", 3},
        {"semicolons and quotes", ";Lane;Sample Name;Chip #\nA_;A_;\"a;b\"\"c\";4\n", "a;b\"c", 4},
        {"semicolons, Windows-1252", ";Lane;Sample Name;Chip #\r\nA_;A_;\xC4rzte;5\r\n", "\xC3\x84rzte", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
        dir.write("sample_name.csv", c.bytes);
        const data::LoadedResults r = load(dir.text());
        // An empty prefill_problem means the file was read without complaint.
        EXPECT_EQ(r.prefill_problem, "");
        ASSERT_EQ(r.prefill.rows(), 1u);
        EXPECT_EQ(r.prefill.col("Lane").text(0), "A_");
        EXPECT_EQ(r.prefill.col("Sample Name").text(0), c.name_of_a);
        ASSERT_EQ(r.prefill.col("Chip #").type(), table::ColumnType::whole);
        EXPECT_EQ(r.prefill.col("Chip #").wholes()[0], c.chip_of_a);
    }
}

// What still cannot be read is told, with the file and line, never taken as "no names".
TEST(LoadResults, AnUnreadablePrefillIsReportedWithFileAndLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> expected;
    };
    // Cases: a row with too few cells, an unclosed quote, a missing "Sample Name", a short row
    // with semicolons, and a NUL byte refused as binary.
    const Case cases[] = {
        {"a short row", ",Lane,Sample Name,Chip #\nA_,A_,s,1\nB_,B_\n", {"line 3", "cells"}},
        {"an unclosed quote", ",Lane,Sample Name,Chip #\nA_,A_,\"s,1\n", {"line 2", "unterminated"}},
        {"a missing column", ",Lane,Name,Chip #\nA_,A_,s,1\n", {"\"Sample Name\""}},
        {"semicolons and a short row", ";Lane;Sample Name;Chip #\nA_;A_;s\n", {"line 2"}},
        {"binary", std::string(",Lane,Sample Name,Chip #\nA_,A_,") + '\0' + ",1\n", {"binary"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
        dir.write("sample_name.csv", c.bytes);
        const data::LoadedResults r = load(dir.text());
        EXPECT_EQ(r.prefill.rows(), 0u);
        // The problem names the full path of the file.
        expect_mentions(r.prefill_problem, {(dir.path() / "sample_name.csv").string()});
        expect_mentions(r.prefill_problem, c.expected);
    }
    // Not a regular file: refused without reading (a FIFO would block for ever).
    TempFolder dir;
    dir.write("x_results_batch.csv", kHeader + "A_FOV1,1,0.1\n");
    ASSERT_EQ(::mkfifo((dir.path() / "sample_name.csv").c_str(), 0600), 0);
    expect_mentions(load(dir.text()).prefill_problem, {"sample_name.csv", "not a regular file"});
    if (::geteuid() != 0) {  // root reads every file
        std::filesystem::remove(dir.path() / "sample_name.csv");
        dir.write("sample_name.csv", ",Lane,Sample Name,Chip #\nA_,A_,s,1\n");
        // Removing all permissions makes the open fail, and the system's error text is passed on.
        std::filesystem::permissions(dir.path() / "sample_name.csv", std::filesystem::perms::none);
        expect_mentions(load(dir.text()).prefill_problem, {"sample_name.csv", "Permission denied"});
    }
}

// Values read as pandas reads them, with one warning per column naming the first file and line.
TEST(LoadResults, SurprisingValuesAndRepeatedColumnNamesAreWarnedAbout) {
    TempFolder dir;
    // The repeated "Area (nm^2)" header and the "inf", "1e999" and "NA" values each produce one
    // warning.
    dir.write("a_results_batch.csv",
              "dataset,dataset id,Counts in Channel 0,Skew,Area (nm^2),Area (nm^2)\n"
              "A_FOV1,1,3,0.1,10,20\n"
              "A_FOV1,1,inf,0.1,10,20\n"
              "A_FOV2,2,1e999,NA,10,20\n");
    dir.write("b_results_batch.csv",
              "dataset,dataset id,Counts in Channel 0,Skew,Area (nm^2)\nB_FOV1,3,2,0.2,7\n");
    ::testing::internal::CaptureStderr();
    const data::LoadedResults r = load(dir.text());
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The values stay as read: infinite counts, a missing skew; the first "Area (nm^2)" is used.
    const auto& counts = r.clusters.col("Counts in Channel 0").reals();
    // Both "inf" and "1e999", which overflows, read as infinite counts.
    EXPECT_EQ(std::count_if(counts.begin(), counts.end(), [](double v) { return std::isinf(v); }), 2);
    EXPECT_EQ(r.clusters.col("Area (nm^2)").wholes()[0], 10);
    // The second repeated column is kept under the name "Area (nm^2).1".
    EXPECT_TRUE(r.clusters.has("Area (nm^2).1"));

    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << err;
    const std::string a = (dir.path() / "a_results_batch.csv").string();
    // Each warning starts with the prefix and file a's full path.
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("vesiq: warning: " + a)) << line;
    expect_mentions(err, {a + ": line 1: column 6 repeats the name 'Area (nm^2)' of column 5",
                          a + ": line 3: column 'Counts in Channel 0' holds 'inf'",
                          a + ": line 4: column 'Skew' holds 'NA', read as a missing value"});
}

