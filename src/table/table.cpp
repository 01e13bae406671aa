#include "table/table.hpp"

namespace vesiq::table {

void Table::no_column(std::string_view name) const {
    std::string msg = "no column '" + std::string(name) + "' in the table (columns:";
    for (std::size_t i = 0; i < columns_.size(); ++i)
        msg += (i ? ", '" : " '") + columns_[i].name() + "'";
    msg += columns_.empty() ? " none)" : ")";
    throw TableError(msg);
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

Column& Table::add(Column column) { return insert(columns_.size(), std::move(column)); }

Column& Table::insert(std::size_t index, Column column) {
    if (has(column.name()))
        throw TableError("the table already has a column '" + column.name() + "'");
    if (index > columns_.size())
        throw TableError("cannot insert column '" + column.name() + "' at position " +
                         std::to_string(index) + " of " + std::to_string(columns_.size()));
    if (columns_.empty()) {
        rows_ = column.size();
    } else if (column.size() != rows_) {
        throw TableError("column '" + column.name() + "' has " + std::to_string(column.size()) +
                         " rows, the table " + std::to_string(rows_));
    }
    return *columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(index), std::move(column));
}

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
    Column& c = col(from);
    if (from == to) return;
    if (has(to)) throw TableError("cannot rename column '" + std::string(from) + "' to '" + to +
                                  "': that name is taken");
    c.set_name(std::move(to));
}

void Table::drop(std::string_view name) {
    std::size_t i = index_of(name);
    columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(i));
    if (columns_.empty()) rows_ = 0;
}

Table Table::take(std::span<const std::size_t> rows) const {
    Table out;
    for (const auto& c : columns_) out.columns_.push_back(c.take(rows));
    out.rows_ = rows.size();
    if (columns_.empty()) out.rows_ = 0;
    return out;
}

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

void Table::reorder(std::span<const std::size_t> order) {
    if (order.size() != rows_)
        throw TableError("reorder needs " + std::to_string(rows_) + " row indices, got " +
                         std::to_string(order.size()));
    for (auto& c : columns_) c.reorder(order);
}

std::size_t Table::memory_bytes() const {
    std::size_t n = 0;
    for (const auto& c : columns_) n += c.memory_bytes();
    return n;
}

}  // namespace vesiq::table
