#include "table/column.hpp"

#include "table/large_vector.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace vesiq::table {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class T>
std::vector<T> gather(const std::vector<T>& values, std::span<const std::size_t> rows) {
    std::vector<T> out;
    out.reserve(rows.size());
    for (std::size_t r : rows) out.push_back(values[r]);
    return out;
}

template <class T>
std::vector<T> keep_flagged(const std::vector<T>& values, std::span<const std::uint8_t> keep) {
    std::vector<T> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (keep[i]) out.push_back(values[i]);
    return out;
}

template <class T>
void reorder_vector(std::vector<T>& values, std::span<const std::size_t> order) {
    std::vector<T> out;
    reserve_large(out, order.size());
    for (std::size_t r : order) out.push_back(std::move(values[r]));
    values = std::move(out);
}

std::string real_text(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".eni") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

std::string_view type_name(ColumnType type) {
    switch (type) {
        case ColumnType::real: return "real";
        case ColumnType::whole: return "whole number";
        case ColumnType::boolean: return "boolean";
        case ColumnType::text: return "text";
    }
    return "?";
}

Column::Column(std::string name, ColumnType type, std::size_t rows) : name_(std::move(name)) {
    switch (type) {
        case ColumnType::real: data_ = std::vector<double>(rows, kNaN); break;
        case ColumnType::whole: data_ = WholeData{std::vector<std::int64_t>(rows, 0), Mask(rows, 1)}; break;
        case ColumnType::boolean: data_ = std::vector<Truth>(rows, Truth::missing); break;
        case ColumnType::text: data_ = TextData{std::vector<std::string>(rows), Mask(rows, 1)}; break;
    }
}

Column Column::real(std::string name, std::vector<double> values) {
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::move(values);
    return c;
}

Column Column::whole(std::string name, std::vector<std::int64_t> values, Mask missing) {
    if (missing.empty()) missing.assign(values.size(), 0);
    if (missing.size() != values.size())
        throw TableError("column '" + name + "': missing mask and values differ in length");
    Column c;
    c.name_ = std::move(name);
    c.data_ = WholeData{std::move(values), std::move(missing)};
    return c;
}

Column Column::boolean(std::string name, std::vector<Truth> values) {
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::move(values);
    return c;
}

Column Column::text(std::string name, std::vector<std::string> values, Mask missing) {
    if (missing.empty()) missing.assign(values.size(), 0);
    if (missing.size() != values.size())
        throw TableError("column '" + name + "': missing mask and values differ in length");
    Column c;
    c.name_ = std::move(name);
    c.data_ = TextData{std::move(values), std::move(missing)};
    return c;
}

ColumnType Column::type() const { return static_cast<ColumnType>(data_.index()); }

std::size_t Column::size() const {
    switch (type()) {
        case ColumnType::real: return std::get<0>(data_).size();
        case ColumnType::whole: return std::get<1>(data_).values.size();
        case ColumnType::boolean: return std::get<2>(data_).size();
        case ColumnType::text: return std::get<3>(data_).values.size();
    }
    return 0;
}

void Column::wrong_type(ColumnType wanted) const {
    if (wanted == ColumnType::real && type() == ColumnType::text)
        throw TableError("column '" + name_ + "' holds text, not numbers");
    throw TableError("column '" + name_ + "' holds " + std::string(type_name(type())) +
                     " values, not " + std::string(type_name(wanted)) + " values");
}

std::vector<double>& Column::reals() {
    if (auto* p = std::get_if<0>(&data_)) return *p;
    wrong_type(ColumnType::real);
}
const std::vector<double>& Column::reals() const {
    if (auto* p = std::get_if<0>(&data_)) return *p;
    wrong_type(ColumnType::real);
}
std::vector<std::int64_t>& Column::wholes() {
    if (auto* p = std::get_if<1>(&data_)) return p->values;
    wrong_type(ColumnType::whole);
}
const std::vector<std::int64_t>& Column::wholes() const {
    if (auto* p = std::get_if<1>(&data_)) return p->values;
    wrong_type(ColumnType::whole);
}
std::vector<Truth>& Column::bools() {
    if (auto* p = std::get_if<2>(&data_)) return *p;
    wrong_type(ColumnType::boolean);
}
const std::vector<Truth>& Column::bools() const {
    if (auto* p = std::get_if<2>(&data_)) return *p;
    wrong_type(ColumnType::boolean);
}
std::vector<std::string>& Column::texts() {
    if (auto* p = std::get_if<3>(&data_)) return p->values;
    wrong_type(ColumnType::text);
}
const std::vector<std::string>& Column::texts() const {
    if (auto* p = std::get_if<3>(&data_)) return p->values;
    wrong_type(ColumnType::text);
}
Mask& Column::mask() {
    if (auto* p = std::get_if<1>(&data_)) return p->missing;
    if (auto* p = std::get_if<3>(&data_)) return p->missing;
    throw TableError("column '" + name_ + "' (" + std::string(type_name(type())) +
                     ") has no missing mask");
}
const Mask& Column::mask() const { return const_cast<Column*>(this)->mask(); }

