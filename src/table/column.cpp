#include "table/column.hpp"

#include "table/large_vector.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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
        case ColumnType::real: data_ = std::make_shared<Data>(std::vector<double>(rows, kNaN)); break;
        case ColumnType::whole:
            data_ = std::make_shared<Data>(WholeData{std::vector<std::int64_t>(rows, 0), Mask(rows, 1)});
            break;
        case ColumnType::boolean: data_ = std::make_shared<Data>(std::vector<Truth>(rows, Truth::missing)); break;
        case ColumnType::text: {
            TextData d;
            d.codes.assign(rows, 0);
            d.missing.assign(rows, 1);
            data_ = std::make_shared<Data>(std::move(d));
            break;
        }
    }
}

Column::Column(Column&& other) noexcept
    : name_(std::move(other.name_)), data_(std::exchange(other.data_, no_cells())) {}

Column& Column::operator=(Column&& other) noexcept {
    if (this != &other) {
        name_ = std::move(other.name_);
        data_ = std::exchange(other.data_, no_cells());
    }
    return *this;
}

const std::shared_ptr<Column::Data>& Column::no_cells() {
    static const std::shared_ptr<Data> empty = std::make_shared<Data>();
    return empty;
}

Column::Data& Column::data() {
    if (data_.use_count() > 1) data_ = std::make_shared<Data>(*data_);
    return *data_;
}

std::uint32_t Column::TextData::code_of(std::string_view text) {
    if (index.size() < dictionary.size()) {
        index.reserve(dictionary.size());
        for (std::size_t i = index.size(); i < dictionary.size(); ++i)
            index.emplace(dictionary[i], static_cast<std::uint32_t>(i));
    }
    auto it = index.find(std::string(text));
    if (it != index.end()) return it->second;
    const auto code = static_cast<std::uint32_t>(dictionary.size());
    dictionary.emplace_back(text);
    index.emplace(dictionary.back(), code);
    return code;
}

Column Column::real(std::string name, std::vector<double> values) {
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(values));
    return c;
}

Column Column::whole(std::string name, std::vector<std::int64_t> values, Mask missing) {
    if (missing.empty()) missing.assign(values.size(), 0);
    if (missing.size() != values.size())
        throw TableError("column '" + name + "': missing mask and values differ in length");
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(WholeData{std::move(values), std::move(missing)});
    return c;
}

Column Column::boolean(std::string name, std::vector<Truth> values) {
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(values));
    return c;
}

Column Column::text(std::string name, std::vector<std::string> values, Mask missing) {
    if (missing.empty()) missing.assign(values.size(), 0);
    if (missing.size() != values.size())
        throw TableError("column '" + name + "': missing mask and values differ in length");
    // Runs of equal texts (cells of one lane or dataset stand together) skip the look-up.
    TextData d;
    reserve_large(d.codes, values.size());
    std::unordered_map<std::string_view, std::uint32_t> codes;
    std::vector<std::string_view> views{std::string_view()};
    codes.emplace(std::string_view(), 0);
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (missing[i]) {
            d.codes.push_back(0);
            continue;
        }
        const std::string_view v = values[i];
        if (v != views[previous]) {
            auto [it, added] = codes.emplace(v, static_cast<std::uint32_t>(views.size()));
            if (added) views.push_back(v);
            previous = it->second;
        }
        d.codes.push_back(previous);
    }
    d.dictionary.reserve(views.size());
    for (std::size_t k = 1; k < views.size(); ++k) d.dictionary.emplace_back(views[k]);
    d.missing = std::move(missing);
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(d));
    return c;
}

Column Column::text_codes(std::string name, std::vector<std::string> dictionary,
                          std::vector<std::uint32_t> codes, Mask missing) {
    if (missing.empty()) missing.assign(codes.size(), 0);
    if (missing.size() != codes.size())
        throw TableError("column '" + name + "': missing mask and codes differ in length");
    if (dictionary.empty() || !dictionary.front().empty())
        throw TableError("column '" + name + "': a text dictionary starts with the empty text");
    for (std::uint32_t k : codes)
        if (k >= dictionary.size())
            throw TableError("column '" + name + "': text code " + std::to_string(k) + " beyond the dictionary");
    TextData d;
    d.dictionary = std::move(dictionary);
    d.codes = std::move(codes);
    d.missing = std::move(missing);
    {
        std::unordered_set<std::string_view> seen;
        seen.reserve(d.dictionary.size());
        for (const std::string& text : d.dictionary)
            if (!seen.insert(text).second)
                throw TableError("column '" + name + "': the text '" + text + "' stands twice in the dictionary");
    }
    for (std::size_t i = 0; i < d.codes.size(); ++i)
        if (d.missing[i]) d.codes[i] = 0;
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(d));
    return c;
}

