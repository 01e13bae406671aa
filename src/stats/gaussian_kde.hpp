#pragma once
// Gaussian kernel density estimates in one and two dimensions with Scott's
// bandwidth rule.
//
// The kernel covariance is the covariance of the data (divisor n - 1) times
// factor^2, with Scott's factor n^(-1/(d+4)). The density at a point is the
// mean over all data points of the Gaussian kernel centred on each of them.
// These are the conventions of the usual scientific-Python estimator.

#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "stats/kernel_sums.hpp"

namespace vesiq::stats {

/// The data give no usable kernel: fewer than two points, or a covariance that
/// is singular (all values equal; in 2-D also all points on one straight line)
/// or out of the range of doubles. reason() tells which.
class SingularDataError : public std::runtime_error {
 public:
  enum class Reason {
    too_few,    // fewer than two values or points
    all_equal,  // 1-D: one value
    one_x,      // 2-D: all points share one x value
    one_y,      // 2-D: all points share one y value
    on_a_line,  // 2-D: all points on one straight line, neither axis constant
    spread,     // the spread overflows or underflows a double
  };
  SingularDataError(Reason reason, const std::string& what) : std::runtime_error(what), reason_(reason) {}
  Reason reason() const { return reason_; }

 private:
  Reason reason_;
};

class GaussianKde1d {
 public:
  /// Throws SingularDataError as described above, std::invalid_argument when a
  /// value is not finite (leave missing values out before).
  explicit GaussianKde1d(std::span<const double> data);

  std::size_t size() const { return data_.size(); }
  /// Scott's factor n^(-1/5).
  double factor() const { return factor_; }
  /// Standard deviation of the kernel: factor * sample standard deviation.
  double bandwidth() const { return bandwidth_; }

  double operator()(double x) const;
  std::vector<double> evaluate(std::span<const double> at) const;

 private:
  std::vector<double> data_;
  double factor_ = 0.0;
  double bandwidth_ = 0.0;
};

class GaussianKde2d {
 public:
  /// Points (x[i], y[i]); x and y must have equal lengths. Throws as
  /// GaussianKde1d. Points whose covariance has a correlation so close to +-1
  /// that 1 - r^2 < 1e-10 count as lying on a line.
  GaussianKde2d(std::span<const double> x, std::span<const double> y);

  std::size_t size() const { return u_.size(); }
  /// Scott's factor n^(-1/6).
  double factor() const { return factor_; }
  /// Kernel covariance {xx, xy, yy}.
  std::array<double, 3> covariance() const { return covariance_; }

  double operator()(double x, double y) const;
  /// Density at the points (x[i], y[i]).
  std::vector<double> evaluate(std::span<const double> x, std::span<const double> y) const;
  /// Density at every data point itself, in data order. Far faster than
  /// evaluate() on the same points (symmetric pairs, a grid that skips
  /// far-apart points, all cores) and equal to it within 1e-9 relative: only
  /// terms too small to change a double are left out.
  std::vector<double> evaluate_at_data(const KernelSumOptions& options = {}) const;

 private:
  // Data in whitened coordinates (the kernel's Cholesky factor removed), where
  // the kernel is the standard normal.
  void whiten(double x, double y, double& u, double& v) const;

  std::vector<double> u_;
  std::vector<double> v_;
  double factor_ = 0.0;
  std::array<double, 3> covariance_{};
  double l11_ = 0.0, l21_ = 0.0, l22_ = 0.0;  // kernel covariance = L L^T
  double norm_ = 0.0;                          // 1 / (n * 2 pi * det L)
};

}  // namespace vesiq::stats
