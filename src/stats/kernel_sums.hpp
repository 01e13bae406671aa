#pragma once
// Sums of the standard normal kernel over a point set, at every point of the
// set: total[i] = sum over all j (i itself included) of exp(-|p_i - p_j|^2 / 2).
//
// This is the work of a 2-D Gaussian density estimate evaluated at its own
// data once the data are whitened (the kernel's Cholesky factor removed). It
// is computed exactly, not approximated: only terms too small to change a
// double are left out (kernel_sums.cpp proves the bound), the points are
// bucketed on a grid so that far-apart cells are never visited, and the work
// is shared out as tasks of the executor (base/executor.hpp).

#include <cstddef>
#include <span>
#include <vector>

namespace vesiq::stats {

struct KernelSumOptions {
  // Parts the work is split into, run as tasks of the executor this thread
  // works for; 0 takes its budget. The totals depend on the parts (each part
  // adds in an order of its own), never on the threads that run them.
  unsigned threads = 0;
};

/// total[i] as above for the points (u[i], v[i]), in input order. Every total
/// is at least 1 (its own term). u and v must have equal lengths and hold
/// finite values.
std::vector<double> gaussian_kernel_sums(std::span<const double> u, std::span<const double> v,
                                         const KernelSumOptions& options = {});

/// For each x of `at`: the sum over all d of `data` of
/// exp(-((x - d) * inv_bandwidth)^2 / 2), the work of a 1-D Gaussian density
/// estimate. Vectorised and shared between threads like the sums above; every
/// term is kept.
std::vector<double> gaussian_kernel_sums_1d(std::span<const double> data, std::span<const double> at,
                                            double inv_bandwidth, const KernelSumOptions& options = {});

/// The distance beyond which a kernel term is left out, in kernel standard
/// deviations: exp(-r^2/2) < 2^-53 for r at or beyond it.
double kernel_cutoff_radius();

}  // namespace vesiq::stats