ColumnType Column::type() const { return static_cast<ColumnType>(data_->index()); }

std::size_t Column::size() const {
    switch (type()) {
        case ColumnType::real: return std::get<0>(data()).size();
        case ColumnType::whole: return std::get<1>(data()).values.size();
        case ColumnType::boolean: return std::get<2>(data()).size();
        case ColumnType::text: return std::get<3>(data()).codes.size();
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
    if (auto* p = std::get_if<0>(&data())) return *p;
    wrong_type(ColumnType::real);
}
const std::vector<double>& Column::reals() const {
    if (auto* p = std::get_if<0>(&data())) return *p;
    wrong_type(ColumnType::real);
}
std::vector<std::int64_t>& Column::wholes() {
    if (auto* p = std::get_if<1>(&data())) return p->values;
    wrong_type(ColumnType::whole);
}
const std::vector<std::int64_t>& Column::wholes() const {
    if (auto* p = std::get_if<1>(&data())) return p->values;
    wrong_type(ColumnType::whole);
}
std::vector<Truth>& Column::bools() {
    if (auto* p = std::get_if<2>(&data())) return *p;
    wrong_type(ColumnType::boolean);
}
const std::vector<Truth>& Column::bools() const {
    if (auto* p = std::get_if<2>(&data())) return *p;
    wrong_type(ColumnType::boolean);
}
TextCells Column::texts() const {
    if (auto* p = std::get_if<3>(&data())) return TextCells(p->dictionary, p->codes);
    wrong_type(ColumnType::text);
}
Mask& Column::mask() {
    if (type() != ColumnType::whole && type() != ColumnType::text)
        throw TableError("column '" + name_ + "' (" + std::string(type_name(type())) + ") has no missing mask");
    if (auto* p = std::get_if<1>(&data())) return p->missing;
    return std::get<3>(data()).missing;
}
const Mask& Column::mask() const {
    if (auto* p = std::get_if<1>(&data())) return p->missing;
    if (auto* p = std::get_if<3>(&data())) return p->missing;
    throw TableError("column '" + name_ + "' (" + std::string(type_name(type())) +
                     ") has no missing mask");
}

bool Column::is_missing(std::size_t row) const {
    switch (type()) {
        case ColumnType::real: return std::isnan(std::get<0>(data()).at(row));
        case ColumnType::whole: return std::get<1>(data()).missing.at(row) != 0;
        case ColumnType::boolean: return std::get<2>(data()).at(row) == Truth::missing;
        case ColumnType::text: return std::get<3>(data()).missing.at(row) != 0;
    }
    return true;
}

std::size_t Column::count_missing() const {
    std::size_t n = 0;
    switch (type()) {
        case ColumnType::real:
            for (double v : std::get<0>(data())) n += std::isnan(v) ? 1 : 0;
            break;
        case ColumnType::whole:
            for (auto m : std::get<1>(data()).missing) n += m != 0;
            break;
        case ColumnType::boolean:
            for (Truth v : std::get<2>(data())) n += v == Truth::missing;
            break;
        case ColumnType::text:
            for (auto m : std::get<3>(data()).missing) n += m != 0;
            break;
    }
    return n;
}

bool Column::all_missing() const {
    switch (type()) {
        case ColumnType::real:
            for (double v : std::get<0>(data()))
                if (!std::isnan(v)) return false;
            return true;
        case ColumnType::whole:
            for (auto m : std::get<1>(data()).missing)
                if (!m) return false;
            return true;
        case ColumnType::boolean:
            for (Truth v : std::get<2>(data()))
                if (v != Truth::missing) return false;
            return true;
        case ColumnType::text:
            for (auto m : std::get<3>(data()).missing)
                if (!m) return false;
            return true;
    }
    return true;
}

double Column::number(std::size_t row) const {
    switch (type()) {
        case ColumnType::real: return std::get<0>(data()).at(row);
        case ColumnType::whole: {
            const auto& d = std::get<1>(data());
            return d.missing.at(row) ? kNaN : static_cast<double>(d.values[row]);
        }
        case ColumnType::boolean: {
            Truth v = std::get<2>(data()).at(row);
            return v == Truth::missing ? kNaN : (v == Truth::yes ? 1.0 : 0.0);
        }
        case ColumnType::text: break;
    }
    wrong_type(ColumnType::real);
}

std::vector<double> Column::numbers() const {
    if (type() == ColumnType::real) return std::get<0>(data());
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
        case ColumnType::real: return real_text(std::get<0>(data())[row]);
        case ColumnType::whole: {
            auto res = std::to_chars(buf, buf + sizeof buf, std::get<1>(data()).values[row]);
            return std::string(buf, res.ptr);
        }
        case ColumnType::boolean:
            return std::get<2>(data())[row] == Truth::yes ? "True" : "False";
        case ColumnType::text: {
            const auto& d = std::get<3>(data());
            return d.dictionary[d.codes[row]];
        }
    }
    return {};
}

