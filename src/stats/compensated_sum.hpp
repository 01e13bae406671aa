#pragma once
// Neumaier's compensated summation: the running sum carries the rounding error
// of each addition separately, so that the total is accurate to about one
// rounding of the exact sum, whatever the order and magnitudes of the terms.

#include <cmath>

namespace vesiq::stats {

class CompensatedSum {
 public:
  void add(double v) {
    const double t = sum_ + v;
    if (std::abs(sum_) >= std::abs(v)) {
      compensation_ += (sum_ - t) + v;
    } else {
      compensation_ += (v - t) + sum_;
    }
    sum_ = t;
  }

  double value() const {
    // With infinities the compensation turns into NaN; the plain sum is right.
    return std::isfinite(sum_) ? sum_ + compensation_ : sum_;
  }

 private:
  double sum_ = 0.0;
  double compensation_ = 0.0;
};

}  // namespace vesiq::stats
