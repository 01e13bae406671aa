// Text cells are kept as codes of one, two or four bytes, as few as the column's dictionary
// needs, with the largest code of the width marking a missing cell. Neither the width nor the
// marker may show through the column: every cell reads back, "" stays apart from missing, and
// a column widens when its dictionary outgrows the width.

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "table/column.hpp"
#include "table/concat.hpp"
#include "table/ranking.hpp"
#include "table/table.hpp"
#include "table/text_codes.hpp"

using namespace vesiq::table;

namespace {

// `distinct` texts "t0", "t1", ... (with "" among them when asked), each once, then a missing
// cell and an empty text.
struct Cells {
    std::vector<std::string> values;
    Mask missing;
};
Cells cells_of(std::size_t distinct) {
    Cells c;
    for (std::size_t i = 0; i < distinct; ++i) c.values.push_back("t" + std::to_string(i));
    c.values.push_back("never read");
    c.values.push_back("");
    c.missing.assign(c.values.size(), 0);
    c.missing[distinct] = 1;
    return c;
}

// The cells as read back, missing ones as "<missing>".
std::vector<std::string> read_back(const Column& c) {
    std::vector<std::string> out;
    const TextCells cells = c.texts();
    for (std::size_t i = 0; i < cells.size(); ++i) out.push_back(cells.missing(i) ? "<missing>" : cells[i]);
    return out;
}

std::vector<std::string> expected(const Cells& c) {
    std::vector<std::string> out = c.values;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (c.missing[i]) out[i] = "<missing>";
    return out;
}

}  // namespace

// Dictionaries on either side of each width's limit (the dictionary counts "" too).
TEST(TextCodes, WidthFollowsTheDictionaryAtTheLimits) {
    struct Case {
        std::size_t texts;  // distinct non-empty texts
        int width;
    };
    for (const Case& k : {Case{1, 1}, Case{253, 1}, Case{254, 1}, Case{255, 2}, Case{65533, 2}, Case{65534, 2},
                          Case{65535, 4}}) {
        SCOPED_TRACE(k.texts);
        const Cells c = cells_of(k.texts);
        const Column col = Column::text("s", c.values, c.missing);
        EXPECT_EQ(col.texts().dictionary().size(), k.texts + 1);
        EXPECT_EQ(col.texts().width(), k.width);
        EXPECT_EQ(read_back(col), expected(c));
        EXPECT_EQ(col.count_missing(), 1u);
        EXPECT_FALSE(col.is_missing(col.size() - 1));  // the empty text
        EXPECT_EQ(col.text(k.texts), "");              // a missing cell reads as ""

        // Through codes of four bytes, and taken, selected and reordered: the same cells.
        std::vector<std::uint32_t> codes(c.values.size());
        std::iota(codes.begin(), codes.end(), 1u);
        codes.back() = 0;
        std::vector<std::string> dictionary{""};
        for (std::size_t i = 0; i < k.texts; ++i) dictionary.push_back(c.values[i]);
        codes[k.texts] = 0;
        const Column coded = Column::text_codes("s", std::move(dictionary), codes, c.missing);
        EXPECT_EQ(coded.texts().width(), k.width);
        EXPECT_EQ(read_back(coded), expected(c));

        std::vector<std::size_t> backwards(col.size());
        std::iota(backwards.rbegin(), backwards.rend(), 0u);
        Column reordered = col;
        reordered.reorder(backwards);
        std::vector<std::string> want = expected(c);
        std::reverse(want.begin(), want.end());
        EXPECT_EQ(read_back(reordered), want);
        EXPECT_EQ(read_back(col.take(backwards)), want);
        std::vector<std::uint8_t> keep(col.size(), 0);
        keep[k.texts] = keep.back() = keep.front() = 1;
        EXPECT_EQ(read_back(col.select(keep)), (std::vector<std::string>{"t0", "<missing>", ""}));
    }
}