bool Column::is_missing(std::size_t row) const {
    switch (type()) {
        case ColumnType::real: return std::isnan(std::get<0>(data_).at(row));
        case ColumnType::whole: return std::get<1>(data_).missing.at(row) != 0;
        case ColumnType::boolean: return std::get<2>(data_).at(row) == Truth::missing;
        case ColumnType::text: return std::get<3>(data_).missing.at(row) != 0;
    }
    return true;
}

std::size_t Column::count_missing() const {
    std::size_t n = 0;
    switch (type()) {
        case ColumnType::real:
            for (double v : std::get<0>(data_)) n += std::isnan(v) ? 1 : 0;
            break;
        case ColumnType::whole:
            for (auto m : std::get<1>(data_).missing) n += m != 0;
            break;
        case ColumnType::boolean:
            for (Truth v : std::get<2>(data_)) n += v == Truth::missing;
            break;
        case ColumnType::text:
            for (auto m : std::get<3>(data_).missing) n += m != 0;
            break;
    }
    return n;
}

bool Column::all_missing() const {
    switch (type()) {
        case ColumnType::real:
            for (double v : std::get<0>(data_))
                if (!std::isnan(v)) return false;
            return true;
        case ColumnType::whole:
            for (auto m : std::get<1>(data_).missing)
                if (!m) return false;
            return true;
        case ColumnType::boolean:
            for (Truth v : std::get<2>(data_))
                if (v != Truth::missing) return false;
            return true;
        case ColumnType::text:
            for (auto m : std::get<3>(data_).missing)
                if (!m) return false;
            return true;
    }
    return true;
}

double Column::number(std::size_t row) const {
    switch (type()) {
        case ColumnType::real: return std::get<0>(data_).at(row);
        case ColumnType::whole: {
            const auto& d = std::get<1>(data_);
            return d.missing.at(row) ? kNaN : static_cast<double>(d.values[row]);
        }
        case ColumnType::boolean: {
            Truth v = std::get<2>(data_).at(row);
            return v == Truth::missing ? kNaN : (v == Truth::yes ? 1.0 : 0.0);
        }
        case ColumnType::text: break;
    }
    wrong_type(ColumnType::real);
}

