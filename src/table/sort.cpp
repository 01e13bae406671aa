/*
 * Ranks the key column's cells, orders the rows stably by rank, and applies that order to the
 * table in place.
 */
#include "table/sort.hpp"

#include "table/ranking.hpp"

namespace vesiq::table {

std::vector<std::size_t> sorted_order(const Column& key) { return order_by_codes(rank_cells(key)); }

void sort_by(Table& table, std::string_view column) {
    std::vector<std::size_t> order = sorted_order(table.col(column));
    table.reorder(order);
}

}  // namespace vesiq::table
