#include "figures/sample_order.hpp"

#include <cstdint>

#include "stats/distinct.hpp"
#include "stats/natural_order.hpp"

namespace vesiq::figures {

std::vector<std::optional<std::string>> cell_texts(const table::Column& column) {
  std::vector<std::optional<std::string>> out(column.size());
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
    const table::TextCells cells = column.texts();
    std::vector<char> used(cells.dictionary().size(), 0);
    for (std::size_t r = 0; r < cells.size(); ++r)
      if (const std::uint32_t code = cells.code(r); code != table::TextCells::missing_code) used[code] = 1;
    for (std::size_t i = 0; i < used.size(); ++i)
      if (used[i]) names.push_back(cells.dictionary()[i]);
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
