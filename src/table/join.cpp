#include "table/join.hpp"

#include <unordered_map>

#include "table/ranking.hpp"

namespace vesiq::table {

namespace {

bool same_kind(const Column& a, const Column& b) {
    if (a.is_number() && b.is_number()) return true;
    return a.type() == b.type();
}

// The cells of a key column of both tables, one after the other, in a type both can hold.
Column stacked(const Column& a, const Column& b) {
    if (a.type() != b.type()) {  // whole and real: compare as numbers
        Column out = a.as_real();
        out.append(b.as_real());
        return out;
    }
    Column out = a;
    out.append(b);
    return out;
}

}  // namespace

Table inner_join(const Table& left, const Table& right) {
    std::vector<std::string> common;
    for (const auto& c : left)
        if (right.has(c.name())) common.push_back(c.name());
    if (common.empty()) throw TableError("inner join: the tables have no column in common");

    const std::size_t nl = left.rows(), nr = right.rows(), n = nl + nr;
    // Dense id per row of both tables for the combination of key cells; a missing cell is a
    // value of its own, so missing matches missing.
    std::vector<std::uint64_t> ids(n, 0);
    std::uint64_t id_count = 1;
    for (const auto& name : common) {
        const Column& a = left.col(name);
        const Column& b = right.col(name);
        if (!same_kind(a, b))
            throw TableError("inner join on column '" + name + "': it holds " +
                             std::string(type_name(a.type())) + " values on the left, " +
                             std::string(type_name(b.type())) + " values on the right");
        Ranks r = rank_cells(stacked(a, b));
        const std::uint64_t width = std::uint64_t(r.distinct) + 1;
        std::unordered_map<std::uint64_t, std::uint64_t> dense;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t code = r.codes[i] == Ranks::missing ? r.distinct : r.codes[i];
            std::uint64_t key = ids[i] * width + code;
            ids[i] = dense.emplace(key, dense.size()).first->second;
        }
        id_count = dense.size();
    }
    // Right rows bucketed by id, in row order.
    std::vector<std::size_t> start(id_count + 1, 0);
    for (std::size_t j = 0; j < nr; ++j) ++start[ids[nl + j] + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<std::size_t> bucket(nr), fill(start.begin(), start.end() - 1);
    for (std::size_t j = 0; j < nr; ++j) bucket[fill[ids[nl + j]]++] = j;

    std::vector<std::size_t> left_rows, right_rows;
    left_rows.reserve(nl);
    right_rows.reserve(nl);
    for (std::size_t i = 0; i < nl; ++i) {
        std::uint64_t id = ids[i];
        for (std::size_t k = start[id]; k < start[id + 1]; ++k) {
            left_rows.push_back(i);
            right_rows.push_back(bucket[k]);
        }
    }
    Table out = left.take(left_rows);
    for (const auto& c : right)
        if (!left.has(c.name())) out.add(c.take(right_rows));
    return out;
}

}  // namespace vesiq::table
