#pragma once
// Descriptive statistics over plain arrays of doubles.
//
// A NaN is a missing value. Every routine leaves missing values out, except
// median() when asked to propagate them. When nothing is left to describe, the
// result is NaN ("no value").

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

namespace vesiq::stats {

inline constexpr double missing = std::numeric_limits<double>::quiet_NaN();

inline bool is_missing(double v) { return std::isnan(v); }

/// Number of non-missing values.
std::size_t count(std::span<const double> values);

/// Sum of the non-missing values (compensated summation); 0 when there are none.
double sum(std::span<const double> values);

/// Arithmetic mean of the non-missing values; NaN when there are none.
double mean(std::span<const double> values);

/// What median() does with missing values.
enum class Missing {
  skip,       ///< leave them out
  propagate,  ///< any missing value makes the median missing
};

/// Middle value of the sorted values; with an even count, the mean of the two
/// middle values. NaN when there are no values.
double median(std::span<const double> values, Missing missing_values = Missing::skip);

/// Standard deviation with divisor N - ddof over the non-missing values; NaN
/// when N - ddof <= 0. ddof must be >= 0.
double std_dev(std::span<const double> values, int ddof);

/// Population form (divisor N): NaN for no values, 0 for a single value.
inline double std_population(std::span<const double> values) { return std_dev(values, 0); }

/// Sample form (divisor N - 1): NaN for no values and for a single value.
inline double std_sample(std::span<const double> values) { return std_dev(values, 1); }

}  // namespace vesiq::stats
