/*
 * Builds Gaussian kernel density estimates from finite data and evaluates them. Both constructors
 * validate the data and throw before any state is used. The 1-D estimator keeps the raw data and a
 * bandwidth, passes the inverse bandwidth to gaussian_kernel_sums_1d, and then normalises the
 * result. The 2-D estimator factors the kernel covariance as L L^T and stores the data already
 * whitened by L. It then sums standard normal terms in that space, either per query point or
 * through gaussian_kernel_sums at the data points themselves.
 */
#include "stats/gaussian_kde.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stats/descriptive.hpp"
#include "stats/kernel_sums.hpp"

namespace vesiq::stats {
namespace {

// Any NaN or infinity throws std::invalid_argument, so the caller must remove missing values
// first.
void require_finite(std::span<const double> data) {
  for (double v : data) {
    if (!std::isfinite(v)) {
      throw std::invalid_argument("density estimate: data hold a missing or infinite value");
    }
  }
}

// True when no adjacent pair differs. Since == is transitive, that means all values are equal; an
// empty or one-element span also counts as equal.
bool all_equal(std::span<const double> data) {
  return std::adjacent_find(data.begin(), data.end(), std::not_equal_to<>{}) == data.end();
}

}  // namespace

GaussianKde1d::GaussianKde1d(std::span<const double> data) : data_(data.begin(), data.end()) {
  require_finite(data);
  if (data.size() < 2) {
    throw SingularDataError(SingularDataError::Reason::too_few, "density estimate: needs at least two values");
  }
  if (all_equal(data))
    throw SingularDataError(SingularDataError::Reason::all_equal, "density estimate: all values are equal");
  // Scott's factor for one dimension. For example, n = 32 gives 32^(-1/5) = 0.5, so the bandwidth
  // is half the sample standard deviation.
  factor_ = std::pow(static_cast<double>(data.size()), -1.0 / 5.0);
  bandwidth_ = factor_ * std_sample(data);
  // The negated comparison also rejects a NaN bandwidth. A spread that underflows to 0 or
  // overflows to infinity would make 1 / bandwidth_ in evaluate() unusable.
  if (!(bandwidth_ > 0.0) || !std::isfinite(bandwidth_)) {
    throw SingularDataError(SingularDataError::Reason::spread, "density estimate: the spread of the values is out of range");
  }
}

// Wraps x as a one-element span so that a single point goes through the same normalisation as
// evaluate().
double GaussianKde1d::operator()(double x) const { return evaluate(std::span<const double>(&x, 1)).front(); }

std::vector<double> GaussianKde1d::evaluate(std::span<const double> at) const {
  const double inv_h = 1.0 / bandwidth_;
  std::vector<double> out = gaussian_kernel_sums_1d(data_, at, inv_h);
  // This multiplier is 1 / (n h sqrt(2 pi)), which turns the sums into the mean of the n normal
  // densities with standard deviation h centred on the data.
  const double norm = inv_h / (static_cast<double>(data_.size()) * std::sqrt(2.0 * std::numbers::pi));
  for (double& v : out) v *= norm;
  return out;
}

GaussianKde2d::GaussianKde2d(std::span<const double> x, std::span<const double> y) {
  // The sizes are compared before anything else, because the loop below indexes x and y in step.
  if (x.size() != y.size()) {
    throw std::invalid_argument("density estimate: x and y hold different numbers of values");
  }
  require_finite(x);
  require_finite(y);
  const std::size_t n = x.size();
  if (n < 2)
    throw SingularDataError(SingularDataError::Reason::too_few, "density estimate: needs at least two points");
  if (all_equal(x)) throw SingularDataError(SingularDataError::Reason::one_x, "density estimate: all points share one x value");
  if (all_equal(y)) throw SingularDataError(SingularDataError::Reason::one_y, "density estimate: all points share one y value");

  // mean() skips NaN, but require_finite has already ruled out missing values, so these are plain
  // means.
  const double mx = mean(x);
  const double my = mean(y);
  double sxx = 0.0, sxy = 0.0, syy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = x[i] - mx;
    const double dy = y[i] - my;
    sxx += dx * dx;
    sxy += dx * dy;
    syy += dy * dy;
  }
  const double dn = static_cast<double>(n);
  // Scott's factor for d = 2. scale folds factor^2 and the sample divisor n - 1 into one
  // multiplier; for example, n = 64 gives factor 0.5 and scale 0.25 / 63.
  factor_ = std::pow(dn, -1.0 / 6.0);
  const double scale = factor_ * factor_ / (dn - 1.0);
  covariance_ = {sxx * scale, sxy * scale, syy * scale};