std::vector<double> Column::numbers() const {
    if (type() == ColumnType::real) return std::get<0>(data_);
    if (type() == ColumnType::text) wrong_type(ColumnType::real);
    std::vector<double> out(size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = number(i);
    return out;
}

const std::string& Column::text(std::size_t row) const {
    const auto& d = texts();
    return d.at(row);
}

std::string Column::format(std::size_t row) const {
    if (is_missing(row)) return {};
    char buf[64];
    switch (type()) {
        case ColumnType::real: return real_text(std::get<0>(data_)[row]);
        case ColumnType::whole: {
            auto res = std::to_chars(buf, buf + sizeof buf, std::get<1>(data_).values[row]);
            return std::string(buf, res.ptr);
        }
        case ColumnType::boolean:
            return std::get<2>(data_)[row] == Truth::yes ? "True" : "False";
        case ColumnType::text: return std::get<3>(data_).values[row];
    }
    return {};
}

void Column::set_missing(std::size_t row) {
    if (row >= size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    switch (type()) {
        case ColumnType::real: std::get<0>(data_)[row] = kNaN; break;
        case ColumnType::whole: std::get<1>(data_).missing[row] = 1; break;
        case ColumnType::boolean: std::get<2>(data_)[row] = Truth::missing; break;
        case ColumnType::text: {
            auto& d = std::get<3>(data_);
            d.missing[row] = 1;
            d.values[row].clear();
            break;
        }
    }
}

void Column::set_number(std::size_t row, double value) {
    if (row >= size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    if (type() == ColumnType::real) {
        std::get<0>(data_)[row] = value;
        return;
    }
    if (type() == ColumnType::whole) {
        auto& d = std::get<1>(data_);
        if (std::isnan(value)) {
            d.missing[row] = 1;
            return;
        }
        if (value != std::trunc(value) || std::fabs(value) > 9.2e18)
            throw TableError("column '" + name_ + "' holds whole numbers; cannot store " +
                             real_text(value));
        d.values[row] = static_cast<std::int64_t>(value);
        d.missing[row] = 0;
        return;
    }
    wrong_type(ColumnType::real);
}

void Column::set_whole(std::size_t row, std::int64_t value) {
    if (row >= size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    if (type() == ColumnType::whole) {
        auto& d = std::get<1>(data_);
        d.values[row] = value;
        d.missing[row] = 0;
        return;
    }
    if (type() == ColumnType::real) {
        std::get<0>(data_)[row] = static_cast<double>(value);
        return;
    }
    wrong_type(ColumnType::whole);
}

void Column::set_text(std::size_t row, std::string value) {
    auto* d = std::get_if<3>(&data_);
    if (!d) wrong_type(ColumnType::text);
    if (row >= d->values.size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    d->values[row] = std::move(value);
    d->missing[row] = 0;
}

void Column::set_bool(std::size_t row, Truth value) {
    auto& d = bools();
    if (row >= d.size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    d[row] = value;
}

void Column::resize(std::size_t rows) {
    switch (type()) {
        case ColumnType::real: std::get<0>(data_).resize(rows, kNaN); break;
        case ColumnType::whole: {
            auto& d = std::get<1>(data_);
            d.values.resize(rows, 0);
            d.missing.resize(rows, 1);
            break;
        }
        case ColumnType::boolean: std::get<2>(data_).resize(rows, Truth::missing); break;
        case ColumnType::text: {
            auto& d = std::get<3>(data_);
            d.values.resize(rows);
            d.missing.resize(rows, 1);
            break;
        }
    }
}

void Column::append(const Column& other) {
    const std::size_t old = size();
    if (other.type() == type()) {
        switch (type()) {
            case ColumnType::real: {
                auto& v = std::get<0>(data_);
                const auto& o = std::get<0>(other.data_);
                v.insert(v.end(), o.begin(), o.end());
                return;
            }
            case ColumnType::whole: {
                auto& d = std::get<1>(data_);
                const auto& o = std::get<1>(other.data_);
                d.values.insert(d.values.end(), o.values.begin(), o.values.end());
                d.missing.insert(d.missing.end(), o.missing.begin(), o.missing.end());
                return;
            }
            case ColumnType::boolean: {
                auto& v = std::get<2>(data_);
                const auto& o = std::get<2>(other.data_);
                v.insert(v.end(), o.begin(), o.end());
                return;
            }
            case ColumnType::text: {
                auto& d = std::get<3>(data_);
                const auto& o = std::get<3>(other.data_);
                d.values.insert(d.values.end(), o.values.begin(), o.values.end());
                d.missing.insert(d.missing.end(), o.missing.begin(), o.missing.end());
                return;
            }
        }
    }
    if (type() == ColumnType::real && other.type() == ColumnType::whole) {
        auto& v = std::get<0>(data_);
        v.reserve(old + other.size());
        for (std::size_t i = 0; i < other.size(); ++i) v.push_back(other.number(i));
        return;
    }
    if (other.type() == ColumnType::real && other.all_missing()) {
        resize(old + other.size());
        return;
    }
    throw TableError("column '" + name_ + "': cannot append " +
                     std::string(type_name(other.type())) + " values to " +
                     std::string(type_name(type())) + " values");
}

void Column::append(Column&& other) {
    if (type() == ColumnType::text && other.type() == ColumnType::text) {
        auto& d = std::get<3>(data_);
        auto& o = std::get<3>(other.data_);
        d.values.insert(d.values.end(), std::make_move_iterator(o.values.begin()),
                        std::make_move_iterator(o.values.end()));
        d.missing.insert(d.missing.end(), o.missing.begin(), o.missing.end());
        return;
    }
    append(static_cast<const Column&>(other));
}

void Column::reserve(std::size_t rows) {
    switch (type()) {
        case ColumnType::real: std::get<0>(data_).reserve(rows); break;
        case ColumnType::whole: {
            auto& d = std::get<1>(data_);
            d.values.reserve(rows);
            d.missing.reserve(rows);
            break;
        }
        case ColumnType::boolean: std::get<2>(data_).reserve(rows); break;
        case ColumnType::text: {
            auto& d = std::get<3>(data_);
            d.values.reserve(rows);
            d.missing.reserve(rows);
            break;
        }
    }
}

Column Column::as_real() const {
    if (type() == ColumnType::real) return *this;
    return Column::real(name_, numbers());
}

Column Column::take(std::span<const std::size_t> rows) const {
    const std::size_t n = size();
    for (std::size_t r : rows)
        if (r >= n)
            throw TableError("column '" + name_ + "': row " + std::to_string(r) + " out of range (" +
                             std::to_string(n) + " rows)");
    Column c;
    c.name_ = name_;
    switch (type()) {
        case ColumnType::real: c.data_ = gather(std::get<0>(data_), rows); break;
        case ColumnType::whole: {
            const auto& d = std::get<1>(data_);
            c.data_ = WholeData{gather(d.values, rows), gather(d.missing, rows)};
            break;
        }
        case ColumnType::boolean: c.data_ = gather(std::get<2>(data_), rows); break;
        case ColumnType::text: {
            const auto& d = std::get<3>(data_);
            c.data_ = TextData{gather(d.values, rows), gather(d.missing, rows)};
            break;
        }
    }
    return c;
}

Column Column::select(std::span<const std::uint8_t> keep) const {
    if (keep.size() != size())
        throw TableError("column '" + name_ + "': row mask has " + std::to_string(keep.size()) +
                         " flags for " + std::to_string(size()) + " rows");
    Column c;
    c.name_ = name_;
    switch (type()) {
        case ColumnType::real: c.data_ = keep_flagged(std::get<0>(data_), keep); break;
        case ColumnType::whole: {
            const auto& d = std::get<1>(data_);
            c.data_ = WholeData{keep_flagged(d.values, keep), keep_flagged(d.missing, keep)};
            break;
        }
        case ColumnType::boolean: c.data_ = keep_flagged(std::get<2>(data_), keep); break;
        case ColumnType::text: {
            const auto& d = std::get<3>(data_);
            c.data_ = TextData{keep_flagged(d.values, keep), keep_flagged(d.missing, keep)};
            break;
        }
    }
    return c;
}

void Column::reorder(std::span<const std::size_t> order) {
    const std::size_t n = size();
    if (order.size() != n)
        throw TableError("column '" + name_ + "': reorder needs " + std::to_string(n) +
                         " indices, got " + std::to_string(order.size()));
    std::vector<std::uint8_t> seen(n, 0);
    for (std::size_t r : order) {
        if (r >= n || seen[r])
            throw TableError("column '" + name_ + "': reorder needs each row index once (row " +
                             std::to_string(r) + ")");
        seen[r] = 1;
    }
    reorder_unchecked(order);
}

void Column::reorder_unchecked(std::span<const std::size_t> order) {
    switch (type()) {
        case ColumnType::real: reorder_vector(std::get<0>(data_), order); break;
        case ColumnType::whole: {
            auto& d = std::get<1>(data_);
            reorder_vector(d.values, order);
            reorder_vector(d.missing, order);
            break;
        }
        case ColumnType::boolean: reorder_vector(std::get<2>(data_), order); break;
        case ColumnType::text: {
            // In place, cycle by cycle: strings are swapped, no second column is built.
            auto& d = std::get<3>(data_);
            const std::size_t n = order.size();
            std::vector<std::uint8_t> done(n, 0);
            for (std::size_t start = 0; start < n; ++start) {
                if (done[start] || order[start] == start) {
                    done[start] = 1;
                    continue;
                }
                // Position i takes the cell from order[i].
                std::string held = std::move(d.values[start]);
                const std::uint8_t held_mask = d.missing[start];
                std::size_t i = start;
                while (true) {
                    done[i] = 1;
                    const std::size_t from = order[i];
                    if (from == start) {
                        d.values[i] = std::move(held);
                        d.missing[i] = held_mask;
                        break;
                    }
                    d.values[i] = std::move(d.values[from]);
                    d.missing[i] = d.missing[from];
                    i = from;
                }
            }
            break;
        }
    }
}

std::size_t Column::memory_bytes() const {
    switch (type()) {
        case ColumnType::real: return std::get<0>(data_).size() * sizeof(double);
        case ColumnType::whole: return std::get<1>(data_).values.size() * (sizeof(std::int64_t) + 1);
        case ColumnType::boolean: return std::get<2>(data_).size();
        case ColumnType::text: {
            const auto& d = std::get<3>(data_);
            std::size_t bytes = d.values.size() * (sizeof(std::string) + 1);
            for (const auto& s : d.values)
                if (s.capacity() > 15) bytes += s.capacity() + 1;  // heap part beyond the inline buffer
            return bytes;
        }
    }
    return 0;
}

}  // namespace vesiq::table
