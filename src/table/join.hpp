#pragma once
// Inner join on the columns that both tables have (compared by name).
//
// For every row of `left`, in order, one output row per matching row of `right`, in order; a
// left row without a match is dropped. Output columns: all of left's, then right's columns that
// left lacks. Keys match when equal as text (text columns) or as numbers (number columns);
// missing matches missing. Throws TableError when the tables share no column, or when a shared
// column is text on one side and a number on the other.
//
//   Table joined = inner_join(clusters, samples);   // on "Lane"

#include "table/table.hpp"

namespace vesiq::table {

Table inner_join(const Table& left, const Table& right);

}  // namespace vesiq::table
