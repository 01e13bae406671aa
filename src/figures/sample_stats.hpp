#pragma once
// Per-sample statistics of the standard figures: for each sample, the mean and
// the population standard deviation (divisor N) of one column over the
// sample's rows of the dataset means table (one row per field of view).
//
//   SampleStats s = sample_stats(means, "EVs", order);
//   s.mean[i], s.std[i]      // for order[i]; a single dataset gives std 0,
//                            // a sample without rows gives NaN for both

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"

namespace vesiq::figures {

struct SampleStats {
  std::vector<double> mean;
  std::vector<double> std;
};

// Rows of each sample ("Sample Name" equal to it), in table order.
std::vector<std::vector<std::size_t>> sample_rows(const table::Table& table, std::span<const std::string> samples);

SampleStats sample_stats(const table::Table& table, std::string_view column, std::span<const std::string> samples);

// The same with the rows already grouped by sample_rows.
SampleStats sample_stats(const table::Table& table, std::string_view column,
                         const std::vector<std::vector<std::size_t>>& rows);

}  // namespace vesiq::figures
