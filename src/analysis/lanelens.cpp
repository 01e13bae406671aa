/*
 * Measures, for each distinct sample name in a table's "Sample Name" column, its length in UTF-8
 * code points. The lengths come out in the byte-wise sorted order of the names. Names are first
 * collected in first-seen order through a hash set, so each cluster costs one look-up. Only the
 * distinct names are then sorted and measured with characters.
 */
#include "analysis/lanelens.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vesiq::analysis {

namespace {

std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Ä1" (three bytes)
    // counts as 2.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::vector<std::size_t> lanelens(const table::Table& data) {
    const table::Column& names = data.col("Sample Name");
    // Distinct names first (one hash look-up per cluster), then only those
    // are sorted.
    std::vector<std::string> distinct;
    if (names.type() == table::ColumnType::text) {
        std::unordered_set<std::string_view> seen;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The views point into the column's own cells, so the set stays valid while the column
            // lives. A missing cell becomes the empty view, so a missing cell and an empty text
            // count as one name.
            std::string_view name = names.is_missing(i) ? std::string_view() : std::string_view(names.text(i));
            if (seen.insert(name).second) distinct.emplace_back(name);
        }
    } else {
        // A numeric column has no text cells, so each cell's formatted text is owned by the set
        // itself.
        std::unordered_set<std::string> seen;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (std::string name = names.format(i); seen.insert(name).second) distinct.push_back(std::move(name));
    }
    std::sort(distinct.begin(), distinct.end());
    std::vector<std::size_t> lengths;
    lengths.reserve(distinct.size());
    for (const std::string& name : distinct) lengths.push_back(characters(name));
    return lengths;
}

}  // namespace vesiq::analysis
