#pragma once
// Concatenation of tables with column union.
//
// Rows come in table order. Columns are the union of all tables' columns in the order of their
// first appearance; a table lacking a column gets missing cells there. Column types combine:
//   whole + whole (present in every table)  -> whole
//   whole + real, or whole lacking somewhere -> real
//   boolean + boolean                        -> boolean
//   a real column whose cells are all missing joins any type
//   otherwise (e.g. number + text)           -> TableError naming the column and both sources
//
//   Table all = concat(std::move(tables), {"a.csv", "b.csv"});

#include <string>
#include <vector>

#include "table/table.hpp"

namespace vesiq::table {

// `sources` (optional, one per table) names the tables in error messages.
Table concat(std::vector<Table> tables, const std::vector<std::string>& sources = {});

}  // namespace vesiq::table
