/*
 * Gives the sample axis order: a non-empty user list returned as is, otherwise the Sample Name
 * column's distinct names, read through the column's text codes or as formatted cells, then
 * deduplicated and put into natural order.
 */
#include "figures/sample_order.hpp"

#include <cstdint>

#include "stats/distinct.hpp"
#include "stats/natural_order.hpp"
#include "table/text_codes.hpp"

namespace vesiq::figures {

std::vector<std::optional<std::string>> cell_texts(const table::Column& column) {
  std::vector<std::optional<std::string>> out(column.size());
  // Decided once per column, so each present cell is read as its text or as its formatted number;
  // missing rows stay nullopt.
  const bool text = column.type() == table::ColumnType::text;
  for (std::size_t r = 0; r < column.size(); ++r) {
    if (column.is_missing(r)) continue;
    out[r] = text ? column.text(r) : column.format(r);
  }
  return out;
}

std::vector<std::string> sample_order(const table::Table& table, const OrderList& order) {
  if (order && !order->empty()) return *order;
  const table::Column& column = table.col(sample_name_column);
  std::vector<std::string> names;
  if (column.type() == table::ColumnType::text) {
    // Each distinct text once, through the column's codes, rather than a copy
    // of every cell's name.
    names = table::texts_used(column.texts());
  } else {
    for (auto& cell : cell_texts(column)) {
      if (cell) names.push_back(std::move(*cell));
    }
  }
  std::vector<std::string> distinct = stats::distinct_sorted(names);
  stats::sort_natural(distinct);
  return distinct;
}

}  // namespace vesiq::figures
