#pragma once
// Stable sorting of rows by one column, ascending. Text compares character by character by
// character code (byte order of UTF-8, so "B10" < "B2" and "Z" < "a"), numbers numerically,
// booleans false before true. Missing cells come last. Rows with equal keys keep their order.
//
//   sort_by(t, "dataset");                          // in place
//   std::vector<std::size_t> o = sorted_order(t.col("dataset"));  // row i of the sorted table
//                                                                  // is row o[i] of t

#include <cstddef>
#include <string_view>
#include <vector>

#include "table/table.hpp"

namespace vesiq::table {

std::vector<std::size_t> sorted_order(const Column& key);
void sort_by(Table& table, std::string_view column);

}  // namespace vesiq::table
