#pragma once
// Grouping rows by one or two key columns, and aggregates per group.
//
// Groups come in ascending key order (first key, then second; text by character code, numbers
// numerically, false before true). Rows with a missing key belong to no group. Aggregates leave
// missing cells out:
//   mean, median, std_population (divisor N), std_sample (divisor N - 1)  -> real; NaN when the
//       group has no value (std_sample: fewer than two). Text columns throw TableError.
//   sum             -> whole for whole/boolean columns (count of true), real for real; 0 if empty
//   first           -> the first non-missing cell of the group in row order, same column type
//   count_distinct  -> whole: the number of distinct non-missing values
//
//   Table means = group_by(t, {"dataset"}, {{"Skew", Agg::mean}, {"FOV", Agg::first}});
//   Table stats = group_by(t, {"Sample Name", "Biotype"},
//                          {{"Skew", Agg::mean, "Skew mean"}, {"Skew", Agg::std_sample, "Skew std"}});
//   Groups g = group_rows(t, {"dataset"});   // keys table + the row indices of each group
//
// The output of group_by holds the key columns first, then one column per aggregate, named by
// `output` (default: the source column's name).

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace vesiq::table {

enum class Agg { mean, first, sum, median, std_population, std_sample, count_distinct };

struct Aggregate {
    std::string column;
    Agg agg;
    std::string output = {};  // empty: the source column's name
};

struct Groups {
    Table keys;                                  // one row per group, the key columns
    std::vector<std::vector<std::size_t>> rows;  // each group's source rows, ascending
    std::size_t size() const { return rows.size(); }
};

Groups group_rows(const Table& table, const std::vector<std::string>& keys);
Table group_by(const Table& table, const std::vector<std::string>& keys,
               const std::vector<Aggregate>& aggregates);
// One aggregate of `source` per group of `groups.rows`: a column named `name` with one cell per
// group, e.g. aggregate(g, t.col("EVs"), Agg::sum, "EVs sum").
Column aggregate(const Groups& groups, const Column& source, Agg agg, std::string name);

}  // namespace vesiq::table
