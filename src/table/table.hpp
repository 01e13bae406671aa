#pragma once
// The table facility: a columnar table of named, typed columns with missing values.
//
// Column types (column.hpp):
//   real     std::vector<double>        missing = NaN
//   whole    std::vector<int64_t>       + Mask (1 = missing)
//   boolean  std::vector<Truth>         Truth::no / yes / missing
//   text     codes of the column's distinct texts (TextCells) + Mask (missing is not ""); copies share cells
//
// Usage:
//   using namespace vesiq::table;
//   Table t = read_csv("/data/run1/a_results_batch.csv");        // csv_reader.hpp
//   std::size_t n = t.rows();
//   const auto& area = t.col("Area (nm^2)").reals();              // throws TableError naming the
//                                                                 // column if absent / not real
//   std::vector<double> d(n);
//   for (std::size_t i = 0; i < n; ++i) d[i] = 2 * std::sqrt(area[i] / M_PI);  // NaN stays NaN
//   t.add(Column::real("Diameter (nm)", std::move(d)));
//   t.rename("Skew", "Skewness");
//   if (const Column* c = t.find("Counts in Channel 2")) { ... }  // nullptr when absent
//   double x = t.col("Skew").number(0);        // any numeric/boolean type as double, NaN missing
//   Table pos = t.select(mask);                // rows whose mask flag is nonzero
//   Table some = t.take(std::vector<std::size_t>{3, 1, 2});
//
// Operations on whole tables, each in its own header:
//   csv_reader.hpp  read_csv, read_csv_text, read_csv_files   (typing, errors with file/line/col)
//   csv_writer.hpp  write_csv, to_csv_text                    (quotes only where needed)
//   concat.hpp      concat                                    (column union, first-appearance order)
//   sort.hpp        sort_by / sorted_order                    (stable; text by character code)
//   join.hpp        inner_join                                (on the common columns)
//   group_by.hpp    group_rows, group_by                      (1-2 keys; mean, first, sum, median,
//                                                              std pop/sample, distinct count)
//   ranking.hpp     rank_cells, order_by_codes                (codes of equal cells, in order)
//   large_vector.hpp reserve_large                            (big columns on large pages)

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/column.hpp"

namespace vesiq::table {

// A new order of rows told as runs of consecutive old rows, {first old row, length}, in the
// order they are to stand. Rows sorted by a key that repeats in long stretches (a dataset
// name) take a few runs where a list of row indices takes eight bytes a row.
using RowRuns = std::vector<std::pair<std::size_t, std::size_t>>;
// The runs of a list of row indices (any indices; a run only grows while they follow on).
RowRuns runs_of(std::span<const std::size_t> order);

class Table {
public:
    Table() = default;
    // The columns in this order; throws TableError for a repeated name or columns of different
    // lengths. Linear in the number of columns (add() one by one is quadratic).
    explicit Table(std::vector<Column> columns);

    std::size_t rows() const { return rows_; }
    std::size_t column_count() const { return columns_.size(); }
    bool empty() const { return rows_ == 0; }

    // Column lookup by name. col() throws TableError ("no column 'X' in the table (columns: ...)")
    // when absent; find() returns nullptr instead.
    bool has(std::string_view name) const { return find(name) != nullptr; }
    Column& col(std::string_view name);
    const Column& col(std::string_view name) const;
    Column* find(std::string_view name);
    const Column* find(std::string_view name) const;
    // Position of the named column; throws like col().
    std::size_t index_of(std::string_view name) const;

    // Columns by position, in their order.
    Column& at(std::size_t index) { return columns_.at(index); }
    const Column& at(std::size_t index) const { return columns_.at(index); }
    std::vector<std::string> names() const;
    auto begin() { return columns_.begin(); }
    auto end() { return columns_.end(); }
    auto begin() const { return columns_.begin(); }
    auto end() const { return columns_.end(); }

    // Appends a column (or inserts it before position `index`). The first column of an empty
    // table sets the row count; later ones must match it. A name already present throws.
    Column& add(Column column);
    Column& insert(std::size_t index, Column column);
    // Replaces the column of the same name in place, or appends it when there is none.
    Column& set(Column column);
    void rename(std::string_view from, std::string to);
    void drop(std::string_view name);
    // Drops every column `unwanted` says yes to, the rest keeping their order, in one pass
    // (drop() one by one is quadratic). Returns how many were dropped.
    std::size_t drop_if(const std::function<bool(const Column&)>& unwanted);

    // Row operations. take: the rows at the given indices, in that order (repeats allowed).
    // select: the rows whose flag is nonzero (keep.size() == rows()). reorder: in place, row i
    // becomes old row order[i] (order names every row once).
    Table take(std::span<const std::size_t> rows) const;
    Table select(std::span<const std::uint8_t> keep) const;
    void reorder(std::span<const std::size_t> order);
    // The same, told as runs (the runs must name every row once).
    void reorder(const RowRuns& runs);

    // Bytes held by the cells of all columns.
    std::size_t memory_bytes() const;

private:
    [[noreturn]] void no_column(std::string_view name) const;
    void reorder_runs(const RowRuns& runs);  // runs checked
    std::vector<Column> columns_;
    std::size_t rows_ = 0;
};

}  // namespace vesiq::table
