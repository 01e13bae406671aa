/*
 * Gives each non-missing cell of a column a rank code: equal values share a code, the codes run 0
 * to distinct - 1 in ascending value order, and missing cells hold Ranks::missing. rank_values
 * first gives ids in first-appearance order through a hash map, then sorts the distinct values.
 * finish_ranks renumbers those ids into ranks and reorders first_row to match. order_by_codes then
 * lists the rows by rank with a counting sort, putting missing cells last.
 */
#include "table/ranking.hpp"

#include "table/large_vector.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace vesiq::table {

namespace {

// Turns arbitrary per-row group ids (0..k-1, in first-appearance order) plus an ordering of the
// ids into ranks.
void finish_ranks(Ranks& r, std::vector<std::uint32_t> order_of_ids) {
    // order_of_ids: ids listed in ascending value order.
    std::vector<std::uint32_t> rank_of(order_of_ids.size());
    // rank_of inverts the sorted order. If "b", "a", "c" appear in that order they get ids 0, 1,
    // 2. The sorted order is then 1, 0, 2, so rank_of is {1, 0, 2} and the rows of "b" get rank 1.
    for (std::uint32_t k = 0; k < order_of_ids.size(); ++k) rank_of[order_of_ids[k]] = k;
    for (auto& c : r.codes)
        if (c != Ranks::missing) c = rank_of[c];
    // Before this point first_row is indexed by id; from here on it is indexed by rank.
    std::vector<std::size_t> first(order_of_ids.size());
    for (std::uint32_t k = 0; k < order_of_ids.size(); ++k) first[k] = r.first_row[order_of_ids[k]];
    r.first_row = std::move(first);
    r.distinct = static_cast<std::uint32_t>(order_of_ids.size());
}

// Codes by hashing the distinct values (runs of equal values skip the hash), then ordering the
// few distinct values.
template <class Values, class IsMissing, class Less = std::less<>>
Ranks rank_values(const Values& values, IsMissing is_missing, Less less = {}) {
    using T = std::decay_t<decltype(values[0])>;
    using Key = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;
    const std::size_t n = values.size();
    Ranks r;
    reserve_large(r.codes, n);
    r.codes.assign(n, Ranks::missing);
    // For string cells the keys are views into values, so values must outlive both the map and
    // distinct.
    std::unordered_map<Key, std::uint32_t> ids;
    std::vector<Key> distinct;
    std::uint32_t prev = Ranks::missing;
    for (std::size_t i = 0; i < n; ++i) {
        if (is_missing(i)) continue;
        const Key v = values[i];
        // A cell equal to the previous non-missing cell reuses that cell's id without hashing.
        // Missing cells leave prev untouched, so a run continues across them.
        if (prev != Ranks::missing && distinct[prev] == v) {
            r.codes[i] = prev;
            continue;
        }
        auto [it, added] = ids.emplace(v, static_cast<std::uint32_t>(distinct.size()));
        if (added) {
            distinct.push_back(v);
            r.first_row.push_back(i);
        }
        r.codes[i] = prev = it->second;
    }
    std::vector<std::uint32_t> order(distinct.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return less(distinct[a], distinct[b]); });
    finish_ranks(r, std::move(order));
    return r;
}

}  // namespace

Ranks rank_cells(const Column& column) {
    switch (column.type()) {
        case ColumnType::real: {
            const auto& v = column.reals();
            return rank_values(v, [&](std::size_t i) { return std::isnan(v[i]); });
        }
        case ColumnType::whole: {
            const WholeCells v = column.wholes();
            return rank_values(v, [&](std::size_t i) { return v.missing(i); });
        }
        case ColumnType::boolean: {
            const auto& v = column.bools();
            return rank_values(v, [&](std::size_t i) { return v[i] == Truth::missing; });
        }
        case ColumnType::text: break;
    }
    // Text cells are codes of distinct texts already: equal codes are equal texts, and only
    // the texts that occur are compared.
    struct Codes {
        TextCells cells;
        std::size_t size() const { return cells.size(); }
        std::uint32_t operator[](std::size_t i) const { return cells.code(i); }
    };
    // Text is ranked through its dictionary codes, ordered by std::string comparison of the
    // dictionary texts.
    const TextCells cells = column.texts();
    const auto& dictionary = cells.dictionary();
    return rank_values(Codes{cells}, [&](std::size_t i) { return cells.missing(i); },
                       [&](std::uint32_t a, std::uint32_t b) { return dictionary[a] < dictionary[b]; });
}

// Missing cells go into an extra bucket at index distinct, after every rank. Rows keep their order
// within a bucket. Codes 1, missing, 0, 1 with two distinct values give the order 2, 0, 3, 1.
std::vector<std::size_t> order_by_codes(const Ranks& ranks) {
    const std::size_t n = ranks.codes.size();
    std::vector<std::size_t> start(static_cast<std::size_t>(ranks.distinct) + 2, 0);
    for (auto c : ranks.codes) ++start[(c == Ranks::missing ? ranks.distinct : c) + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<std::size_t> order;
    reserve_large(order, n);
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto c = ranks.codes[i];
        order[start[c == Ranks::missing ? ranks.distinct : c]++] = i;
    }
    return order;
}

}  // namespace vesiq::table
