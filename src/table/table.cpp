/*
 * Holds named columns that all have the same number of rows, with rows_ keeping that count and
 * falling back to 0 whenever the last column goes. Name lookups scan the columns one by one, and
 * every call that adds or replaces a column checks its length against rows_. take and select build
 * a new table column by column. reorder turns an index list, or runs it has checked, into runs,
 * and reorder_runs gathers each column's storage run by run with one scratch vector per kind of
 * cell.
 */
#include "table/table.hpp"

#include "table/large_vector.hpp"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <variant>
#include <unordered_set>

namespace vesiq::table {

// Lists every column name so that a misspelt name can be spotted; an empty table ends the list
// with " none)". It never returns, which lets col() and index_of() end without a return statement.
void Table::no_column(std::string_view name) const {
    std::string msg = "no column '" + std::string(name) + "' in the table (columns:";
    for (std::size_t i = 0; i < columns_.size(); ++i)
        msg += (i ? ", '" : " '") + columns_[i].name() + "'";
    msg += columns_.empty() ? " none)" : ")";
    throw TableError(msg);
}

Table::Table(std::vector<Column> columns) {
    std::unordered_set<std::string_view> names;
    names.reserve(columns.size());
    for (const Column& c : columns) {
        if (!names.insert(c.name()).second)
            throw TableError("the table already has a column '" + c.name() + "'");
        // Every column is measured against the first, so lengths 3, 3, 4 fail on the third column
        // and name it.
        if (c.size() != columns.front().size())
            throw TableError("column '" + c.name() + "' has " + std::to_string(c.size()) + " rows, the table " +
                             std::to_string(columns.front().size()));
    }
    // columns.front() is read only when there is at least one column; an empty list gives zero
    // rows.
    rows_ = columns.empty() ? 0 : columns.front().size();
    columns_ = std::move(columns);
}

Column* Table::find(std::string_view name) {
    for (auto& c : columns_)
        if (c.name() == name) return &c;
    return nullptr;
}

const Column* Table::find(std::string_view name) const {
    for (const auto& c : columns_)
        if (c.name() == name) return &c;
    return nullptr;
}

Column& Table::col(std::string_view name) {
    if (Column* c = find(name)) return *c;
    no_column(name);
}

const Column& Table::col(std::string_view name) const {
    if (const Column* c = find(name)) return *c;
    no_column(name);
}

std::size_t Table::index_of(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name() == name) return i;
    no_column(name);
}

std::vector<std::string> Table::names() const {
    std::vector<std::string> out;
    out.reserve(columns_.size());
    for (const auto& c : columns_) out.push_back(c.name());
    return out;
}

// Appending is inserting at the end, so add() gets every check that insert() makes.
Column& Table::add(Column column) { return insert(columns_.size(), std::move(column)); }

Column& Table::insert(std::size_t index, Column column) {
    // The name is checked before the position, so a repeated name is reported even when the
    // position is also bad.
    if (has(column.name()))
        throw TableError("the table already has a column '" + column.name() + "'");
    if (index > columns_.size())
        throw TableError("cannot insert column '" + column.name() + "' at position " +
                         std::to_string(index) + " of " + std::to_string(columns_.size()));
    // The first column of an empty table sets rows_ from its own length; any later column must
    // match it.
    if (columns_.empty()) {
        rows_ = column.size();
    } else if (column.size() != rows_) {
        throw TableError("column '" + column.name() + "' has " + std::to_string(column.size()) +
                         " rows, the table " + std::to_string(rows_));
    }
    return *columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(index), std::move(column));
}

// The column is replaced where it stands, keeping its position. Its length must match rows_ even
// when it replaces the only column.
Column& Table::set(Column column) {
    Column* existing = find(column.name());
    if (!existing) return add(std::move(column));
    if (column.size() != rows_)
        throw TableError("column '" + column.name() + "' has " + std::to_string(column.size()) +
                         " rows, the table " + std::to_string(rows_));
    *existing = std::move(column);
    return *existing;
}

void Table::rename(std::string_view from, std::string to) {
    // col(from) runs first, so a missing source throws even when from equals to. Renaming a column
    // to its own name changes nothing rather than clashing with itself.
    Column& c = col(from);
    if (from == to) return;
    if (has(to)) throw TableError("cannot rename column '" + std::string(from) + "' to '" + to +
                                  "': that name is taken");
    c.set_name(std::move(to));
}

void Table::drop(std::string_view name) {
    std::size_t i = index_of(name);
    columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(i));
    // Zeroing rows_ here keeps a table with no columns at zero rows, so the next add() sets the
    // count afresh.
    if (columns_.empty()) rows_ = 0;
}

std::size_t Table::drop_if(const std::function<bool(const Column&)>& unwanted) {
    // std::erase_if removes the matches in one pass and returns how many it removed.
    const std::size_t dropped = std::erase_if(columns_, [&](const Column& c) { return unwanted(c); });
    if (columns_.empty()) rows_ = 0;
    return dropped;
}

Table Table::take(std::span<const std::size_t> rows) const {
    Table out;
    for (const auto& c : columns_) out.columns_.push_back(c.take(rows));
    // The row count is the number of indices, e.g. take({3,1,2}) gives 3 rows. A table with no
    // columns stays at 0 rows.
    out.rows_ = rows.size();
    if (columns_.empty()) out.rows_ = 0;
    return out;
}

