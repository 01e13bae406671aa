/*
 * Computes descriptive statistics over spans of doubles, skipping the values that is_missing
 * reports. sum and mean accumulate with CompensatedSum, so long spans of mixed magnitudes keep
 * their precision, and mean returns missing when no value is present. median copies the present
 * values and selects the middle one with nth_element rather than sorting them. Under
 * Missing::propagate, one missing value makes the median missing. std_dev builds on mean and count
 * and then passes over the values once more.
 */
#include "stats/descriptive.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "stats/compensated_sum.hpp"

namespace vesiq::stats {

std::size_t count(std::span<const double> values) {
  return static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [](double v) { return !is_missing(v); }));
}

double sum(std::span<const double> values) {
  CompensatedSum s;
  for (double v : values) {
    if (!is_missing(v)) s.add(v);
  }
  return s.value();
}

double mean(std::span<const double> values) {
  CompensatedSum s;
  std::size_t n = 0;
  for (double v : values) {
    if (!is_missing(v)) {
      s.add(v);
      ++n;
    }
  }
  return n == 0 ? missing : s.value() / static_cast<double>(n);
}

double median(std::span<const double> values, Missing missing_values) {
  std::vector<double> present;
  present.reserve(values.size());
  for (double v : values) {
    if (!is_missing(v)) {
      present.push_back(v);
    } else if (missing_values == Missing::propagate) {
      return missing;
    }
  }
  if (present.empty()) return missing;
  const std::size_t mid = present.size() / 2;
  std::nth_element(present.begin(), present.begin() + static_cast<std::ptrdiff_t>(mid),
                   present.end());
  const double upper = present[mid];
  if (present.size() % 2 == 1) return upper;
  // After nth_element, every element before mid is no greater than present[mid], so the largest of
  // them is the lower middle value. For example, with 4, 1, 3, 2: mid = 2, upper = 3 and lower =
  // 2, which gives 2.5.
  const double lower =
      *std::max_element(present.begin(), present.begin() + static_cast<std::ptrdiff_t>(mid));
  const double half_sum = (lower + upper) / 2.0;
  // Two huge values of the same sign overflow in the sum; halve them first then.
  return std::isinf(half_sum) && std::isfinite(lower) && std::isfinite(upper)
             ? lower / 2.0 + upper / 2.0
             : half_sum;
}

double std_dev(std::span<const double> values, int ddof) {
  if (ddof < 0) throw std::invalid_argument("standard deviation: ddof must not be negative");
  const double m = mean(values);
  const std::size_t n = count(values);
  if (n <= static_cast<std::size_t>(ddof)) return missing;
  // Corrected two-pass algorithm: the second term removes the rounding error
  // of the mean, so that equal values give exactly 0.
  CompensatedSum deviations;
  CompensatedSum squares;
  for (double v : values) {
    if (is_missing(v)) continue;
    const double d = v - m;
    deviations.add(d);
    squares.add(d * d);
  }
  const double dn = static_cast<double>(n);
  const double d1 = deviations.value();
  // A ddof of 1 divides by n - 1, the sample form. n > ddof was checked above, so the divisor is
  // positive.
  const double var = (squares.value() - d1 * d1 / dn) / (dn - ddof);
  return std::sqrt(std::max(var, 0.0));
}

}  // namespace vesiq::stats
