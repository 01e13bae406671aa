#pragma once
// One named, typed column of a Table. See table.hpp for an overview and examples.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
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
    whole,    // int64 plus a missing mask
    boolean,  // Truth: no / yes / missing
    text,     // std::string plus a missing mask (missing is not the same as "")
};

// Printable name of a type: "real", "whole number", "boolean", "text".
std::string_view type_name(ColumnType type);

// A boolean cell. (Not True/False: those are macros in the X11 headers.)
enum class Truth : std::uint8_t { no = 0, yes = 1, missing = 2 };

// Missing mask of whole-number and text columns: 1 where the cell is missing, else 0.
using Mask = std::vector<std::uint8_t>;

class Column {
public:
    // An empty real column named "". Mostly useful as a placeholder.
    Column() = default;
    // A column of `rows` missing cells of the given type.
    Column(std::string name, ColumnType type, std::size_t rows = 0);

    static Column real(std::string name, std::vector<double> values);
    // `missing` may be empty (nothing missing) or hold one flag per value.
    static Column whole(std::string name, std::vector<std::int64_t> values, Mask missing = {});
    static Column boolean(std::string name, std::vector<Truth> values);
    static Column text(std::string name, std::vector<std::string> values, Mask missing = {});

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    ColumnType type() const;
    bool is_number() const { return type() == ColumnType::real || type() == ColumnType::whole; }
    std::size_t size() const;

    // ---- Typed access to the storage, for fast loops. Each throws TableError naming the column
    // when the column has another type. For whole and text columns, keep values and mask the
    // same length (set the mask flag to 1 for a missing cell, its value is then ignored).
    std::vector<double>& reals();
    const std::vector<double>& reals() const;
    std::vector<std::int64_t>& wholes();
    const std::vector<std::int64_t>& wholes() const;
    std::vector<Truth>& bools();
    const std::vector<Truth>& bools() const;
    std::vector<std::string>& texts();
    const std::vector<std::string>& texts() const;
    Mask& mask();  // whole and text columns only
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

    // Bytes held by the cells (values, masks, text characters beyond the string objects).
    std::size_t memory_bytes() const;

private:
    friend class Table;
    void reorder_unchecked(std::span<const std::size_t> order);  // order names every row once
    struct WholeData { std::vector<std::int64_t> values; Mask missing; };
    struct TextData { std::vector<std::string> values; Mask missing; };
    [[noreturn]] void wrong_type(ColumnType wanted) const;

    std::string name_;
    std::variant<std::vector<double>, WholeData, std::vector<Truth>, TextData> data_;
};

}  // namespace vesiq::table
