#pragma once
// One named, typed column of a Table. See table.hpp for an overview and examples.

#include <cstddef>
#include <algorithm>
#include <compare>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vesiq::table {

// Thrown for every misuse of a table: unknown column, wrong column type, length mismatch, ...
// The message names the column concerned.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ColumnType : std::uint8_t {
    real,     // double; a missing cell is NaN
    whole,    // int64 cells, stored in 1, 2, 4 or 8 bytes (WholeCells)
    boolean,  // Truth: no / yes / missing
    text,     // texts (codes of distinct texts) plus a missing mask (missing is not the same as "")
};

// Printable name of a type: "real", "whole number", "boolean", "text".
std::string_view type_name(ColumnType type);

// A boolean cell. (Not True/False: those are macros in the X11 headers.)
enum class Truth : std::uint8_t { no = 0, yes = 1, missing = 2 };

// Missing mask of text columns: 1 where the cell is missing, else 0.
using Mask = std::vector<std::uint8_t>;

// The cells of a text column, read-only. A text column holds every distinct text once (its
// dictionary, "" first) and per cell the code of its text, so that a column of few distinct
// texts (sample names, lanes, dataset names) costs four bytes a cell. Cells read as
// std::string references that stay valid while the column is unchanged.
class TextCells {
public:
    using value_type = std::string;
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;
        const_iterator() = default;
        // (Points into the column, not into the view: it outlives a temporary view.)
        const_iterator(const std::vector<std::string>* dictionary, const std::uint32_t* codes, std::size_t i)
            : dictionary_(dictionary), codes_(codes), i_(i) {}
        reference operator*() const { return (*dictionary_)[codes_[i_]]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type d) const { return *(*this + d); }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++i_; return t; }
        const_iterator& operator--() { --i_; return *this; }
        const_iterator operator--(int) { auto t = *this; --i_; return t; }
        const_iterator& operator+=(difference_type d) { i_ += static_cast<std::size_t>(d); return *this; }
        const_iterator& operator-=(difference_type d) { i_ -= static_cast<std::size_t>(d); return *this; }
        friend const_iterator operator+(const_iterator a, difference_type d) { return a += d; }
        friend const_iterator operator+(difference_type d, const_iterator a) { return a += d; }
        friend const_iterator operator-(const_iterator a, difference_type d) { return a -= d; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

    private:
        const std::vector<std::string>* dictionary_ = nullptr;
        const std::uint32_t* codes_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;

    TextCells(const std::vector<std::string>& dictionary, const std::vector<std::uint32_t>& codes)
        : dictionary_(&dictionary), codes_(&codes) {}
    std::size_t size() const { return codes_->size(); }
    bool empty() const { return codes_->empty(); }
    const std::string& operator[](std::size_t row) const { return (*dictionary_)[(*codes_)[row]]; }
    const std::string& at(std::size_t row) const { return (*dictionary_)[codes_->at(row)]; }
    const_iterator begin() const { return {dictionary_, codes_->data(), 0}; }
    const_iterator end() const { return {dictionary_, codes_->data(), size()}; }
    std::vector<std::string> to_vector() const { return {begin(), end()}; }

    // The distinct texts ("" first; no text twice) and the code of every cell.
    const std::vector<std::string>& dictionary() const { return *dictionary_; }
    const std::vector<std::uint32_t>& codes() const { return *codes_; }

    friend bool operator==(const TextCells& a, const TextCells& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const TextCells& a, const std::vector<std::string>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    const std::vector<std::string>* dictionary_;
    const std::vector<std::uint32_t>* codes_;
};

// The cells of a whole-number column, read-only. A column keeps its cells in the narrowest of
// 1, 2, 4 or 8 bytes that holds every value; in the narrow widths the smallest number of the
// width (-128, -32768, -2147483648) marks a missing cell and is never a value, at 8 bytes a
// flag per cell does. Reading a cell costs a switch on the width, which stays the same
// through a loop.
class WholeCells {
public:
    WholeCells(const void* cells, std::uint8_t width, const std::uint8_t* missing, std::size_t size)
        : cells_(cells), missing_(missing), size_(size), width_(width) {}
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Bytes a cell takes: 1, 2, 4 or 8.
    std::uint8_t width() const { return width_; }
    bool missing(std::size_t row) const {
        switch (width_) {
            case 1: return static_cast<const std::int8_t*>(cells_)[row] == INT8_MIN;
            case 2: return static_cast<const std::int16_t*>(cells_)[row] == INT16_MIN;
            case 4: return static_cast<const std::int32_t*>(cells_)[row] == INT32_MIN;
            default: return missing_[row] != 0;
        }
    }
    // The value of the cell; 0 for a missing cell.
    std::int64_t operator[](std::size_t row) const {
        switch (width_) {
            case 1: { const auto v = static_cast<const std::int8_t*>(cells_)[row]; return v == INT8_MIN ? 0 : v; }
            case 2: { const auto v = static_cast<const std::int16_t*>(cells_)[row]; return v == INT16_MIN ? 0 : v; }
            case 4: { const auto v = static_cast<const std::int32_t*>(cells_)[row]; return v == INT32_MIN ? 0 : v; }
            default: return missing_[row] ? 0 : static_cast<const std::int64_t*>(cells_)[row];
        }
    }
    std::int64_t at(std::size_t row) const {
        if (row >= size_) throw std::out_of_range("whole-number cell " + std::to_string(row) + " of " + std::to_string(size_));
        return (*this)[row];
    }
    // Every value (0 where missing) and every missing flag, as plain vectors.
    std::vector<std::int64_t> values() const;
    std::vector<std::uint8_t> missing_flags() const;

    // Compares the values, a missing cell as 0.
    friend bool operator==(const WholeCells& a, const std::vector<std::int64_t>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < b.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

private:
    const void* cells_;
    const std::uint8_t* missing_;
    std::size_t size_;
    std::uint8_t width_;
};

class Column {
public:
    // An empty real column named "". Mostly useful as a placeholder.
    Column() = default;
    Column(const Column&) = default;
    Column& operator=(const Column&) = default;
    // A moved-from column is an empty real column.
    Column(Column&& other) noexcept;
    Column& operator=(Column&& other) noexcept;
    // A column of `rows` missing cells of the given type.
    Column(std::string name, ColumnType type, std::size_t rows = 0);

    static Column real(std::string name, std::vector<double> values);
    // `missing` may be empty (nothing missing) or hold one flag per value.
    static Column whole(std::string name, std::vector<std::int64_t> values, Mask missing = {});
    static Column boolean(std::string name, std::vector<Truth> values);
    static Column text(std::string name, std::vector<std::string> values, Mask missing = {});
    // A text column from its dictionary (distinct texts, "" first, as TextCells tells) and the
    // code of every cell; `missing` as above. Throws TableError for a code beyond the
    // dictionary or a dictionary that does not start with "" or holds a text twice.
    static Column text_codes(std::string name, std::vector<std::string> dictionary,
                             std::vector<std::uint32_t> codes, Mask missing = {});

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    ColumnType type() const;
    bool is_number() const { return type() == ColumnType::real || type() == ColumnType::whole; }
    std::size_t size() const;

    // ---- Typed access to the storage, for fast loops. Each throws TableError naming the column
    // when the column has another type. For text columns, keep codes and mask the same length
    // (set the mask flag to 1 for a missing cell, its value is then ignored). Whole-number
    // cells are read through WholeCells and changed with set_whole / set_missing.
    std::vector<double>& reals();
    const std::vector<double>& reals() const;
    WholeCells wholes() const;
    std::vector<Truth>& bools();
    const std::vector<Truth>& bools() const;
    TextCells texts() const;  // change text cells with set_text / set_missing
    Mask& mask();  // text columns only
    const Mask& mask() const;

    // ---- Cell access, any type.
    bool is_missing(std::size_t row) const;
    std::size_t count_missing() const;
    // Real, whole and boolean (0/1) cells as double; NaN when missing. Throws for text columns
    // ("column 'X' holds text, not numbers").
    double number(std::size_t row) const;
    // The whole column as doubles (same rules as number()).
    std::vector<double> numbers() const;
    // Text cell (throws unless a text column); "" when missing.
    const std::string& text(std::size_t row) const;
    // The cell as written in CSV: "" when missing, whole as decimal, real as shortest round-trip
    // text with ".0" on integral values, booleans "True"/"False", text unchanged.
    std::string format(std::size_t row) const;

    // ---- Building and changing.
    void set_missing(std::size_t row);
    void set_number(std::size_t row, double value);        // real; whole if value is integral
    void set_whole(std::size_t row, std::int64_t value);   // whole (or real)
    void set_text(std::size_t row, std::string value);     // text
    void set_bool(std::size_t row, Truth value);           // boolean
    void resize(std::size_t rows);  // new cells are missing
    // Appends the cells of `other` (same type, or whole onto real). A real column entirely of
    // missing cells may be appended to a column of any type and vice versa (the caller converts).
    void append(const Column& other);
    void append(Column&& other);  // the same, moving texts
    void reserve(std::size_t rows);

    // ---- Whole-column conversions.
    Column as_real() const;  // whole/boolean/real -> real; throws for text
    // True when every cell is missing (a column of no type in particular).
    bool all_missing() const;

    // A new column of the cells at `rows` (in that order; repeats allowed). Out-of-range
    // indices throw TableError.
    Column take(std::span<const std::size_t> rows) const;
    // A new column of the cells whose flag in `keep` is nonzero; keep.size() must equal size().
    Column select(std::span<const std::uint8_t> keep) const;
    // Reorders in place: cell i becomes old cell order[i]; order must name every row once.
    // Text cells are moved, not copied.
    void reorder(std::span<const std::size_t> order);

    // Bytes held by the cells (values, masks, text codes and the dictionary's characters).
    std::size_t memory_bytes() const;

    // Copies of a column share its cells until one of them is changed (the first change copies
    // them): copying a table costs no memory for its cells. True when this column's cells are
    // shared with another column.
    bool shares_cells() const { return data_.use_count() > 1; }

private:
    friend class Table;
    void reorder_unchecked(std::span<const std::size_t> order);  // order names every row once
    // Whole-number cells in the narrowest width that holds them (see WholeCells); `missing`
    // is used at 8 bytes only. A value that does not fit widens the column.
    struct WholeData {
        std::variant<std::vector<std::int8_t>, std::vector<std::int16_t>, std::vector<std::int32_t>,
                     std::vector<std::int64_t>>
            values;
        Mask missing;
        std::size_t size() const;
        WholeCells cells() const;
        void widen_to(std::size_t width_index);  // 0..3 for 1, 2, 4, 8 bytes
        void set(std::size_t row, std::int64_t value);
        void set_missing(std::size_t row);
        void resize(std::size_t rows);  // new cells are missing
        void append(const WholeData& other);
        static WholeData narrowest(std::vector<std::int64_t>&& values, Mask&& missing);
    };
    struct TextData {
        std::vector<std::string> dictionary{std::string()};  // distinct texts, "" first
        std::vector<std::uint32_t> codes;
        Mask missing;
        // Text -> code, built when a single cell is set; covers dictionary[0 .. index.size()).
        std::unordered_map<std::string, std::uint32_t> index;
        std::uint32_t code_of(std::string_view text);  // adds the text when new
    };
    using Data = std::variant<std::vector<double>, WholeData, std::vector<Truth>, TextData>;
    [[noreturn]] void wrong_type(ColumnType wanted) const;
    const Data& data() const { return *data_; }
    Data& data();  // the cells for changing: copies them first when they are shared
    static const std::shared_ptr<Data>& no_cells();  // one empty real column, shared

    std::string name_;
    std::shared_ptr<Data> data_ = no_cells();
};

}  // namespace vesiq::table