// A dictionary that outgrows the width, by a new text set into a cell or by appending another
// column, widens the codes; missing cells stay missing and the other cells keep their texts.
TEST(TextCodes, NewTextsWidenTheCodes) {
    const Cells c = cells_of(254);
    Column col = Column::text("s", c.values, c.missing);
    ASSERT_EQ(col.texts().width(), 1);
    Column shared = col;  // shares the cells until the change
    col.set_text(0, "new");
    EXPECT_EQ(col.texts().width(), 2);
    std::vector<std::string> want = expected(c);
    want[0] = "new";
    EXPECT_EQ(read_back(col), want);
    EXPECT_EQ(read_back(shared), expected(c));
    EXPECT_EQ(shared.texts().width(), 1);
    col.set_missing(1);
    col.resize(col.size() + 1);
    want[1] = "<missing>";
    want.push_back("<missing>");
    EXPECT_EQ(read_back(col), want);

    // Appending, in both directions between widths.
    struct Case {
        std::size_t first, second;
    };
    for (const Case& k : {Case{3, 300}, Case{300, 3}, Case{200, 200}, Case{300, 70000}, Case{70000, 3}}) {
        SCOPED_TRACE(std::to_string(k.first) + " + " + std::to_string(k.second));
        Cells a = cells_of(k.first);
        Cells b = cells_of(k.second);
        for (std::string& v : b.values)
            if (!v.empty() && v[0] == 't') v[0] = 'u';  // texts of their own
        Column joined = Column::text("s", a.values, a.missing);
        joined.append(Column::text("s", b.values, b.missing));
        std::vector<std::string> all = expected(a);
        const std::vector<std::string> more = expected(b);
        all.insert(all.end(), more.begin(), more.end());
        EXPECT_EQ(read_back(joined), all);
        EXPECT_EQ(joined.count_missing(), 2u);
        EXPECT_EQ(joined.texts().dictionary().size(), k.first + k.second + 1);
        const std::size_t n = joined.texts().dictionary().size();
        EXPECT_EQ(joined.texts().width(), n <= 255 ? 1 : n <= 65535 ? 2 : 4);

        // Tables concatenated through concat: the same cells.
        Table t = concat({Table({Column::text("s", a.values, a.missing)}), Table({Column::text("s", b.values, b.missing)})}, {});
        EXPECT_EQ(read_back(t.col("s")), all);
    }
}

// Codes of one byte handed over as they are: 255 marks a missing cell; ranking and equality
// read through the codes.
TEST(TextCodes, ByteCodesKeepMissingApartFromEmpty) {
    const Column c = Column::text_byte_codes("p", {"", "Positive", "Negative"}, {1, 2, 255, 0, 2, 255});
    EXPECT_EQ(c.texts().width(), 1);
    EXPECT_EQ(read_back(c), (std::vector<std::string>{"Positive", "Negative", "<missing>", "", "Negative", "<missing>"}));
    EXPECT_EQ(c.memory_bytes(), 6u + 3 * sizeof(std::string));
    const Ranks r = rank_cells(c);
    EXPECT_EQ(r.codes, (std::vector<std::uint32_t>{2, 1, Ranks::missing, 0, 1, Ranks::missing}));
    EXPECT_EQ(c.texts(), Column::text("p", {"Positive", "Negative", "", "", "Negative", ""}).texts());

    std::vector<std::string> too_many(256);
    for (std::size_t i = 1; i < too_many.size(); ++i) too_many[i] = std::to_string(i);
    EXPECT_THROW(Column::text_byte_codes("p", too_many, {1}), TableError);           // 256 texts
    EXPECT_THROW(Column::text_byte_codes("p", {"", "a"}, {2}), TableError);          // beyond the dictionary
    EXPECT_THROW(Column::text_byte_codes("p", {"a"}, {0}), TableError);              // "" is not first
    EXPECT_THROW(Column::text_byte_codes("p", {"", "a", "a"}, {1}), TableError);     // a text twice
}

// Lookups through the codes: a text used only by rows not asked for, by a missing cell or by
// no cell at all is not "used"; "" is a text of its own; a missing cell gets the stated value;
// a row past the end throws rather than reading beyond the codes.
TEST(TextCodes, LookupsByCodeSeeOnlyTheRowsAsked) {
    const Column c = Column::text_byte_codes("p", {"", "b", "a", "unused"}, {1, 2, 255, 0, 2, 255, 1});
    const TextCells cells = c.texts();
    EXPECT_EQ(texts_used(cells), (std::vector<std::string>{"", "b", "a"}));
    const std::vector<std::size_t> some{2, 4, 5, 4};
    EXPECT_EQ(texts_used(cells, some), (std::vector<std::string>{"a"}));
    EXPECT_EQ(texts_used(cells, std::vector<std::size_t>{}), (std::vector<std::string>{}));
    EXPECT_THROW(texts_used(cells, std::vector<std::size_t>{0, 7}), std::out_of_range);

    int looked_up = 0;
    const ByCode<int> length(cells, [&](const std::string& t) { ++looked_up; return static_cast<int>(t.size()); }, -1);
    EXPECT_EQ(looked_up, 4);  // once per text, not per row
    std::vector<int> got;
    for (std::size_t r = 0; r < c.size(); ++r) got.push_back(length(r));
    EXPECT_EQ(got, (std::vector<int>{1, 1, -1, 0, 1, -1, 1}));
    EXPECT_THROW(length(c.size()), std::out_of_range);
}
