// lanelens: one length per distinct sample name, in character-code order of
// the names, counted in characters rather than bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/lanelens.hpp"
#include "table/table.hpp"

namespace vesiq::analysis {
namespace {

table::Table names(std::vector<std::string> values, table::Mask missing = {}) {
    table::Table t;
    t.add(table::Column::text("Sample Name", std::move(values), std::move(missing)));
    return t;
}

TEST(Lanelens, OneLengthPerDistinctNameInCharacterCodeOrder) {
    struct Case {
        const char* what;
        table::Table data;
        std::vector<std::size_t> lengths;
    };
    const Case cases[] = {
        // Sorted: "S10" (3), "Sample 2" (8), "b" (1): upper case before lower case.
        {"repeats and order", names({"b", "Sample 2", "S10", "b", "S10"}), {3, 8, 1}},
        // "Ä1" is two characters in three bytes; "é" sorts after ASCII.
        {"characters, not bytes", names({"\xC3\xA9t\xC3\xA9", "\xC3\x84" "1", "x"}), {1, 2, 3}},
        {"a name of 16 characters", names({"Sixteen chars ok", "S1"}), {2, 16}},
        // A missing cell counts as the empty name, beside a real empty name.
        {"missing and empty", names({"", "abc", "zz"}, {0, 0, 1}), {0, 3}},
        {"no rows", names({}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lanelens(c.data), c.lengths) << c.what;
}

TEST(Lanelens, NumericNamesAreMeasuredAsWritten) {
    table::Table t;
    t.add(table::Column::whole("Sample Name", {7, 100, 7}));
    EXPECT_EQ(lanelens(t), (std::vector<std::size_t>{3, 1}));  // "100", "7"
}

TEST(Lanelens, TableWithoutSampleNamesThrows) {
    table::Table t;
    t.add(table::Column::text("Lane", {"A"}));
    EXPECT_THROW(lanelens(t), table::TableError);
}

}  // namespace
}  // namespace vesiq::analysis
