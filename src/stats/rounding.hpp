#pragma once
// Decimal rounding of doubles, halves to the even neighbour.

namespace vesiq::stats {

/// Rounds x to `places` decimal places: x is multiplied by 10^places in binary
/// floating point, rounded to the nearest whole number with exact halves going
/// to the even neighbour, and divided by 10^places again. A negative `places`
/// rounds to tens, hundreds, ... the same way (x is divided first).
///
/// The product is taken as the machine computes it, not as exact decimal
/// arithmetic would: 0.125 -> 0.12 and 0.375 -> 0.38 (exact halves), while
/// 1.005 -> 1.0 because 1.005 * 100 is 100.49999999999999 in binary.
/// NaN and infinities come back unchanged. `places` must lie in [-22, 22].
double round_half_even(double x, int places);

/// Two-place rounding used by the report tables.
inline double round2(double x) { return round_half_even(x, 2); }

}  // namespace vesiq::stats
