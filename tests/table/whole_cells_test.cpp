// Whole-number columns keep their cells in the narrowest width that holds them (1, 2, 4 or 8
// bytes, the narrow widths marking a missing cell with their smallest number). Whatever the
// width, a column must read, change, combine and reorder exactly as one of 8-byte cells.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "table/concat.hpp"
#include "table/csv_reader.hpp"
#include "table/csv_writer.hpp"
#include "table/sort.hpp"
#include "table/table.hpp"

using namespace vesiq::table;

namespace {

constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();

// The cells as CSV writes them ("" for missing), which shows value and missing flag at once.
std::vector<std::string> cells(const Column& c) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < c.size(); ++r) out.push_back(c.format(r));
    return out;
}

}  // namespace

TEST(WholeCells, EachWidthHoldsItsValuesAndMissingCells) {
    struct Case {
        std::vector<std::int64_t> values;
        int width;
    };
    // The smallest number of a narrow width is its missing marker, so it needs the next width.
    const std::vector<Case> cases = {
        {{0, 1, 127, -127}, 1},
        {{-128}, 2},
        {{128}, 2},
        {{32767, -32767}, 2},
        {{-32768}, 4},
        {{32768}, 4},
        {{INT32_MAX, -INT32_MAX}, 4},
        {{INT32_MIN}, 8},
        {{std::int64_t{INT32_MAX} + 1}, 8},
        {{i64_min, i64_max, 0}, 8},
    };
    for (const Case& c : cases) {
        // The same values with a missing cell among them, whose stored value is ignored.
        std::vector<std::int64_t> values = c.values;
        values.insert(values.begin() + 1, c.values.front());
        Mask missing(values.size(), 0);
        missing[1] = 1;
        const Column col = Column::whole("n", values, missing);
        const std::string what = std::to_string(c.values.front());
        EXPECT_EQ(col.wholes().width(), c.width) << what;
        EXPECT_EQ(col.size(), values.size()) << what;
        for (std::size_t r = 0; r < values.size(); ++r) {
            EXPECT_EQ(col.is_missing(r), r == 1) << what << " row " << r;
            EXPECT_EQ(col.wholes().missing(r), r == 1) << what << " row " << r;
            if (r == 1) {
                EXPECT_EQ(col.wholes()[r], 0) << what;
                EXPECT_EQ(col.format(r), "") << what;
                EXPECT_TRUE(std::isnan(col.number(r))) << what;
            } else {
                EXPECT_EQ(col.wholes()[r], values[r]) << what << " row " << r;
                EXPECT_EQ(col.format(r), std::to_string(values[r])) << what << " row " << r;
            }
        }
        EXPECT_EQ(col.count_missing(), 1u) << what;
        EXPECT_EQ(col.memory_bytes(), values.size() * (c.width == 8 ? 9u : static_cast<std::size_t>(c.width))) << what;
    }
}

TEST(WholeCells, TheLimitsOfEachWidthSurviveACsvRoundTrip) {
    // (A column with an empty cell is read as real, so every cell here is a value.)
    const std::string text =
        "n,k\n-128,1\n127,2\n-32768,4\n2147483647,5\n-2147483648,6\n-9223372036854775808,7\n";
    const Table t = read_csv_text(text);
    EXPECT_EQ(t.col("n").type(), ColumnType::whole);
    EXPECT_EQ(to_csv_text(t), text);
    EXPECT_EQ(t.col("n").wholes().width(), 8);
}

TEST(WholeCells, ASetValueThatDoesNotFitWidensTheColumnKeepingTheOtherCells) {
    struct Case {
        std::int64_t value;
        int width;
    };
    for (const Case& c : std::vector<Case>{{-128, 2}, {40000, 4}, {INT32_MIN, 8}, {i64_max, 8}, {5, 1}}) {
        Column col = Column::whole("n", {1, 0, -3}, {0, 1, 0});
        ASSERT_EQ(col.wholes().width(), 1);
        col.set_whole(2, c.value);
        EXPECT_EQ(col.wholes().width(), c.width) << c.value;
        EXPECT_EQ(cells(col), (std::vector<std::string>{"1", "", std::to_string(c.value)})) << c.value;
        // A missing cell set and a set cell made missing again, at the new width.
        col.set_number(1, 7.0);
        col.set_missing(0);
        EXPECT_EQ(cells(col), (std::vector<std::string>{"", "7", std::to_string(c.value)})) << c.value;
    }
    // A column made of missing cells takes any value later.
    Column empty("n", ColumnType::whole, 3);
    EXPECT_EQ(empty.count_missing(), 3u);
    empty.set_whole(1, i64_min);
    EXPECT_EQ(cells(empty), (std::vector<std::string>{"", std::to_string(i64_min), ""}));
    empty.resize(5);
    EXPECT_EQ(cells(empty), (std::vector<std::string>{"", std::to_string(i64_min), "", "", ""}));
}

