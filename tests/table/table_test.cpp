/*
 * Tests the basic Table and Column contract. It covers name lookup and its error text, missing
 * cells versus empty text, numeric reads and formatting across column types, and checks on names
 * and lengths when columns change. It also covers dropping by predicate, and taking, selecting and
 * reordering rows by indices or by runs. The last test covers typed setters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "table/csv_writer.hpp"
#include "table/table.hpp"

using namespace vesiq::table;

namespace {

// Four rows. In "name", row 2 is an empty text and row 3 is missing. In "x", row 1 is NaN. In "n",
// row 1 is missing. In "flag", row 2 is missing.
Table sample() {
    Table t;
    t.add(Column::text("name", {"a", "b", "", "d"}, {0, 0, 0, 1}));
    t.add(Column::real("x", {1.5, NAN, 3.0, 4.0}));
    t.add(Column::whole("n", {1, 2, 3, 4}, {0, 1, 0, 0}));
    t.add(Column::boolean("flag", {Truth::yes, Truth::no, Truth::missing, Truth::yes}));
    return t;
}

}  // namespace

TEST(Table, LooksUpColumnsByNameAndNamesTheMissingOne) {
    Table t = sample();
    EXPECT_EQ(t.rows(), 4u);
    EXPECT_EQ(t.names(), (std::vector<std::string>{"name", "x", "n", "flag"}));
    EXPECT_EQ(t.find("nope"), nullptr);
    try {
        t.col("Skew");
        FAIL() << "no exception";
    } catch (const TableError& e) {
        // The message must quote the unknown name and also an existing column, 'flag'.
        EXPECT_NE(std::string(e.what()).find("'Skew'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("'flag'"), std::string::npos) << e.what();
    }
    // Typed accessors refuse a column of another type: text access on a real column, or a number
    // from a text column.
    EXPECT_THROW(t.col("x").texts(), TableError);
    EXPECT_THROW(t.col("name").number(0), TableError);
}

TEST(Table, MissingIsDistinctFromEmptyTextAndNumbersReadAcrossTypes) {
    Table t = sample();
    const Column& name = t.col("name");
    EXPECT_FALSE(name.is_missing(2));  // "" is a value
    EXPECT_TRUE(name.is_missing(3));
    // number() reads reals, wholes and booleans as doubles, with yes as 1.0. A missing cell of any
    // of these types reads as NaN.
    EXPECT_TRUE(std::isnan(t.col("x").number(1)));
    EXPECT_TRUE(std::isnan(t.col("n").number(1)));
    EXPECT_EQ(t.col("n").number(2), 3.0);
    EXPECT_EQ(t.col("flag").number(0), 1.0);
    EXPECT_TRUE(std::isnan(t.col("flag").number(2)));
    // The NaN in "x" counts as a missing cell.
    EXPECT_EQ(t.col("x").count_missing(), 1u);
    // Reals print with at least one decimal, so 3.0 prints as "3.0". A missing whole prints as "",
    // and a no boolean prints as "False".
    EXPECT_EQ(t.col("x").format(2), "3.0");
    EXPECT_EQ(t.col("x").format(0), "1.5");
    EXPECT_EQ(t.col("n").format(1), "");
    EXPECT_EQ(t.col("flag").format(1), "False");
}

TEST(Table, AddRenameDropAndSetCheckNamesAndLengths) {
    Table t = sample();
    // A second "x" is refused because the name is taken.
    EXPECT_THROW(t.add(Column::real("x", {1, 2, 3, 4})), TableError);        // name taken
    // A two-row column is refused because the table holds four rows.
    EXPECT_THROW(t.add(Column::real("y", {1, 2})), TableError);              // wrong length
    t.rename("x", "Skew");
    EXPECT_TRUE(t.has("Skew"));
    EXPECT_FALSE(t.has("x"));
    // Renaming onto an existing name is refused.
    EXPECT_THROW(t.rename("Skew", "n"), TableError);
    t.insert(0, Column::real("first", {0, 0, 0, 0}));
    EXPECT_EQ(t.at(0).name(), "first");
    // set replaces the column of the same name in place.
    t.set(Column::real("first", {9, 9, 9, 9}));
    EXPECT_EQ(t.col("first").number(3), 9.0);
    t.drop("first");
    EXPECT_EQ(t.column_count(), 4u);
}

TEST(Table, DropIfDropsEveryMatchingColumnAndKeepsTheOrderOfTheRest) {
    const struct {
        const char* what;
        std::function<bool(const Column&)> unwanted;
        std::vector<std::string> left;
    } cases[] = {
        {"none", [](const Column&) { return false; }, {"name", "x", "n", "flag"}},
        {"first and last", [](const Column& c) { return c.name() == "name" || c.name() == "flag"; }, {"x", "n"}},
        {"every other", [](const Column& c) { return c.name() == "x" || c.name() == "flag"; }, {"name", "n"}},
        {"all", [](const Column&) { return true; }, {}},
    };
    for (const auto& c : cases) {
        Table t = sample();
        // drop_if returns how many columns it removed. Dropping every column leaves zero rows.
        EXPECT_EQ(t.drop_if(c.unwanted), 4 - c.left.size()) << c.what;
        EXPECT_EQ(t.names(), c.left) << c.what;
        EXPECT_EQ(t.rows(), c.left.empty() ? 0u : 4u) << c.what;
    }
}

TEST(Table, TakeSelectAndReorderKeepCellsAndMissingTogether) {
    Table t = sample();
    std::vector<std::size_t> idx{3, 0, 0};
    // Rows come in index order, and index 0 twice copies row 0 twice. Row 3's missing name travels
    // with the row.
    Table a = t.take(idx);
    ASSERT_EQ(a.rows(), 3u);
    EXPECT_TRUE(a.col("name").is_missing(0));
    EXPECT_EQ(a.col("name").text(1), "a");
    EXPECT_EQ(a.col("n").wholes()[0], 4);
    std::vector<std::size_t> bad{7};
    // Index 7 is past the four rows.
    EXPECT_THROW(t.take(bad), TableError);

    std::vector<std::uint8_t> keep{0, 1, 1, 0};
    // The mask keeps rows 1 and 2. n's missing cell and name's empty text keep their distinction.
    Table s = t.select(keep);
    ASSERT_EQ(s.rows(), 2u);
    EXPECT_TRUE(s.col("n").is_missing(0));
    EXPECT_EQ(s.col("name").text(1), "");
    EXPECT_FALSE(s.col("name").is_missing(1));
    std::vector<std::uint8_t> short_mask{1};
    // A mask must match the row count.
    EXPECT_THROW(t.select(short_mask), TableError);

    std::vector<std::size_t> order{3, 2, 1, 0};
    // The order is reversed in place, so new row 0 is old row 3.
    t.reorder(order);
    EXPECT_TRUE(t.col("name").is_missing(0));
    EXPECT_EQ(t.col("x").number(3), 1.5);
    EXPECT_EQ(t.col("flag").bools()[0], Truth::yes);
}

// An order told as runs of rows puts the rows where the list of their indices puts them, and
// runs that miss a row, name one twice or reach past the end are refused before anything moves.
TEST(Table, ReorderByRunsMatchesReorderByIndices) {
    Table t = sample();
    // 5'000'000'000 does not fit in 32 bits.
    t.add(Column::whole("wide", {5'000'000'000, -1, 0, 7}));  // 8-byte cells and their mask
    const std::vector<std::size_t> order{2, 3, 0, 1};
    const RowRuns runs = runs_of(order);
    // Runs are (start, count) pairs. {2,3,0,1} becomes rows 2–3, then rows 0–1.
    EXPECT_EQ(runs, (RowRuns{{2, 2}, {0, 2}}));
    const std::string before = to_csv_text(t);
    Table by_indices = t, by_runs = t;
    by_indices.reorder(order);
    by_runs.reorder(runs);
    EXPECT_EQ(to_csv_text(by_runs), to_csv_text(by_indices));
    EXPECT_TRUE(by_runs.col("name").is_missing(1));
    EXPECT_TRUE(by_runs.col("n").is_missing(3));
    EXPECT_EQ(to_csv_text(t), before) << "the copies shared their cells with the table reordered";

    const std::vector<RowRuns> bad{
        {{0, 2}, {3, 1}},          // row 2 missing
        {{0, 3}, {2, 2}},          // row 2 twice
        {{0, 2}, {2, 3}},          // past the end
        {{0, 4}, {4, 0}},          // an empty run past the end
        {{1, 3}},                  // row 0 missing
    };
    for (const RowRuns& r : bad) {
        Table copy = t;
        EXPECT_THROW(copy.reorder(r), TableError) << r.size();
        EXPECT_EQ(to_csv_text(copy), before);
    }
}

TEST(Table, SettersRespectColumnTypes) {
    // A column built with a type and a length starts with every cell missing.
    Column w("n", ColumnType::whole, 2);
    EXPECT_TRUE(w.is_missing(0));
    w.set_number(0, 4.0);
    EXPECT_EQ(w.wholes()[0], 4);
    EXPECT_FALSE(w.is_missing(0));
    // A whole column accepts 4.0 but refuses the fraction 4.5. Index 5 is past its two cells.
    EXPECT_THROW(w.set_number(1, 4.5), TableError);
    EXPECT_THROW(w.set_number(5, 1.0), TableError);
    Column s("s", ColumnType::text, 1);
    s.set_text(0, "x");
    EXPECT_EQ(s.text(0), "x");
    s.set_missing(0);
    EXPECT_TRUE(s.is_missing(0));
    // A text column refuses a boolean.
    EXPECT_THROW(s.set_bool(0, Truth::yes), TableError);
}
