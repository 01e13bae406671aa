/*
 * Adds, for each population, a column of its per-row share of "EVs" in percent.
 */
#include "figures/norm_columns.hpp"

#include <vector>

namespace vesiq::figures {

std::string norm_column(std::string_view population) {
  return std::string(population) + " Norm";
}

void add_norm_columns(table::Table& data_mean_by_dataset, const data::PopulationMap& populations) {
  const std::vector<double> evs = data_mean_by_dataset.col("EVs").numbers();
  for (const data::Population& p : populations) {
    std::vector<double> share = data_mean_by_dataset.col(p.name).numbers();
    // A row with 30 of 120 EVs gives 25; an "EVs" of zero gives an infinite or NaN value under
    // floating-point division.
    for (std::size_t r = 0; r < share.size(); ++r) share[r] = 100 * share[r] / evs[r];
    data_mean_by_dataset.set(table::Column::real(norm_column(p.name), std::move(share)));
  }
}

}  // namespace vesiq::figures