TEST(WholeCells, AppendAndConcatOfNarrowAndWideColumnsGiveTheSameCells) {
    const Column narrow = Column::whole("n", {1, 0, -2}, {0, 1, 0});
    const Column wide = Column::whole("n", {i64_max, 0, INT32_MIN}, {0, 1, 0});
    const std::vector<std::string> narrow_cells = {"1", "", "-2"};
    const std::vector<std::string> wide_cells = {std::to_string(i64_max), "", std::to_string(INT32_MIN)};
    const auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    Column a = narrow;
    a.append(wide);
    EXPECT_EQ(cells(a), joined(narrow_cells, wide_cells));
    Column b = wide;
    b.append(narrow);
    EXPECT_EQ(cells(b), joined(wide_cells, narrow_cells));
    EXPECT_EQ(cells(narrow), narrow_cells);  // the appended column is unchanged

    const Table t = concat({Table({narrow}), Table({Column::whole("n", {300})}), Table({wide})});
    EXPECT_EQ(cells(t.col("n")), joined(joined(narrow_cells, {"300"}), wide_cells));
    // Whole cells appended to a real column become numbers, missing ones NaN.
    Column reals = Column::real("n", {0.5});
    reals.append(narrow);
    EXPECT_EQ(cells(reals), (std::vector<std::string>{"0.5", "1.0", "", "-2.0"}));
}

TEST(WholeCells, RowOperationsKeepValuesAndMissingCellsAtEveryWidth) {
    for (const std::int64_t big : {std::int64_t{100}, std::int64_t{1000}, std::int64_t{100000}, i64_max}) {
        const std::string what = std::to_string(big);
        const Table t({Column::whole("n", {big, 0, -big, 2}, {0, 1, 0, 0}), Column::real("k", {4, 3, 2, 1})});
        const std::vector<std::string> expect = {std::to_string(big), "", std::to_string(-big), "2"};
        EXPECT_EQ(cells(t.take(std::vector<std::size_t>{3, 1, 1, 0}).col("n")),
                  (std::vector<std::string>{"2", "", "", expect[0]})) << what;
        EXPECT_EQ(cells(t.select(std::vector<std::uint8_t>{0, 1, 1, 0}).col("n")),
                  (std::vector<std::string>{"", expect[2]})) << what;
        Table reordered = t;
        reordered.reorder(std::vector<std::size_t>{1, 3, 0, 2});
        EXPECT_EQ(cells(reordered.col("n")), (std::vector<std::string>{"", "2", expect[0], expect[2]})) << what;
        Column one = t.col("n");
        one.reorder(std::vector<std::size_t>{2, 1, 0, 3});
        EXPECT_EQ(cells(one), (std::vector<std::string>{expect[2], "", expect[0], "2"})) << what;
        // Sorting by the column: by value, missing last.
        Table sorted = t;
        sort_by(sorted, "n");
        EXPECT_EQ(cells(sorted.col("n")), (std::vector<std::string>{expect[2], "2", expect[0], ""})) << what;
        EXPECT_EQ(cells(t.col("n")), expect) << what;  // the copies shared nothing that changed
    }
}

// A table of several columns of each width (whole numbers and text codes) reordered: every
// column gets its own cells in the new order, whichever column was reordered before it.
TEST(WholeCells, ReorderingManyColumnsOfTheSameWidthKeepsEachColumnsCells) {
    std::vector<Column> columns;
    for (const std::int64_t big : {std::int64_t{100}, std::int64_t{101}, std::int64_t{1000}, std::int64_t{1001},
                                   std::int64_t{100000}, i64_max, i64_max - 1})
        columns.push_back(Column::whole("n" + std::to_string(big), {big, 1, -big, 2, 3}, {0, 0, 0, 1, 0}));
    columns.push_back(Column::text("t1", {"a", "b", "c", "d", "e"}));
    columns.push_back(Column::text("t2", {"v", "w", "x", "y", "z"}, {0, 1, 0, 0, 0}));
    Table t(std::move(columns));
    const std::vector<std::size_t> order{3, 4, 0, 2, 1};
    Table expected = t.take(order);
    t.reorder(order);
    for (const Column& c : expected) EXPECT_EQ(cells(t.col(c.name())), cells(c)) << c.name();
}

// Cells handed over already in a width are taken only in the width the column would choose.
TEST(WholeCells, CellsGivenInTheirWidthAreCheckedForIt) {
    const Column narrow = Column::whole_narrow("n", std::vector<std::int16_t>{-32767, 5, 32767});
    EXPECT_EQ(narrow.wholes().width(), 2);
    EXPECT_EQ(cells(narrow), (std::vector<std::string>{"-32767", "5", "32767"}));
    EXPECT_EQ(Column::whole_narrow("n", std::vector<std::int64_t>{i64_min, 0}).wholes()[0], i64_min);
    EXPECT_EQ(Column::whole_narrow("n", std::vector<std::int8_t>{}).size(), 0u);
    EXPECT_THROW(Column::whole_narrow("n", std::vector<std::int16_t>{1, 2}), TableError);      // fits one byte
    EXPECT_THROW(Column::whole_narrow("n", std::vector<std::int8_t>{-128, 1}), TableError);    // the marker
    EXPECT_THROW(Column::whole_narrow("n", std::vector<std::int64_t>{}), TableError);
}
