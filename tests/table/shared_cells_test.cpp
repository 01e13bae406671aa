// Copies of a table share their cells until one is changed, and text columns hold each
// distinct text once: neither may show through the table's interface.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "table/concat.hpp"
#include "table/csv_writer.hpp"
#include "table/sort.hpp"
#include "table/table.hpp"

using namespace vesiq::table;

namespace {

Table sample() {
    return Table({Column::real("x", {1.5, 2.5, 3.5}), Column::whole("n", {1, 2, 3}, {0, 1, 0}),
                  Column::boolean("b", {Truth::yes, Truth::no, Truth::missing}),
                  Column::text("s", {"beta", "alpha", "beta"}, {0, 0, 0})});
}

}  // namespace

TEST(SharedCells, AChangeToOneCopyLeavesTheOtherAsItWas) {
    const std::string original = to_csv_text(sample());
    const std::vector<std::pair<std::string, std::function<void(Table&)>>> changes = {
        {"set_number", [](Table& t) { t.col("x").set_number(0, 9.0); }},
        {"reals()", [](Table& t) { t.col("x").reals()[1] = -1.0; }},
        {"set_whole", [](Table& t) { t.col("n").set_whole(0, 7); t.col("n").set_whole(1, 100000); }},
        {"bools()", [](Table& t) { t.col("b").bools()[2] = Truth::yes; }},
        {"set_text", [](Table& t) { t.col("s").set_text(1, "gamma"); }},
        {"set_missing", [](Table& t) { t.col("s").set_missing(0); t.col("x").set_missing(2); }},
        {"reorder", [](Table& t) { t.reorder(std::vector<std::size_t>{2, 0, 1}); }},
        {"sort", [](Table& t) { sort_by(t, "s"); }},
        {"rename, drop, set", [](Table& t) { t.rename("x", "y"); t.drop("n"); t.set(Column::real("b", {0, 0, 0})); }},
    };
    for (const auto& [name, change] : changes) {
        Table kept = sample();
        Table changed = kept;  // shares every column
        for (const Column& c : changed) EXPECT_TRUE(c.shares_cells()) << name;
        change(changed);
        EXPECT_EQ(to_csv_text(kept), original) << name;
        EXPECT_NE(to_csv_text(changed), original) << name;
        // ... and the other way round: the copy does not see a change of the original.
        Table first = sample();
        Table second = first;
        change(first);
        EXPECT_EQ(to_csv_text(second), original) << name;
    }
    Column whole = sample().col("n");
    Column shorter = whole;
    shorter.resize(1);
    EXPECT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole.wholes(), (std::vector<std::int64_t>{1, 0, 3}));  // (a missing cell reads 0)
    Column texts = sample().col("s");
    Column longer = texts;
    longer.append(Column::text("s", {"delta"}));
    EXPECT_EQ(longer.size(), 4u);
    EXPECT_EQ(texts.texts(), (std::vector<std::string>{"beta", "alpha", "beta"}));

    Table alone = sample();
    alone.col("x").set_number(0, 4.0);
    EXPECT_FALSE(alone.col("x").shares_cells());
    // A moved-from column is an empty real column, and usable.
    Column moved = std::move(alone.at(3));
    EXPECT_EQ(moved.text(0), "beta");
    EXPECT_EQ(alone.at(3).size(), 0u);
    EXPECT_EQ(alone.at(3).type(), ColumnType::real);
}

TEST(TextColumns, CellsReadAsTextWhateverTheirDictionary) {
    Column s = Column::text("s", {"b", "", "a", "b", "zz"}, {0, 0, 0, 0, 1});
    EXPECT_EQ(s.texts(), (std::vector<std::string>{"b", "", "a", "b", ""}));  // missing reads ""
    EXPECT_TRUE(s.is_missing(4));
    EXPECT_FALSE(s.is_missing(1));  // an empty text is not missing
    EXPECT_EQ(s.texts().dictionary().front(), "");
    EXPECT_EQ(s.texts().dictionary().size(), 3u);  // "", "b", "a": each text once

    // Joining columns with dictionaries of their own; setting cells to new and known texts.
    Column t = Column::text("s", {"a", "c"});
    s.append(t);
    s.set_text(1, "c");
    s.set_text(4, "new");
    EXPECT_EQ(s.texts(), (std::vector<std::string>{"b", "c", "a", "b", "new", "a", "c"}));
    EXPECT_EQ(s.texts().dictionary().size(), 5u);
    EXPECT_EQ(s.take(std::vector<std::size_t>{6, 0, 0}).texts(), (std::vector<std::string>{"c", "b", "b"}));
    std::vector<std::uint8_t> keep{1, 0, 0, 0, 1, 0, 1};
    EXPECT_EQ(s.select(keep).texts(), (std::vector<std::string>{"b", "new", "c"}));

    // Sorting orders by the texts, not by their codes; tables joined by concat keep their texts.
    Table a({Column::text("k", {"pear", "apple", "fig"})});
    Table b({Column::text("k", {"fig", "banana"})});
    Table all = concat({a, b}, {});
    sort_by(all, "k");
    EXPECT_EQ(all.col("k").texts(), (std::vector<std::string>{"apple", "banana", "fig", "fig", "pear"}));

    EXPECT_THROW(Column::text_codes("c", {"x"}, {0}), TableError);            // "" is not first
    EXPECT_THROW(Column::text_codes("c", {"", "x", "x"}, {1}), TableError);   // a text twice
    EXPECT_THROW(Column::text_codes("c", {"", "x"}, {2}), TableError);        // beyond the dictionary
    EXPECT_EQ(Column::text_codes("c", {"", "x"}, {1, 0, 1}, {0, 0, 1}).texts(),
              (std::vector<std::string>{"x", "", ""}));
}
