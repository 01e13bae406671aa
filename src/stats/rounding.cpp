#include "stats/rounding.hpp"

#include <cmath>
#include <stdexcept>

namespace vesiq::stats {
namespace {

// Nearest whole number, exact halves to even. Written out instead of relying
// on std::nearbyint so that the floating-point environment cannot change it.
double round_to_even(double y) {
  if (!std::isfinite(y)) return y;
  const double whole = std::trunc(y);
  const double frac = y - whole;  // exact for every double
  double result = whole;
  const double step = std::copysign(1.0, y);
  if (std::abs(frac) > 0.5) {
    result = whole + step;
  } else if (std::abs(frac) == 0.5 && std::fmod(whole, 2.0) != 0.0) {
    result = whole + step;
  }
  return std::copysign(result, y);  // keeps -0.0 for small negatives
}

// 10^k for 0 <= k <= 22, all exactly representable.
double exact_power_of_ten(int k) {
  double p = 1.0;
  for (int i = 0; i < k; ++i) p *= 10.0;
  return p;
}

}  // namespace

double round_half_even(double x, int places) {
  if (places < -22 || places > 22) {
    throw std::invalid_argument("rounding: decimal places must lie between -22 and 22");
  }
  if (places >= 0) {
    const double scale = exact_power_of_ten(places);
    return round_to_even(x * scale) / scale;
  }
  const double scale = exact_power_of_ten(-places);
  return round_to_even(x / scale) * scale;
}

}  // namespace vesiq::stats
