#include "table/ranking.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace vesiq::table {

namespace {

// Turns arbitrary per-row group ids (0..k-1, in first-appearance order) plus an ordering of the
// ids into ranks.
void finish_ranks(Ranks& r, std::vector<std::uint32_t> order_of_ids) {
    // order_of_ids: ids listed in ascending value order.
    std::vector<std::uint32_t> rank_of(order_of_ids.size());
    for (std::uint32_t k = 0; k < order_of_ids.size(); ++k) rank_of[order_of_ids[k]] = k;
    for (auto& c : r.codes)
        if (c != Ranks::missing) c = rank_of[c];
    std::vector<std::size_t> first(order_of_ids.size());
    for (std::uint32_t k = 0; k < order_of_ids.size(); ++k) first[k] = r.first_row[order_of_ids[k]];
    r.first_row = std::move(first);
    r.distinct = static_cast<std::uint32_t>(order_of_ids.size());
}

template <class T, class IsMissing>
Ranks rank_values(const std::vector<T>& values, IsMissing is_missing) {
    Ranks r;
    const std::size_t n = values.size();
    r.codes.assign(n, Ranks::missing);
    std::vector<std::size_t> rows;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!is_missing(i)) rows.push_back(i);
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::uint32_t code = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k > 0 && values[rows[k - 1]] < values[rows[k]]) ++code;
        if (k == 0 || values[rows[k - 1]] < values[rows[k]]) r.first_row.push_back(rows[k]);
        r.codes[rows[k]] = code;
    }
    r.distinct = rows.empty() ? 0 : code + 1;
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
            const auto& m = column.mask();
            return rank_values(column.wholes(), [&](std::size_t i) { return m[i] != 0; });
        }
        case ColumnType::boolean: {
            const auto& v = column.bools();
            return rank_values(v, [&](std::size_t i) { return v[i] == Truth::missing; });
        }
        case ColumnType::text: break;
    }
    // Text: hash the distinct values (runs of equal values are common and skip the hash), then
    // order the few distinct values.
    const auto& v = column.texts();
    const auto& m = column.mask();
    const std::size_t n = v.size();
    Ranks r;
    r.codes.assign(n, Ranks::missing);
    std::unordered_map<std::string_view, std::uint32_t> ids;
    std::vector<std::string_view> values;
    std::uint32_t prev = Ranks::missing;
    for (std::size_t i = 0; i < n; ++i) {
        if (m[i]) continue;
        std::string_view s = v[i];
        if (prev != Ranks::missing && values[prev] == s) {
            r.codes[i] = prev;
            continue;
        }
        auto [it, added] = ids.emplace(s, static_cast<std::uint32_t>(values.size()));
        if (added) {
            values.push_back(s);
            r.first_row.push_back(i);
        }
        r.codes[i] = prev = it->second;
    }
    std::vector<std::uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
    finish_ranks(r, std::move(order));
    return r;
}

std::vector<std::size_t> order_by_codes(const Ranks& ranks) {
    const std::size_t n = ranks.codes.size();
    std::vector<std::size_t> start(static_cast<std::size_t>(ranks.distinct) + 2, 0);
    for (auto c : ranks.codes) ++start[(c == Ranks::missing ? ranks.distinct : c) + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto c = ranks.codes[i];
        order[start[c == Ranks::missing ? ranks.distinct : c]++] = i;
    }
    return order;
}

}  // namespace vesiq::table