  // 1 - r^2 measures how far the points are from one straight line; rounding
  // leaves a tiny positive value for exactly collinear points. Each factor is
  // scaled on its own so that very large or small values do not overflow.
  const double r = (sxy / std::sqrt(sxx)) / std::sqrt(syy);
  // r or a covariance term becomes NaN or infinite when the sums of squares overflow or vanish.
  // That case is reported as an out-of-range spread before the collinearity test.
  if (!std::isfinite(r) || !std::isfinite(covariance_[0]) || !std::isfinite(covariance_[2])) {
    throw SingularDataError(SingularDataError::Reason::spread,
                            "density estimate: the spread of the points is out of range");
  }
  // For example, r = 1 - 1e-11 gives 1 - r^2 ≈ 2e-11, which is below the threshold, so the points
  // count as lying on a line.
  if (!(1.0 - r * r >= 1e-10)) {
    throw SingularDataError(SingularDataError::Reason::on_a_line, "density estimate: all points lie on one straight line");
  }

  // Cholesky factor of the 2x2 covariance. l22 = sqrt(cyy - cxy^2 / cxx) = sqrt(cyy (1 - r^2)),
  // and the check above keeps its argument positive.
  l11_ = std::sqrt(covariance_[0]);
  l21_ = covariance_[1] / l11_;
  l22_ = std::sqrt(covariance_[2] - l21_ * l21_);
  // det L = l11 l22, so norm_ is the bivariate normal constant 1 / (2 pi det L) divided by n,
  // which averages the kernels.
  norm_ = 1.0 / (dn * 2.0 * std::numbers::pi * l11_ * l22_);

  u_.resize(n);
  v_.resize(n);
  // The data are whitened once here, so every later evaluation needs only squared Euclidean
  // distances.
  for (std::size_t i = 0; i < n; ++i) whiten(x[i], y[i], u_[i], v_[i]);
}

void GaussianKde2d::whiten(double x, double y, double& u, double& v) const {
  // Solve L (u, v) = (x, y) by forward substitution.
  u = x / l11_;
  v = (y - l21_ * u) / l22_;
}

double GaussianKde2d::operator()(double x, double y) const {
  double u = 0.0, v = 0.0;
  whiten(x, y, u, v);
  double total = 0.0;
  for (std::size_t i = 0; i < u_.size(); ++i) {
    // whiten is linear, so the difference of whitened points equals the whitened difference. This
    // is why only the query point needs whitening here.
    const double du = u - u_[i];
    const double dv = v - v_[i];
    // This is exp of minus half the squared Mahalanobis distance. No term is cut off, so each call
    // costs O(n).
    total += std::exp(-0.5 * (du * du + dv * dv));
  }
  return total * norm_;
}

std::vector<double> GaussianKde2d::evaluate(std::span<const double> x,
                                            std::span<const double> y) const {
  if (x.size() != y.size()) {
    throw std::invalid_argument("density estimate: x and y hold different numbers of values");
  }
  std::vector<double> out;
  out.reserve(x.size());
  // Each point goes through operator() independently, costing O(n) per point; evaluate_at_data is
  // the faster path for the data points themselves.
  for (std::size_t i = 0; i < x.size(); ++i) out.push_back((*this)(x[i], y[i]));
  return out;
}

std::vector<double> GaussianKde2d::evaluate_at_data(const KernelSumOptions& options) const {
  // The sums work on the already-whitened coordinates, so multiplying by norm_ gives the same
  // densities that operator() gives.
  std::vector<double> total = gaussian_kernel_sums(u_, v_, options);
  for (double& t : total) t *= norm_;
  return total;
}

}  // namespace vesiq::stats
