/*
 * Checks the single-text and multi-file CSV readers: how each column is typed from its cells, that
 * values and texts are kept exactly, how quoting, line ends and repeated names are handled, which
 * warnings are noted, and that each error names its file, line and column. error_of turns a failed
 * read into its message so the tests can search it for parts. TempDir gives each test its own
 * folder for files that read_csv_files and read_csv then open, and removes it afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>

#include "table/csv_reader.hpp"

using namespace vesiq::table;
namespace fs = std::filesystem;

namespace {

// Reads the text under the name "in.csv" so messages can be checked for that name; a read that
// succeeds gives "no error", which then lacks every expected part and fails the check instead of
// passing silently.
std::string error_of(std::string_view text) {
    try {
        read_csv_text(text, "in.csv");
    } catch (const CsvError& e) {
        return e.what();
    }
    return "no error";
}

// The folder name joins the process id and the current test's name, so concurrent test processes
// and different tests never share a folder; remove_all first clears anything left by an earlier
// crashed run.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("vesiq_csv_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // Binary mode keeps CR, NUL and invalid UTF-8 bytes exactly as given; returns the full path
    // for the reader.
    fs::path write(const std::string& name, std::string_view bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return path / name;
    }
};

}  // namespace

// Each case's cells become column "v" under the header "k,v", and the test checks only the type
// the reader chose for "v".
TEST(CsvReader, TypesEachColumnByItsCells) {
    struct Case {
        const char* cells;  // the column's cells, one per line
        ColumnType type;
    };
    const Case cases[] = {
        {"1\n2\n-3\n", ColumnType::whole},
        {"-3\n1234567890123456789\n", ColumnType::whole},  // 19 digits still fit
        {"1\n99999999999999999999\n", ColumnType::real},   // too large for a whole number
        {"1\n-\n", ColumnType::text},
        {"1\n\n3\n", ColumnType::real},      // a missing cell spoils whole
        {"1\nNaN\n3\n", ColumnType::real},   // so does a not-a-number marker
        {"1\n2.5\n3\n", ColumnType::real},
        {"1e3\n.5\n+2\n", ColumnType::real},
        {"+2\n3\n", ColumnType::whole},
        {"1\n+-2\n", ColumnType::text},    // one sign only, as pandas reads it
        {"1\n+-0\n", ColumnType::text},
        {"1.5\n+-2.5\n", ColumnType::text},
        {"1\n++2\n", ColumnType::text},
        {"True\nfalse\nTRUE\ntRuE\n", ColumnType::boolean},
        {"True\n\nFalse\n", ColumnType::boolean},
        {"True\n1\n", ColumnType::text},     // booleans and numbers mixed
        {"1\n2\nx\n", ColumnType::text},     // late text re-reads the column as text
        {"\n\nNA\n", ColumnType::real},      // nothing but missing
        {"B3_FOV1\nB3_FOV2\n", ColumnType::text},
    };
    for (const auto& c : cases) {
        // Each cell gets a row whose "k" is the cell's start offset: "1\n\n3\n" gives rows "0,1",
        // "2," and "3,3", so the empty middle line becomes a missing cell rather than a blank
        // line. Cases must end with a line end, since text after the last one is dropped.
        std::string text = "k,v\n";
        std::string cells = c.cells;
        std::size_t i = 0, start = 0;
        while ((i = cells.find('\n', start)) != std::string::npos) {
            text += std::to_string(start) + "," + cells.substr(start, i - start) + "\n";
            start = i + 1;
        }
        Table t = read_csv_text(text);
        EXPECT_EQ(t.col("v").type(), c.type) << c.cells;
    }
}

// 9007199254740993 is 2^53 + 1, which no double can hold, so it survives only if the whole column
// is stored as 64-bit integers.
TEST(CsvReader, KeepsValuesExactlyAndTextAsWritten) {
    Table t = read_csv_text(
        "n,x,s,b\n"
        "9007199254740993,0.1,  padded ,True\n"
        "-5,1e-7,1.50,False\n");
    EXPECT_EQ(t.col("n").wholes()[0], 9007199254740993LL);
    EXPECT_EQ(read_csv_text("n\n-1234567890123456789\n7\n").col("n").wholes()[0], -1234567890123456789LL);
    EXPECT_EQ(t.col("x").reals()[0], 0.1);
    EXPECT_EQ(t.col("x").reals()[1], 1e-7);
    EXPECT_EQ(t.col("s").text(0), "  padded ");
    EXPECT_EQ(t.col("s").text(1), "1.50");  // a text column keeps numbers as written
    EXPECT_EQ(t.col("b").bools()[1], Truth::no);
    // "-0" is the whole number 0, but -0.0 once the column turns real, as the text reads.
    EXPECT_EQ(read_csv_text("n\n-0\n1\n").col("n").wholes()[0], 0);
    // The cell 1.5 turns this column real, so "-0" and " -00" (leading space and all) must become
    // -0.0 with the sign bit set, while "0" stays +0.0.
    const Table z = read_csv_text("n\n-0\n -00\n0\n1.5\n");
    ASSERT_EQ(z.col("n").type(), ColumnType::real);
    EXPECT_TRUE(std::signbit(z.col("n").reals()[0]));
    EXPECT_TRUE(std::signbit(z.col("n").reals()[1]));
    EXPECT_FALSE(std::signbit(z.col("n").reals()[2]));
}

// Covers a byte-order mark before the first name, CRLF ends, doubled quotes inside quotes, a
// quoted line break, a blank CRLF line that adds no row, and a last line with no line end.
TEST(CsvReader, QuotingLineEndsBomAndBlankLines) {
    Table t = read_csv_text(
        "\xEF\xBB\xBF" "name,\"a,b\",c\r\n"
        "\"x, \"\"quoted\"\"\",\"line\nbreak\",1\r\n"
        "\r\n"
        "plain,\"\",2\n"
        "\"\"\"\",z,3");
    ASSERT_EQ(t.names(), (std::vector<std::string>{"name", "a,b", "c"}));
    ASSERT_EQ(t.rows(), 3u);
    EXPECT_EQ(t.col("name").text(0), "x, \"quoted\"");
    EXPECT_EQ(t.col("a,b").text(0), "line\nbreak");
    EXPECT_TRUE(t.col("a,b").is_missing(1));  // "" quoted empty is still an empty cell
    EXPECT_EQ(t.col("name").text(2), "\"");
    EXPECT_EQ(t.col("c").type(), ColumnType::whole);
}

// With empty_as_text, empty cells and "NA" stay texts, so "Chip #" turns text even though its only
// value is a number, and an empty header name is kept as "".
TEST(CsvReader, EmptyAsTextReadsEmptyCellsAsEmptyTexts) {
    Table t = read_csv_text(",Lane,Sample Name,Chip #\nA,A,,1\nB,B,NA,\n", "s.csv",
                            {.empty_as_text = true});
    EXPECT_EQ(t.names()[0], "");
    EXPECT_EQ(t.col("Sample Name").type(), ColumnType::text);
    EXPECT_FALSE(t.col("Sample Name").is_missing(0));
    EXPECT_EQ(t.col("Sample Name").text(0), "");
    EXPECT_EQ(t.col("Sample Name").text(1), "NA");
    EXPECT_EQ(t.col("Chip #").type(), ColumnType::text);
    EXPECT_EQ(t.col("Chip #").text(0), "1");
    EXPECT_EQ(t.col("Chip #").text(1), "");
}

// A suffix already present in the header is skipped: in "a,a,a.1,a" the second "a" cannot take
// "a.1", so it becomes "a.2" and the fourth "a.3".
TEST(CsvReader, RepeatedHeaderNamesAreMadeUnique) {
    struct Case {
        const char* header;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a,a,a", {"a", "a.1", "a.2"}},
        {"a,a,a.1,a", {"a", "a.2", "a.1", "a.3"}},  // a suffix already in the header is skipped
        {"a.1,a,a", {"a.1", "a", "a.2"}},
        {"b,a,b,a,b", {"b", "a", "b.1", "a.1", "b.2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        Table t = read_csv_text(std::string(c.header) + "\n", "t.csv", {.warnings = &warnings});
        EXPECT_EQ(t.names(), c.names) << c.header;
    }
    // One warning per repeated name, naming the line and the column that is used.
    std::vector<std::string> warnings;
    read_csv_text("x,Skew,Area,Area,Area\n1,2,3,4,5\n", "t.csv", {.warnings = &warnings});
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "t.csv: line 1: column 4 repeats the name 'Area' of column 3; column 3 is the one used"}));
    // 100,000 columns of a header-only file, every name twice: linear, not quadratic.
    std::string wide;
    // Builds "c0,c0,c1,c1,...": column index 99999 is the second "c49999", so it must come out as
    // "c49999.1".
    for (int c = 0; c < 100000; ++c) wide += (c ? ",c" : "c") + std::to_string(c / 2);
    Table w = read_csv_text(wide + "\n");
    ASSERT_EQ(w.column_count(), 100000u);
    EXPECT_EQ(w.at(99999).name(), "c49999.1");
}

TEST(CsvReader, NumbersThatAreNotFiniteAreKeptAndNoted) {
    std::vector<std::string> warnings;
    Table t = read_csv_text("n,m,k,s\n1,2,3,x\ninf,NA,4,inf\n1e999,-inf,5,y\n", "t.csv", {.warnings = &warnings});
    EXPECT_TRUE(std::isinf(t.col("n").reals()[1]));
    EXPECT_TRUE(std::isinf(t.col("n").reals()[2]));
    EXPECT_TRUE(std::isnan(t.col("m").reals()[1]));
    EXPECT_EQ(t.col("m").reals()[2], -std::numeric_limits<double>::infinity());
    EXPECT_EQ(t.col("s").type(), ColumnType::text);  // a text column is nobody's number
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "t.csv: line 3: column 'n' holds 'inf', read as a number that is not finite "
                            "(the first such cell of the column)",
                            "t.csv: line 3: column 'm' holds 'NA', read as a missing value (the first such cell "
                            "of the column)"}));
}

TEST(CsvReader, HeaderOnlyFileHasNoRows) {
    Table t = read_csv_text("a,b\n");
    EXPECT_EQ(t.rows(), 0u);
    EXPECT_EQ(t.column_count(), 2u);
}

TEST(CsvReader, BadInputNamesSourceLineAndColumn) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;  // substrings of the message
    };
    const Case cases[] = {
        {"a,b\n1,2\n3,4,5\n", {"in.csv", "line 3", "column 3", "3 cells", "2 columns"}},
        {"a,b\n1,2\n3\n", {"in.csv", "line 3", "column 2", "'b'"}},
        {"a,b\n1,\"open\n2,3\n", {"in.csv", "line 2", "column 2", "unterminated quote"}},
        {"a,b\n1,2\n3,\xC3\x28\n", {"in.csv", "line 3", "column 2", "invalid UTF-8"}},
        {"a,b\n1,\xED\xA0\x80\n", {"line 2", "invalid UTF-8"}},  // surrogate
        {"a,b\n\xC0\xAF,1\n", {"line 2", "column 1", "invalid UTF-8"}},  // overlong
        {std::string("a,b\n1,2\0\x01", 9), {"in.csv", "binary"}},
        {"", {"in.csv", "empty"}},
        {"\xEF\xBB\xBF\r\n\n", {"in.csv", "empty"}},
    };
    for (const auto& c : cases) {
        std::string msg = error_of(c.text);
        for (const auto& part : c.expected) EXPECT_NE(msg.find(part), std::string::npos) << msg << " lacks " << part;
    }
}

// Columns are named in the order they first appear across files; a file lacking a column fills it
// with missing cells, which is why "only_a" is missing in the row from b.csv and "only_b" in the
// row from a.csv.
TEST(CsvReader, FilesAreTypedTogether) {
    TempDir dir;
    auto a = dir.write("a.csv", "dataset,n,m,only_a\nX,1,1,t\n");
    auto b = dir.write("b.csv", "m,dataset,n,only_b\n2.5,Y,2,True\n");
    auto c = dir.write("c.csv", "dataset,n,m\n");  // header only: adds no rows
    std::vector<fs::path> files{a, b, c};
    Table t = read_csv_files(files);
    EXPECT_EQ(t.names(), (std::vector<std::string>{"dataset", "n", "m", "only_a", "only_b"}));
    ASSERT_EQ(t.rows(), 2u);
    EXPECT_EQ(t.col("n").type(), ColumnType::whole);  // whole in every file
    EXPECT_EQ(t.col("m").type(), ColumnType::real);   // whole in one, real in another
    EXPECT_TRUE(t.col("only_a").is_missing(1));
    EXPECT_EQ(t.col("only_b").type(), ColumnType::boolean);
    EXPECT_EQ(t.col("only_b").bools()[0], Truth::missing);

    // A column that turns text within a later file is read again as text there; the earlier
    // file held no value in it.
    auto e = dir.write("e.csv", "k,v\n1,\n");
    auto f = dir.write("f.csv", "k,v\n2,5\n3,abc\n");
    std::vector<fs::path> flip{e, f};
    Table ef = read_csv_files(flip);
    ASSERT_EQ(ef.col("v").type(), ColumnType::text);
    EXPECT_TRUE(ef.col("v").is_missing(0));
    EXPECT_EQ(ef.col("v").text(1), "5");
    EXPECT_EQ(ef.col("v").text(2), "abc");
    EXPECT_EQ(ef.col("k").type(), ColumnType::whole);
    EXPECT_EQ(ef.col("k").wholes(), (std::vector<std::int64_t>{1, 2, 3}));

    // Booleans in one file and numbers in another do not mix.
    auto g = dir.write("g.csv", "k,v\n1,True\n");
    auto h = dir.write("h.csv", "k,v\n2,1.5\n");
    std::vector<fs::path> mixed{g, h};
    EXPECT_THROW(read_csv_files(mixed), CsvError);

    // A whole column absent from one file gets missing cells, so it is real.
    auto d = dir.write("d.csv", "dataset\nZ\n");
    std::vector<fs::path> files2{a, d};
    EXPECT_EQ(read_csv_files(files2).col("n").type(), ColumnType::real);
}

TEST(CsvReader, FileErrorsNameTheFile) {
    TempDir dir;
    // The conflict message must name both the file holding text and the file holding numbers, the
    // line and column of the text, whichever file comes first.
    auto num = dir.write("num_results_batch.csv", "dataset id,x\n1,2\n");
    auto txt = dir.write("txt_results_batch.csv", "dataset id,x\n7,2\nabc,3\n");
    std::vector<fs::path> files{num, txt};
    try {
        read_csv_files(files);
        FAIL();
    } catch (const CsvError& e) {
        std::string msg = e.what();
        for (auto part : {"txt_results_batch.csv", "num_results_batch.csv", "line 3", "column 1", "'dataset id'"})
            EXPECT_NE(msg.find(part), std::string::npos) << msg << " lacks " << part;
    }
    std::vector<fs::path> reversed{txt, num};
    try {
        read_csv_files(reversed);
        FAIL();
    } catch (const CsvError& e) {
        std::string msg = e.what();
        for (auto part : {"txt_results_batch.csv", "num_results_batch.csv", "'dataset id'"})
            EXPECT_NE(msg.find(part), std::string::npos) << msg << " lacks " << part;
    }
    EXPECT_THROW(read_csv(dir.path / "absent.csv"), CsvError);
    // ASSERT, since the next check needs the named pipe to exist; reading a pipe would otherwise
    // block until something writes to it.
    ASSERT_EQ(::mkfifo((dir.path / "pipe.csv").c_str(), 0600), 0);
    EXPECT_THROW(read_csv(dir.path / "pipe.csv"), CsvError);  // refused, not waited on
    // A directory path is refused as well.
    EXPECT_THROW(read_csv(dir.path), CsvError);
    // The explicit length of 16 keeps the embedded NUL bytes, which would otherwise end the
    // literal early; the message must still name bin.csv.
    auto bin = dir.write("bin.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    try {
        read_csv(bin);
        FAIL();
    } catch (const CsvError& e) {
        EXPECT_NE(std::string(e.what()).find("bin.csv"), std::string::npos);
    }
}
