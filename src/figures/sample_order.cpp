#include "figures/sample_order.hpp"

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
  std::vector<std::string> names;
  for (auto& cell : cell_texts(table.col(sample_name_column))) {
    if (cell) names.push_back(std::move(*cell));
  }
  std::vector<std::string> distinct = stats::distinct_sorted(names);
  stats::sort_natural(distinct);
  return distinct;
}

}  // namespace vesiq::figures
