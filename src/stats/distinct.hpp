#pragma once
// Distinct values in ascending order.

#include <span>
#include <string>
#include <vector>

namespace vesiq::stats {

/// Distinct non-missing values, ascending. NaN (missing) is left out; -0.0 and
/// 0.0 count as one value.
std::vector<double> distinct_sorted(std::span<const double> values);

/// Distinct texts in character-code order (byte order of UTF-8, that is code
/// point order: upper case before lower case, "Sample 10" before "Sample 2").
std::vector<std::string> distinct_sorted(std::span<const std::string> values);

}  // namespace vesiq::stats
