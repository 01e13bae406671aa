#pragma once
// The per-dataset biotype percentages that the biotype distribution figure
// adds to the dataset means table and the summary workbook reads afterwards.
//
//   add_norm_columns(means, populations);
//   means.col("CD81 + CD63 Norm").reals()   // 100 * "CD81 + CD63" / "EVs" per dataset row
//
// One real column per population, in population-map order, appended after the
// existing columns (replaced in place when it is already there, so that a
// second run on the same table gives the same table).

#include <string>
#include <string_view>

#include "data/populations.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

// The population name followed by " Norm".
std::string norm_column(std::string_view population);

void add_norm_columns(table::Table& data_mean_by_dataset, const data::PopulationMap& populations);

}  // namespace vesiq::figures