void Column::set_missing(std::size_t row) {
    if (row >= size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    switch (type()) {
        case ColumnType::real: std::get<0>(data())[row] = kNaN; break;
        case ColumnType::whole: std::get<1>(data()).missing[row] = 1; break;
        case ColumnType::boolean: std::get<2>(data())[row] = Truth::missing; break;
        case ColumnType::text: {
            auto& d = std::get<3>(data());
            d.missing[row] = 1;
            d.codes[row] = 0;
            break;
        }
    }
}

void Column::set_number(std::size_t row, double value) {
    if (row >= size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    if (type() == ColumnType::real) {
        std::get<0>(data())[row] = value;
        return;
    }
    if (type() == ColumnType::whole) {
        auto& d = std::get<1>(data());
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
        auto& d = std::get<1>(data());
        d.values[row] = value;
        d.missing[row] = 0;
        return;
    }
    if (type() == ColumnType::real) {
        std::get<0>(data())[row] = static_cast<double>(value);
        return;
    }
    wrong_type(ColumnType::whole);
}

void Column::set_text(std::size_t row, std::string value) {
    if (type() != ColumnType::text) wrong_type(ColumnType::text);
    auto& d = std::get<3>(data());
    if (row >= d.codes.size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    d.codes[row] = d.code_of(value);
    d.missing[row] = 0;
}

void Column::set_bool(std::size_t row, Truth value) {
    auto& d = bools();
    if (row >= d.size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    d[row] = value;
}

void Column::resize(std::size_t rows) {
    switch (type()) {
        case ColumnType::real: std::get<0>(data()).resize(rows, kNaN); break;
        case ColumnType::whole: {
            auto& d = std::get<1>(data());
            d.values.resize(rows, 0);
            d.missing.resize(rows, 1);
            break;
        }
        case ColumnType::boolean: std::get<2>(data()).resize(rows, Truth::missing); break;
        case ColumnType::text: {
            auto& d = std::get<3>(data());
            d.codes.resize(rows, 0);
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
                auto& v = std::get<0>(data());
                const auto& o = std::get<0>(other.data());
                v.insert(v.end(), o.begin(), o.end());
                return;
            }
            case ColumnType::whole: {
                auto& d = std::get<1>(data());
                const auto& o = std::get<1>(other.data());
                d.values.insert(d.values.end(), o.values.begin(), o.values.end());
                d.missing.insert(d.missing.end(), o.missing.begin(), o.missing.end());
                return;
            }
            case ColumnType::boolean: {
                auto& v = std::get<2>(data());
                const auto& o = std::get<2>(other.data());
                v.insert(v.end(), o.begin(), o.end());
                return;
            }
            case ColumnType::text: {
                const auto& o = std::get<3>(other.data());
                auto& d = std::get<3>(data());
                std::vector<std::uint32_t> code_of(o.dictionary.size());
                for (std::size_t k = 0; k < o.dictionary.size(); ++k) code_of[k] = d.code_of(o.dictionary[k]);
                d.codes.reserve(d.codes.size() + o.codes.size());
                for (std::uint32_t k : o.codes) d.codes.push_back(code_of[k]);
                d.missing.insert(d.missing.end(), o.missing.begin(), o.missing.end());
                return;
            }
        }
    }
    if (type() == ColumnType::real && other.type() == ColumnType::whole) {
        auto& v = std::get<0>(data());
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
    if (size() == 0 && other.type() == type()) {  // nothing here yet: take the other's cells
        data_ = std::exchange(other.data_, no_cells());
        return;
    }
    append(static_cast<const Column&>(other));
}

void Column::reserve(std::size_t rows) {
    switch (type()) {
        case ColumnType::real: std::get<0>(data()).reserve(rows); break;
        case ColumnType::whole: {
            auto& d = std::get<1>(data());
            d.values.reserve(rows);
            d.missing.reserve(rows);
            break;
        }
        case ColumnType::boolean: std::get<2>(data()).reserve(rows); break;
        case ColumnType::text: {
            auto& d = std::get<3>(data());
            d.codes.reserve(rows);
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
    Data out;
    switch (type()) {
        case ColumnType::real: out = gather(std::get<0>(data()), rows); break;
        case ColumnType::whole: {
            const auto& d = std::get<1>(data());
            out = WholeData{gather(d.values, rows), gather(d.missing, rows)};
            break;
        }
        case ColumnType::boolean: out = gather(std::get<2>(data()), rows); break;
        case ColumnType::text: {
            const auto& d = std::get<3>(data());
            TextData t;
            t.dictionary = d.dictionary;
            t.codes = gather(d.codes, rows);
            t.missing = gather(d.missing, rows);
            out = std::move(t);
            break;
        }
    }
    c.data_ = std::make_shared<Data>(std::move(out));
    return c;
}

Column Column::select(std::span<const std::uint8_t> keep) const {
    if (keep.size() != size())
        throw TableError("column '" + name_ + "': row mask has " + std::to_string(keep.size()) +
                         " flags for " + std::to_string(size()) + " rows");
    Column c;
    c.name_ = name_;
    Data out;
    switch (type()) {
        case ColumnType::real: out = keep_flagged(std::get<0>(data()), keep); break;
        case ColumnType::whole: {
            const auto& d = std::get<1>(data());
            out = WholeData{keep_flagged(d.values, keep), keep_flagged(d.missing, keep)};
            break;
        }
        case ColumnType::boolean: out = keep_flagged(std::get<2>(data()), keep); break;
        case ColumnType::text: {
            const auto& d = std::get<3>(data());
            TextData t;
            t.dictionary = d.dictionary;
            t.codes = keep_flagged(d.codes, keep);
            t.missing = keep_flagged(d.missing, keep);
            out = std::move(t);
            break;
        }
    }
    c.data_ = std::make_shared<Data>(std::move(out));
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
        case ColumnType::real: reorder_vector(std::get<0>(data()), order); break;
        case ColumnType::whole: {
            auto& d = std::get<1>(data());
            reorder_vector(d.values, order);
            reorder_vector(d.missing, order);
            break;
        }
        case ColumnType::boolean: reorder_vector(std::get<2>(data()), order); break;
        case ColumnType::text: {
            auto& d = std::get<3>(data());
            reorder_vector(d.codes, order);
            reorder_vector(d.missing, order);
            break;
        }
    }
}

std::size_t Column::memory_bytes() const {
    switch (type()) {
        case ColumnType::real: return std::get<0>(data()).size() * sizeof(double);
        case ColumnType::whole: return std::get<1>(data()).values.size() * (sizeof(std::int64_t) + 1);
        case ColumnType::boolean: return std::get<2>(data()).size();
        case ColumnType::text: {
            const auto& d = std::get<3>(data());
            std::size_t bytes = d.codes.size() * (sizeof(std::uint32_t) + 1);
            for (const auto& s : d.dictionary) {
                bytes += sizeof(std::string);
                if (s.capacity() > 15) bytes += s.capacity() + 1;  // heap part beyond the inline buffer
            }
            return bytes;
        }
    }
    return 0;
}

}  // namespace vesiq::table
