/*
 * Tests five table operations: concat, sort, inner join, group_by and CSV writing. Each test
 * builds small tables from CSV text or from columns, runs one operation, then checks column names,
 * types, cells and missing markers. Failures must throw TableError, and the checks require the
 * message to name the column or file involved.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "table/concat.hpp"
#include "table/csv_reader.hpp"
#include "table/csv_writer.hpp"
#include "table/group_by.hpp"
#include "table/join.hpp"
#include "table/sort.hpp"

using namespace vesiq::table;

TEST(Concat, UnitesColumnsInFirstAppearanceOrder) {
    std::vector<Table> parts;
    parts.push_back(read_csv_text("a,b\n1,x\n"));
    parts.push_back(read_csv_text("c,a\nTrue,2\n"));
    // The result takes "a", "b", "c" in the order they first appear. "b" is absent from the second
    // part, so its row 1 is missing; "c" is absent from the first part, so its row 0 is missing.
    Table t = concat(std::move(parts));
    EXPECT_EQ(t.names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(t.col("a").type(), ColumnType::whole);
    EXPECT_EQ(t.col("a").wholes()[1], 2);
    EXPECT_TRUE(t.col("b").is_missing(1));
    EXPECT_EQ(t.col("c").bools()[0], Truth::missing);

    // The first part reads "a" as whole numbers and the second as text. The merge must fail, and
    // the message must name the column and both labels passed as the second argument.
    std::vector<Table> clash;
    clash.push_back(read_csv_text("a\n1\n"));
    clash.push_back(read_csv_text("a\nx\n"));
    try {
        concat(std::move(clash), {"one.csv", "two.csv"});
        FAIL();
    } catch (const TableError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("'a'"), std::string::npos) << msg;
        EXPECT_NE(msg.find("one.csv"), std::string::npos) << msg;
        EXPECT_NE(msg.find("two.csv"), std::string::npos) << msg;
    }
    // A column that is empty in one file takes the type of the other.
    std::vector<Table> empty_one;
    empty_one.push_back(read_csv_text("a,k\n,1\n"));
    empty_one.push_back(read_csv_text("a,k\nx,2\n"));
    Table e = concat(std::move(empty_one));
    EXPECT_EQ(e.col("a").type(), ColumnType::text);
    // The text type came from the second part, yet row 0 keeps its missing mark rather than
    // becoming "".
    EXPECT_TRUE(e.col("a").is_missing(0));
}

TEST(Sort, StableByCharacterCodeWithMissingLast) {
    Table t;
    t.add(Column::text("k", {"b", "", "B10", "a", "B2", "b", "x", "é"}, {0, 0, 0, 0, 0, 0, 1, 0}));
    t.add(Column::whole("i", {0, 1, 2, 3, 4, 5, 6, 7}));
    sort_by(t, "k");
    // Keys compare character by character, so "B10" (row 2) sorts before "B2" (row 4), and upper
    // case sorts before lower. The two "b" rows 0 and 5 keep their input order. The missing row 6
    // goes last.
    std::vector<std::int64_t> expect{1, 2, 4, 3, 0, 5, 7, 6};  // "", B10, B2, a, b, b, é, missing
    EXPECT_EQ(t.col("i").wholes(), expect);

    Column x = Column::real("x", {2.0, NAN, -1.0, 2.0, 0.5});
    // -1.0 (row 2), 0.5 (row 4), then 2.0 from row 0 before 2.0 from row 3, with NaN last as
    // missing. Booleans put no before yes and missing last.
    EXPECT_EQ(sorted_order(x), (std::vector<std::size_t>{2, 4, 0, 3, 1}));
    Column b = Column::boolean("b", {Truth::yes, Truth::missing, Truth::no});
    EXPECT_EQ(sorted_order(b), (std::vector<std::size_t>{2, 0, 1}));
}

TEST(Join, InnerJoinKeepsLeftOrderAndDropsUnmatched) {
    Table left = read_csv_text("Lane,v\nL2,1\nL1,2\nL3,3\nL2,4\n");
    Table right = read_csv_text("Lane,Sample Name,Chip #\nL1,s1,1\nL2,s2,2\n");
    // "Lane" is the only shared name and is kept once. L3 has no partner and is dropped. Rows
    // follow the left table: L2 (v 1), L1 (v 2), L2 (v 4). So "Sample Name" row 0 is s2 and "Chip
    // #" row 1 is L1's chip, 1.
    Table j = inner_join(left, right);
    EXPECT_EQ(j.names(), (std::vector<std::string>{"Lane", "v", "Sample Name", "Chip #"}));
    ASSERT_EQ(j.rows(), 3u);
    EXPECT_EQ(j.col("v").wholes(), (std::vector<std::int64_t>{1, 2, 4}));
    EXPECT_EQ(j.col("Sample Name").text(0), "s2");
    EXPECT_EQ(j.col("Chip #").wholes()[1], 1);

    Table nums = read_csv_text("k,a\n1,x\n2.0,y\n");
    Table whole = read_csv_text("k,b\n2,z\n");
    Table m = inner_join(nums, whole);  // real 2.0 matches whole 2
    ASSERT_EQ(m.rows(), 1u);
    EXPECT_EQ(m.col("b").text(0), "z");
    // Refused: a right table whose "Lane" reads as whole numbers while the left's is text.
    EXPECT_THROW(inner_join(left, read_csv_text("Lane\n1\n")), TableError);
    // Refused: a right table that shares no column name with the left.
    EXPECT_THROW(inner_join(left, read_csv_text("other\n1\n")), TableError);
}

TEST(GroupBy, AggregatesPerGroupInKeyOrder) {
    Table t = read_csv_text(
        "s,b,x,n,flag,id\n"
        "S2,A,1,3,True,7\n"
        "S1,B,2,5,False,7\n"
        "S1,,4,1,True,8\n"
        "S1,B,,2,,9\n"
        "S2,A,5,4,True,7\n"
        ",A,100,100,True,1\n");  // missing key: in no group
    // S1 is rows 1–3, with x values 2, 4 and missing. That gives mean 3, median 3, population std
    // 1 and sample std √2. For S1, n sums 5+1+2=8 and stays whole. The flag sum counts yes cells:
    // S1 1, S2 2. Distinct ids are {7,8,9} for S1 and {7} for S2. "first" gives S1's B from row 1.
    Table g = group_by(t, {"s"},
                       {{"x", Agg::mean},
                        {"x", Agg::median, "x median"},
                        {"x", Agg::std_population, "x pstd"},
                        {"x", Agg::std_sample, "x std"},
                        {"n", Agg::sum},
                        {"flag", Agg::sum, "positives"},
                        {"x", Agg::sum, "x sum"},
                        {"b", Agg::first},
                        {"id", Agg::count_distinct}});
    ASSERT_EQ(g.rows(), 2u);
    // Groups come in key order, so S1 is group 0 although S2 appears first.
    EXPECT_EQ(g.col("s").text(0), "S1");
    EXPECT_DOUBLE_EQ(g.col("x").reals()[0], 3.0);  // mean of 2 and 4, missing left out
    EXPECT_DOUBLE_EQ(g.col("x median").reals()[0], 3.0);
    EXPECT_DOUBLE_EQ(g.col("x pstd").reals()[0], 1.0);
    EXPECT_DOUBLE_EQ(g.col("x std").reals()[0], std::sqrt(2.0));
    EXPECT_EQ(g.col("n").type(), ColumnType::whole);
    EXPECT_EQ(g.col("n").wholes()[0], 8);
    EXPECT_EQ(g.col("positives").wholes(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(g.col("x sum").reals()[1], 6.0);
    EXPECT_EQ(g.col("b").text(0), "B");
    EXPECT_EQ(g.col("id").wholes(), (std::vector<std::int64_t>{3, 1}));

    // Two keys; an empty text (unlike a missing cell) is a key value and sorts first.
    t.col("b").set_text(2, "");
    // After row 2's b becomes "", three groups form: (S1,"") with x 4, (S1,B) with 2 and missing,
    // and (S2,A) with 1 and 5, giving median 3. The first two groups each hold a single
    // non-missing x.
    Table two = group_by(t, {"s", "b"}, {{"x", Agg::median}, {"x", Agg::std_sample, "sd"}});
    ASSERT_EQ(two.rows(), 3u);
    EXPECT_EQ(two.col("b").text(0), "");
    EXPECT_EQ(two.col("b").text(1), "B");
    EXPECT_EQ(two.col("s").text(2), "S2");
    EXPECT_DOUBLE_EQ(two.col("x").reals()[2], 3.0);
    EXPECT_TRUE(std::isnan(two.col("sd").reals()[1]));  // one value: no sample std
    EXPECT_TRUE(std::isnan(two.col("sd").reals()[0]));

    // A mean over a text column is refused.
    EXPECT_THROW(group_by(t, {"s"}, {{"b", Agg::mean}}), TableError);  // text averaged

    Groups rows = group_rows(t, {"s"});
    // Group 0 is S1, holding its row indices in table order.
    EXPECT_EQ(rows.rows[0], (std::vector<std::size_t>{1, 2, 3}));
}

TEST(CsvWriter, QuotesOnlyWhatNeedsQuotingAndReadsBack) {
    Table t;
    t.add(Column::text("", {"L1", "L,2"}));
    t.add(Column::text("Sample Name", {"a \"b\"", "line\nbreak"}));
    t.add(Column::whole("Chip #", {1, 2}));
    t.add(Column::real("x", {2.0, NAN}));
    t.add(Column::boolean("f", {Truth::yes, Truth::missing}));
    // Only fields containing a comma, quote or newline are quoted, with inner quotes doubled. The
    // empty column name becomes an empty header field. Real 2.0 is written with ".0", so it reads
    // back as real. NaN and a missing boolean are written as empty fields.
    EXPECT_EQ(to_csv_text(t),
              ",Sample Name,Chip #,x,f\n"
              "L1,\"a \"\"b\"\"\",1,2.0,True\n"
              "\"L,2\",\"line\nbreak\",2,,\n");
    Table back = read_csv_text(to_csv_text(t));
    EXPECT_EQ(back.col("Sample Name").text(1), "line\nbreak");
    EXPECT_EQ(back.col("").text(1), "L,2");
    EXPECT_EQ(back.col("x").type(), ColumnType::real);
    // A carriage return also forces quoting.
    EXPECT_EQ(csv_field("cr\rhere"), "\"cr\rhere\"");
}

TEST(CsvWriter, WritesAtomicallyAndNamesTheFileOnFailure) {
    namespace fs = std::filesystem;
    // Including the process id keeps test processes running at the same time out of each other's
    // directories.
    const fs::path dir = fs::temp_directory_path() / ("vesiq_write_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Table t;
    t.add(Column::text("Lane", {"A_"}));
    t.add(Column::whole("Chip #", {3}));
    write_csv(t, dir / "out.csv");
    // The second write must replace the file. The read that follows sees the value 3.
    write_csv(t, dir / "out.csv");  // replaces
    EXPECT_EQ(read_csv(dir / "out.csv").col("Chip #").wholes()[0], 3);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
    try {
        // The "missing" subdirectory does not exist, so the write fails. The error message must
        // contain the target file name.
        write_csv(t, dir / "missing" / "out.csv");
        FAIL();
    } catch (const TableError& e) {
        EXPECT_NE(std::string(e.what()).find("out.csv"), std::string::npos) << e.what();
    }
    fs::remove_all(dir);
}