// Any nonzero byte keeps its row, and the mask needs exactly one flag per row. For example keep =
// {1,0,2,0} keeps rows 0 and 2 of four.
Table Table::select(std::span<const std::uint8_t> keep) const {
    if (keep.size() != rows_)
        throw TableError("row mask has " + std::to_string(keep.size()) + " flags for " +
                         std::to_string(rows_) + " rows");
    Table out;
    for (const auto& c : columns_) out.columns_.push_back(c.select(keep));
    std::size_t n = 0;
    for (auto k : keep) n += k != 0;
    out.rows_ = columns_.empty() ? 0 : n;
    return out;
}

// A run grows only while the next index is one past its end. For example {4,5,6,0,1,9} gives
// {4,3},{0,2},{9,1}, and {2,1,0} gives three runs of length 1. It accepts any indices, repeats
// included; reorder() checks them before it calls this.
RowRuns runs_of(std::span<const std::size_t> order) {
    RowRuns runs;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!runs.empty() && runs.back().first + runs.back().second == order[i]) ++runs.back().second;
        else runs.push_back({order[i], 1});
    }
    return runs;
}

namespace {

// Gathers the runs of `values` into `scratch` and swaps the two: the old storage becomes the
// scratch of the next column of the same type, so no column is copied twice or built anew.
template <class T>
void permute(std::vector<T>& values, const RowRuns& runs,
             std::vector<T>& scratch) {
    // Only trivially copyable cells are allowed, so gathering them is a plain copy.
    static_assert(std::is_trivially_copyable_v<T>);
    // (Appended run by run rather than resized and overwritten: no pass that zeroes the cells.)
    scratch.clear();
    // Reserves room for the whole column before the runs are appended.
    reserve_large(scratch, values.size());
    // The runs are copied in the order given, so scratch[i] ends up holding the old row that
    // stands at position i of the new order.
    for (const auto& [from, len] : runs) {
        const auto first = values.begin() + static_cast<std::ptrdiff_t>(from);
        scratch.insert(scratch.end(), first, first + static_cast<std::ptrdiff_t>(len));
    }
    values.swap(scratch);
}

}  // namespace

void Table::reorder(std::span<const std::size_t> order) {
    if (order.size() != rows_)
        throw TableError("reorder needs " + std::to_string(rows_) + " row indices, got " +
                         std::to_string(order.size()));
    // Together with the size check, the seen flags make the list a permutation: an index that is
    // out of range or already used throws and is named.
    std::vector<std::uint8_t> seen(rows_, 0);
    for (std::size_t r : order) {
        if (r >= rows_ || seen[r]) throw TableError("reorder needs each row index once (row " + std::to_string(r) + ")");
        seen[r] = 1;
    }
    reorder_runs(runs_of(order));
}

void Table::reorder(const RowRuns& runs) {
    // Every row once: the runs, put in order of their first rows, follow on from row 0 to the last.
    std::vector<std::pair<std::size_t, std::size_t>> sorted(runs.begin(), runs.end());
    // Sorting by first row lets the loop check coverage. For 5 rows, {3,2},{0,3} become
    // {0,3},{3,2}: each run starts where the one before it ended, and they end at 5.
    std::sort(sorted.begin(), sorted.end());
    std::size_t next = 0;
    for (const auto& [first, length] : sorted) {
        // The test length > rows_ - first rejects a run that reaches past the end without
        // computing first + length, which could overflow. Since first equals next and next never
        // exceeds rows_, the subtraction cannot wrap.
        if (first != next || length == 0 || length > rows_ - first)
            throw TableError("reorder needs each of the " + std::to_string(rows_) + " rows once (runs from row " +
                             std::to_string(first) + ")");
        next += length;
    }
    if (next != rows_)
        throw TableError("reorder needs each of the " + std::to_string(rows_) + " rows once (runs end at row " +
                         std::to_string(next) + ")");
    // The runs are passed on in their given order; the sorted copy only served the check.
    reorder_runs(runs);
}

void Table::reorder_runs(const RowRuns& runs) {
    // One scratch per kind of cell, handed on from column to column.
    std::vector<double> reals;
    Mask masks;
    std::vector<Truth> bools;
    // One scratch per integer width. std::get by type picks the one that matches the alternative a
    // column holds, and text codes share them with whole columns of the same width.
    std::tuple<std::vector<std::int8_t>, std::vector<std::int16_t>, std::vector<std::int32_t>,
               std::vector<std::int64_t>, std::vector<std::uint8_t>, std::vector<std::uint16_t>,
               std::vector<std::uint32_t>>
        cells;
    for (auto& c : columns_) {
        switch (c.type()) {
            case ColumnType::real: permute(c.reals(), runs, reals); break;
            case ColumnType::whole: {
                auto& d = std::get<1>(c.data());
                std::visit([&](auto& v) { permute(v, runs, std::get<std::remove_reference_t<decltype(v)>>(cells)); },
                           d.values);
                if (d.values.index() == 3) permute(d.missing, runs, masks);
                break;
            }
            case ColumnType::boolean: permute(c.bools(), runs, bools); break;
            case ColumnType::text: {
                auto& d = std::get<3>(c.data());
                std::visit([&](auto& v) { permute(v, runs, std::get<std::remove_reference_t<decltype(v)>>(cells)); },
                           d.codes);
                break;
            }
        }
    }
}

// Only the columns' own counts are added up; the table's vector of columns is not counted.
std::size_t Table::memory_bytes() const {
    std::size_t n = 0;
    for (const auto& c : columns_) n += c.memory_bytes();
    return n;
}

}  // namespace vesiq::table
