#pragma once
// Ranking the cells of a column: equal cells share a code, and codes ascend with the order of
// the cells (text by character code, numbers numerically, false before true). The building
// block of sorting, grouping and distinct counts.
//
//   Ranks r = rank_cells(t.col("dataset"));
//   r.codes[i]   // 0 .. r.distinct-1, or Ranks::missing for a missing cell
//   r.first_row[k]  // the first row holding the value of code k

#include <cstdint>
#include <vector>

#include "table/column.hpp"

namespace vesiq::table {

struct Ranks {
    static constexpr std::uint32_t missing = 0xFFFFFFFFu;
    std::vector<std::uint32_t> codes;   // one per row
    std::uint32_t distinct = 0;         // number of distinct non-missing values
    std::vector<std::size_t> first_row; // per code, the first row holding it
};

Ranks rank_cells(const Column& column);

// Stable counting sort of rows by code: rows of code 0 first, ..., missing last.
std::vector<std::size_t> order_by_codes(const Ranks& ranks);

}  // namespace vesiq::table
