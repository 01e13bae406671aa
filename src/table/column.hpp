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
    text,     // codes of distinct texts; a missing cell is not the same as ""
};

// Printable name of a type: "real", "whole number", "boolean", "text".
std::string_view type_name(ColumnType type);

// A boolean cell. (Not True/False: those are macros in the X11 headers.)
enum class Truth : std::uint8_t { no = 0, yes = 1, missing = 2 };

// Missing flags (1 where the cell is missing, else 0), as whole-number columns take them.
using Mask = std::vector<std::uint8_t>;

// The cells of a text column, read-only. A text column holds every distinct text once (its
// dictionary, "" first) and per cell the code of its text, in the narrowest of 1, 2 or 4 bytes
// that numbers the dictionary; the largest number of the width (255, 65535, 4294967295) marks a
// missing cell and is never a code. So a column of few distinct texts (sample names, lanes,
// positivity) costs one byte a cell. Cells read as std::string references (a missing cell as
// "") that stay valid while the column is unchanged.
class TextCells {
public:
    // code() of a missing cell, whatever the width.
    static constexpr std::uint32_t missing_code = UINT32_MAX;

    using value_type = std::string;
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;
        const_iterator() = default;
        const_iterator(const TextCells& cells, std::size_t i)
            : dictionary_(cells.dictionary_), codes_(cells.codes_), i_(i), width_(cells.width_) {}
        reference operator*() const {
            const std::uint32_t k = code_at(codes_, width_, i_);
            return (*dictionary_)[k == missing_code ? 0 : k];
        }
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
        // (Points into the column, not into the view: it outlives a temporary view.)
        const std::vector<std::string>* dictionary_ = nullptr;
        const void* codes_ = nullptr;
        std::size_t i_ = 0;
        std::uint8_t width_ = 1;
    };
    using iterator = const_iterator;

    TextCells(const std::vector<std::string>* dictionary, const void* codes, std::uint8_t width, std::size_t size)
        : dictionary_(dictionary), codes_(codes), size_(size), width_(width) {}
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Bytes a code takes: 1, 2 or 4.
    std::uint8_t width() const { return width_; }
    // The code of the cell's text in dictionary(), or missing_code.
    std::uint32_t code(std::size_t row) const { return code_at(codes_, width_, row); }
    bool missing(std::size_t row) const { return code(row) == missing_code; }
    const std::string& operator[](std::size_t row) const {
        const std::uint32_t k = code(row);
        return (*dictionary_)[k == missing_code ? 0 : k];
    }
    const std::string& at(std::size_t row) const {
        if (row >= size_) throw std::out_of_range("text cell " + std::to_string(row) + " of " + std::to_string(size_));
        return (*this)[row];
    }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }
    std::vector<std::string> to_vector() const { return {begin(), end()}; }

    // The distinct texts ("" first; no text twice).
    const std::vector<std::string>& dictionary() const { return *dictionary_; }

    friend bool operator==(const TextCells& a, const TextCells& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const TextCells& a, const std::vector<std::string>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    static std::uint32_t code_at(const void* codes, std::uint8_t width, std::size_t row) {
        switch (width) {
            case 1: { const auto k = static_cast<const std::uint8_t*>(codes)[row]; return k == UINT8_MAX ? missing_code : k; }
            case 2: { const auto k = static_cast<const std::uint16_t*>(codes)[row]; return k == UINT16_MAX ? missing_code : k; }
            default: return static_cast<const std::uint32_t*>(codes)[row];
        }
    }

    const std::vector<std::string>* dictionary_;
    const void* codes_;
    std::size_t size_;
    std::uint8_t width_;
};

// Index of the narrowest width (0..3 for 1, 2, 4, 8 bytes) that holds the whole numbers
// `lo`..`hi` with the width's smallest number left free (it marks a missing cell).
std::size_t whole_width_index(std::int64_t lo, std::int64_t hi);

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
    // Whole-number cells already kept in 1, 2, 4 or 8 bytes, none missing: the column takes
    // them as they are. The width must be the one whole() would choose for them
    // (whole_width_index of their smallest and largest value); TableError otherwise.
    using WholeVectors = std::variant<std::vector<std::int8_t>, std::vector<std::int16_t>,
                                      std::vector<std::int32_t>, std::vector<std::int64_t>>;
    static Column whole_narrow(std::string name, WholeVectors values);
    static Column boolean(std::string name, std::vector<Truth> values);
    static Column text(std::string name, std::vector<std::string> values, Mask missing = {});
    // A text column from its dictionary (distinct texts, "" first, as TextCells tells) and the
    // code of every cell; `missing` as above. Throws TableError for a code beyond the
    // dictionary or a dictionary that does not start with "" or holds a text twice.
    static Column text_codes(std::string name, std::vector<std::string> dictionary,
                             std::vector<std::uint32_t> codes, Mask missing = {});
    // The same from codes of one byte, where 255 marks a missing cell (a dictionary of at most
    // 255 texts): the column keeps them as they are.
    static Column text_byte_codes(std::string name, std::vector<std::string> dictionary,
                                  std::vector<std::uint8_t> codes);

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    ColumnType type() const;
    bool is_number() const { return type() == ColumnType::real || type() == ColumnType::whole; }
    std::size_t size() const;

    // ---- Typed access to the storage, for fast loops. Each throws TableError naming the column
    // when the column has another type. Whole-number cells are read through WholeCells and
    // changed with set_whole / set_missing; text cells likewise through TextCells and
    // set_text / set_missing.
    std::vector<double>& reals();
    const std::vector<double>& reals() const;
    WholeCells wholes() const;
    std::vector<Truth>& bools();
    const std::vector<Truth>& bools() const;
    TextCells texts() const;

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

    // Bytes held by the cells (values, missing flags, text codes and the dictionary's characters).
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
        WholeVectors values;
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
    // Text cells: codes of the dictionary in the narrowest of 1, 2 or 4 bytes that numbers it,
    // the largest number of the width marking a missing cell (see TextCells). A dictionary
    // that outgrows the width widens the codes.
    struct TextData {
        std::vector<std::string> dictionary{std::string()};  // distinct texts, "" first
        std::variant<std::vector<std::uint8_t>, std::vector<std::uint16_t>, std::vector<std::uint32_t>> codes;
        // Text -> code, built when a single cell is set; covers dictionary[0 .. index.size()).
        std::unordered_map<std::string, std::uint32_t> index;
        std::size_t size() const;
        TextCells cells() const;
        std::uint32_t code_of(std::string_view text);  // adds the text when new, widening
        void widen_for(std::size_t dictionary_size);   // codes wide enough to number it
        void set(std::size_t row, std::uint32_t code);  // TextCells::missing_code: missing
        void resize(std::size_t rows);  // new cells are missing
        // Codes from 4 bytes a cell (TextCells::missing_code where missing), narrowed.
        void assign(std::vector<std::uint32_t>&& wide);
    };
    using Data = std::variant<std::vector<double>, WholeData, std::vector<Truth>, TextData>;
    [[noreturn]] void wrong_type(ColumnType wanted) const;
    static void check_dictionary(const std::string& name, const std::vector<std::string>& dictionary);
    const Data& data() const { return *data_; }
    Data& data();  // the cells for changing: copies them first when they are shared
    static const std::shared_ptr<Data>& no_cells();  // one empty real column, shared

    std::string name_;
    std::shared_ptr<Data> data_ = no_cells();
};

}  // namespace vesiq::table
