// Kernel sums at every point: grid bucketing, a vectorised exponential and
// worker threads.
//
// Which terms may be left out. Every total holds its own term exp(0) = 1 and
// no term is negative. If a total is at least 2^e, the spacing of doubles at
// it is at least 2^(e-52), so a term t < 2^(e-53) is less than half that
// spacing: added alone to the finished total it rounds back to the same
// double. Left out together, the m <= n - 1 such terms of one total move it by
// less than m x 2^(e-53) <= n x 1.1e-16 of its value (2.2e-11 relative for
// 200,000 points, in practice far less since almost all of them are many
// orders below the bound): the result equals the plain double sum to well
// within the 1e-9 relative the callers rely on.
//
// The distance for e = 0 (every total is at least 1): exp(-r^2/2) < 2^-53
// exactly when r^2 > 2 x 53 x ln 2 = 73.47; we take r^2 = 74 (exp(-37) =
// 8.5e-17), which leaves room for the rounding of the cell arithmetic. Where
// points crowd, the totals are far larger and the distance shrinks: a first
// pass adds every term of points closer than sqrt(40) (over 2e-9 each), which
// gives each total a lower bound 2^e; a second pass adds the farther terms
// only out to r^2 = 2 (53 - e) ln 2 + 0.53, with e from the smallest total in
// either of the two points' cells. Points are bucketed in square cells of side sqrt(74) / 6; a point
// meets the points of another cell in the pass whose range holds its distance
// to that cell's square (a lower bound of its distance to each of them), and
// then every pair is summed. Points of one cell always meet each other.
//
// The exponential is computed here in vector form: x = (16 m + j) ln2/16 + f
// with |f| <= ln2/32, exp(f) by its Taylor polynomial of degree 6 (truncation
// below 0.0217^7/7! = 4.4e-16 relative), times 2^(j/16) from a table of 16
// and 2^m built in the exponent bits. Its relative error is a few units in
// the last place, like the library exp. The 2-D sums only ever need d < 37
// (beyond, a term cannot change a total), and there ln2/16 is taken as one
// double: the reduction then errs by at most |k| x 3.5e-18 < d x 8e-17,
// a relative error below 3e-15 on terms that are themselves tiny where it
// grows (at most 3e-17 of the own term 1 for any d), which saves a
// multiply-add per term. The points are stored scaled by
// sqrt(1/2), so that each term is exp(-d) with d their squared distance: no
// multiply by -1/2 per pair.

#include "stats/kernel_sums.hpp"

#include "base/executor.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

namespace vesiq::stats {
namespace {

constexpr double kCutoffSquared = 74.0;  // for totals of at least 1
constexpr double kFirstPassSquared = 40.0;
constexpr double kMargin = 74.0 - 2 * 53 * 0.6931471805599453;
// The points are kept scaled by sqrt(1/2), so that a term is exp(-d) with d
// the squared distance of the scaled points; distances compared with the
// limits above are scaled back.
constexpr double kHalfRoot = 0.70710678118654752;
constexpr int kCellsPerCutoff = 6;
constexpr int kReach = kCellsPerCutoff;  // cells farther apart have a gap of at least sqrt(74)
constexpr int kLanes = 8;
// Cell indices are clamped to +-2^30. Clamping never increases the index gap
// between two points, so it only makes more cells count as near, never fewer.
constexpr double kMaxCell = 1073741824.0;
// Padding points: so far from everything that their terms are exactly 0.
constexpr double kFarAway = 1e100;

using Vec = double __attribute__((vector_size(kLanes * sizeof(double))));

[[gnu::always_inline]] inline Vec splat(double v) { return Vec{} + v; }

[[gnu::always_inline]] inline Vec load(const double* p) {
  Vec r;
  std::memcpy(&r, p, sizeof r);
  return r;
}

[[gnu::always_inline]] inline void store(double* p, Vec v) { std::memcpy(p, &v, sizeof v); }

// The lanes added in halves, then quarters: three steps instead of seven
// dependent adds, in a fixed order.
static_assert(kLanes == 8);
[[gnu::always_inline]] inline double lane_sum(Vec v) {
  using Half = double __attribute__((vector_size(4 * sizeof(double))));
  using Quarter = double __attribute__((vector_size(2 * sizeof(double))));
  const Half h = __builtin_shufflevector(v, v, 0, 1, 2, 3) + __builtin_shufflevector(v, v, 4, 5, 6, 7);
  const Quarter q = __builtin_shufflevector(h, h, 0, 1) + __builtin_shufflevector(h, h, 2, 3);
  return q[0] + q[1];
}

using Index = std::int64_t __attribute__((vector_size(kLanes * sizeof(double))));

// 2^(j/16) for j = 0..15, as two vectors for a lookup by shuffling.
struct Powers {
  Vec low, high;
  Powers() {
    for (int j = 0; j < kLanes; ++j) {
      low[j] = std::exp2(j / 16.0);
      high[j] = std::exp2((j + kLanes) / 16.0);
    }
  }
};
const Powers kPowers;

// exp(-d) for d >= 0; exactly 0 at or beyond 708.6 (where the true value is
// < 3.3e-308) and for NaN. kNear: ln2/16 taken as one double (see the top of
// the file), for sums that only need d below about 37; otherwise split in two,
// as exact for every d.
template <bool kNear = false>
[[gnu::always_inline]] inline Vec exp_negative(Vec d) {
  // Clamped to 708.6, -d rounds to 16 m + j with m = -1023 below, whose power
  // of two has all exponent bits clear: the product is exactly 0 without a
  // separate select. (A NaN compares false and is clamped too.)
  const Vec hi = splat(708.6);
  d = d < hi ? d : hi;
  // -d = (16 m + j) ln2/16 + f, |f| <= ln2/32; adding the shifter rounds to
  // the integer 16 m + j, which then sits in the low bits of t.
  const Vec shifter = splat(0x1.8p52);
  const Vec t = d * -23.083120654223414 + shifter;  // 16 / ln 2
  const Vec k = t - shifter;
  Vec f;
  if constexpr (kNear) {
    f = -d - k * 0.043321698784996581;  // ln2/16
  } else {
    // ln2/16 split (fdlibm's halves of ln 2, over 16) so that k * hi is exact.
    f = -(d + k * 0x1.62e42feep-5) - k * 0x1.a39ef35793c76p-37;
  }
  // Taylor polynomial of degree 6: truncation below 0.0217^7/7! = 4.4e-16
  // relative, about two units in the last place.
  Vec p = splat(1.0 / 720.0);
  p = p * f + 1.0 / 120.0;
  p = p * f + 1.0 / 24.0;
  p = p * f + 1.0 / 6.0;
  p = p * f + 0.5;
  p = p * f + 1.0;
  p = p * f + 1.0;
  const Index kj = std::bit_cast<Index>(t) - std::bit_cast<std::int64_t>(0x1.8p52);
#if defined(__clang__)
  // Clang has no two-source variable shuffle; look the powers up lane by lane.
  Vec table;
  const Index slot = kj & 15;
  for (int j = 0; j < kLanes; ++j)
    table[j] = slot[j] < kLanes ? kPowers.low[slot[j]] : kPowers.high[slot[j] - kLanes];
#else
  const Vec table = __builtin_shuffle(kPowers.low, kPowers.high, kj & 15);
#endif
  const Index scale_bits = ((kj >> 4) + 1023) << 52;
  return p * table * std::bit_cast<Vec>(scale_bits);
}

struct Cell {
  std::int64_t cy, cx;
  std::size_t begin, end, padded_end;  // in the sorted, padded arrays
};

bool cell_before(const Cell& c, std::int64_t cy, std::int64_t cx) { return c.cy < cy || (c.cy == cy && c.cx < cx); }

// Points in cell order, each cell padded to whole vectors with far points,
// all scaled by kHalfRoot (the cells' side too).
struct Buckets {
  double side = 0;
  std::vector<Cell> cells;
  std::vector<double> u, v;
  std::vector<std::size_t> original;  // input index of each sorted slot (padding: SIZE_MAX)
};

std::int64_t cell_index(double w, double side) {
  return static_cast<std::int64_t>(std::clamp(std::floor(w / side), -kMaxCell, kMaxCell));
}

Buckets bucket(std::span<const double> u, std::span<const double> v, double side) {
  const std::size_t n = u.size();
  struct Keyed {
    std::int64_t cy, cx;
    std::size_t index;
  };
  std::vector<Keyed> keyed(n);
  for (std::size_t i = 0; i < n; ++i)
    keyed[i] = {cell_index(v[i] * kHalfRoot, side), cell_index(u[i] * kHalfRoot, side), i};
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.cy != b.cy ? a.cy < b.cy : a.cx != b.cx ? a.cx < b.cx : a.index < b.index;
  });
  Buckets b;
  b.side = side;
  b.u.reserve(n + n / 4 + kLanes);
  b.v.reserve(b.u.capacity());
  b.original.reserve(b.u.capacity());
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i;
    Cell cell{keyed[i].cy, keyed[i].cx, b.u.size(), 0, 0};
    for (; j < n && keyed[j].cy == cell.cy && keyed[j].cx == cell.cx; ++j) {
      b.u.push_back(u[keyed[j].index] * kHalfRoot);
      b.v.push_back(v[keyed[j].index] * kHalfRoot);
      b.original.push_back(keyed[j].index);
    }
    cell.end = b.u.size();
    while (b.u.size() % kLanes != 0) {
      b.u.push_back(kFarAway);
      b.v.push_back(kFarAway);
      b.original.push_back(SIZE_MAX);
    }
    cell.padded_end = b.u.size();
    b.cells.push_back(cell);
    i = j;
  }
  return b;
}

// The vector kernels are compiled for several instruction sets; the loader
// picks the widest the processor has.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VESIQ_KERNEL_TARGETS __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define VESIQ_KERNEL_TARGETS
#endif

// Terms between a cell and itself, the point's own term included, added to
// the cell's totals only (each pair is met from both sides). Two points of the
// cell at a time share the loads.
VESIQ_KERNEL_TARGETS
void own_cell(const Buckets& b, const Cell& c, double* total) {
  std::size_t i = c.begin;
  for (; i + 1 < c.end; i += 2) {
    const Vec u0 = splat(b.u[i]), v0 = splat(b.v[i]);
    const Vec u1 = splat(b.u[i + 1]), v1 = splat(b.v[i + 1]);
    Vec acc0{}, acc1{};
    for (std::size_t j = c.begin; j < c.padded_end; j += kLanes) {
      const Vec uj = load(&b.u[j]), vj = load(&b.v[j]);
      const Vec du0 = u0 - uj, dv0 = v0 - vj, du1 = u1 - uj, dv1 = v1 - vj;
      acc0 += exp_negative<true>(du0 * du0 + dv0 * dv0);
      acc1 += exp_negative<true>(du1 * du1 + dv1 * dv1);
    }
    total[i] += lane_sum(acc0);
    total[i + 1] += lane_sum(acc1);
  }
  for (; i < c.end; ++i) {
    const Vec ui = splat(b.u[i]), vi = splat(b.v[i]);
    Vec acc{};
    for (std::size_t j = c.begin; j < c.padded_end; j += kLanes) {
      const Vec du = ui - load(&b.u[j]), dv = vi - load(&b.v[j]);
      acc += exp_negative<true>(du * du + dv * dv);
    }
    total[i] += lane_sum(acc);
  }
}

// Squared distance (unscaled) from point (pu, pv) to the square of cell c.
// Points of a cell whose index was clamped lie beyond its square, on the side
// away from every other cell, so the distance never exceeds the one to those
// points.
[[gnu::always_inline]] inline double distance_to_cell(double side, double pu, double pv, const Cell& c) {
  const double x0 = static_cast<double>(c.cx) * side, y0 = static_cast<double>(c.cy) * side;
  const double dx = std::max({x0 - pu, 0.0, pu - (x0 + side)});
  const double dy = std::max({y0 - pv, 0.0, pv - (y0 + side)});
  return 2 * (dx * dx + dy * dy);
}

// A cell another cell meets in a pass: the points of the first whose squared
// distance to its square lies in [from, to) meet all of its points.
struct Meeting {
  const Cell* cell;
  double from, to;
  bool wants(double distance) const { return distance >= from && distance < to; }
};

// The terms between one point and the points of cell c, added to c's totals;
// returned lane by lane.
[[gnu::always_inline]] inline Vec point_to_cell(const double* __restrict bu, const double* __restrict bv, Vec ui,
                                                Vec vi, const Cell& c, double* __restrict total) {
  Vec acc{};
  for (std::size_t j = c.begin; j < c.padded_end; j += kLanes) {
    const Vec du = ui - load(bu + j), dv = vi - load(bv + j);
    const Vec k = exp_negative<true>(du * du + dv * dv);
    acc += k;
    store(total + j, load(total + j) + k);
  }
  return acc;
}

// The terms between the points of cell a and those of the cells it meets,
// added to the totals of both. Two points of a at a time share the loads,
// and each point's terms from all the cells are gathered in one vector.
VESIQ_KERNEL_TARGETS
void meet_cells(const Buckets& b, const Cell& a, std::span<const Meeting> meetings, double* __restrict total) {
  const double* __restrict bu = b.u.data();
  const double* __restrict bv = b.v.data();
  const double side = b.side;
  std::size_t i = a.begin;
  for (; i + 1 < a.end; i += 2) {
    const double pu0 = bu[i], pv0 = bv[i], pu1 = bu[i + 1], pv1 = bv[i + 1];
    const Vec u0 = splat(pu0), v0 = splat(pv0), u1 = splat(pu1), v1 = splat(pv1);
    Vec acc0{}, acc1{};
    for (const Meeting& m : meetings) {
      const Cell& c = *m.cell;
      const bool w0 = m.wants(distance_to_cell(side, pu0, pv0, c));
      const bool w1 = m.wants(distance_to_cell(side, pu1, pv1, c));
      if (w0 && w1) {
        for (std::size_t j = c.begin; j < c.padded_end; j += kLanes) {
          const Vec uj = load(bu + j), vj = load(bv + j);
          const Vec du0 = u0 - uj, dv0 = v0 - vj, du1 = u1 - uj, dv1 = v1 - vj;
          const Vec k0 = exp_negative<true>(du0 * du0 + dv0 * dv0);
          const Vec k1 = exp_negative<true>(du1 * du1 + dv1 * dv1);
          acc0 += k0;
          acc1 += k1;
          store(total + j, load(total + j) + (k0 + k1));
        }
      } else if (w0) {
        acc0 += point_to_cell(bu, bv, u0, v0, c, total);
      } else if (w1) {
        acc1 += point_to_cell(bu, bv, u1, v1, c, total);
      }
    }
    total[i] += lane_sum(acc0);
    total[i + 1] += lane_sum(acc1);
  }
  if (i < a.end) {
    const double pu = bu[i], pv = bv[i];
    const Vec ui = splat(pu), vi = splat(pv);
    Vec acc{};
    for (const Meeting& m : meetings)
      if (m.wants(distance_to_cell(side, pu, pv, *m.cell))) acc += point_to_cell(bu, bv, ui, vi, *m.cell, total);
    total[i] += lane_sum(acc);
  }
}

// The squared distance out to which the second pass sums, for totals known
// to be at least `lower` (>= 1).
double cutoff_squared(double lower) {
  const int e = std::ilogb(lower);
  return std::max(kFirstPassSquared, 2 * (53 - e) * 0.6931471805599453 + kMargin);
}

// One pass over a cell: in the first its own terms and the near cells'; in
// the second the farther cells still within reach of both cells' totals.
// Only cells after this one in cell order are visited, so that each pair of
// cells is met once.
void process_cell(const Buckets& b, std::size_t index, int pass, std::span<const double> lower,
                  double* total, std::vector<Meeting>& meetings) {
  const Cell& a = b.cells[index];
  if (pass == 1) own_cell(b, a, total);
  meetings.clear();
  for (int dy = 0; dy <= kReach; ++dy) {
    const std::int64_t cy = a.cy + dy;
    const std::int64_t first = dy == 0 ? a.cx + 1 : a.cx - kReach;
    auto it = std::lower_bound(b.cells.begin(), b.cells.end(), std::pair{cy, first},
                               [](const Cell& c, const std::pair<std::int64_t, std::int64_t>& key) {
                                 return cell_before(c, key.first, key.second);
                               });
    for (; it != b.cells.end() && it->cy == cy && it->cx <= a.cx + kReach; ++it) {
      const double gx = static_cast<double>(std::max<std::int64_t>(std::abs(it->cx - a.cx) - 1, 0));
      const double gy = static_cast<double>(std::max(dy - 1, 0));
      const double gap2 = 2 * (gx * gx + gy * gy) * b.side * b.side;  // unscaled
      if (pass == 1) {
        if (gap2 < kFirstPassSquared) meetings.push_back({&*it, 0.0, kFirstPassSquared});
      } else {
        const std::size_t other = static_cast<std::size_t>(it - b.cells.begin());
        const double cut = cutoff_squared(std::min(lower[index], lower[other]));
        if (gap2 < cut) meetings.push_back({&*it, kFirstPassSquared, cut});
      }
    }
  }
  if (!meetings.empty()) meet_cells(b, a, meetings, total);
}

// 1-D sums: every point of `at` against all of `data` (padded to whole
// vectors with NaN, whose terms come out exactly 0).
VESIQ_KERNEL_TARGETS
void sums_1d(const std::vector<double>& padded, std::span<const double> at, double inv_bandwidth, double* total) {
  const Vec scale = splat(inv_bandwidth * kHalfRoot);  // z^2 is then half the squared distance
  std::size_t i = 0;
  for (; i + 1 < at.size(); i += 2) {
    const Vec x0 = splat(at[i]), x1 = splat(at[i + 1]);
    Vec acc0{}, acc1{};
    for (std::size_t j = 0; j < padded.size(); j += kLanes) {
      const Vec d = load(&padded[j]);
      const Vec z0 = (x0 - d) * scale, z1 = (x1 - d) * scale;
      acc0 += exp_negative(z0 * z0);
      acc1 += exp_negative(z1 * z1);
    }
    total[i] = lane_sum(acc0);
    total[i + 1] = lane_sum(acc1);
  }
  for (; i < at.size(); ++i) {
    const Vec x = splat(at[i]);
    Vec acc{};
    for (std::size_t j = 0; j < padded.size(); j += kLanes) {
      const Vec z = (x - load(&padded[j])) * scale;
      acc += exp_negative(z * z);
    }
    total[i] = lane_sum(acc);
  }
}

}  // namespace

double kernel_cutoff_radius() { return std::sqrt(kCutoffSquared); }

std::vector<double> gaussian_kernel_sums_1d(std::span<const double> data, std::span<const double> at,
                                            double inv_bandwidth, const KernelSumOptions& options) {
  std::vector<double> padded(data.begin(), data.end());
  while (padded.size() % kLanes != 0) padded.push_back(std::numeric_limits<double>::quiet_NaN());
  std::vector<double> total(at.size());
  const std::size_t work = at.size() * padded.size();
  unsigned threads = options.threads ? options.threads : base::Executor::current().concurrency();
  if (work < (std::size_t{1} << 18)) threads = 1;
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(1, at.size() / 2)));
  const std::size_t per = (at.size() + threads - 1) / threads;
  base::parallel_for(threads, [&](std::size_t t) {
    const std::size_t first = t * per, last = std::min(at.size(), first + per);
    if (first < last) sums_1d(padded, at.subspan(first, last - first), inv_bandwidth, total.data() + first);
  });
  return total;
}

std::vector<double> gaussian_kernel_sums(std::span<const double> u, std::span<const double> v,
                                         const KernelSumOptions& options) {
  if (u.size() != v.size()) throw std::invalid_argument("kernel sums: u and v hold different numbers of values");
  const std::size_t n = u.size();
  std::vector<double> out(n, 0.0);
  if (n == 0) return out;

  const Buckets b = bucket(u, v, std::sqrt(kCutoffSquared) / kCellsPerCutoff * kHalfRoot);
  unsigned threads = options.threads ? options.threads : base::Executor::current().concurrency();
  // Below a few thousand points a second thread costs more than it saves.
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, n / 2048 + 1));

  // Each worker adds into totals of its own. The cells, the most crowded
  // first, are dealt out in turn: each worker's share, and the order it adds
  // in, are fixed, so that the totals come out the same to the last bit on
  // every run (handing cells to whichever worker is free would change the
  // order of the additions from run to run).
  std::vector<std::size_t> order(b.cells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const std::size_t nx = b.cells[x].end - b.cells[x].begin, ny = b.cells[y].end - b.cells[y].begin;
    return nx != ny ? nx > ny : x < y;
  });
  std::vector<std::vector<double>> totals(threads, std::vector<double>(b.u.size(), 0.0));
  std::vector<double> lower(b.cells.size(), 1.0);  // per cell: the smallest total known
  auto run_pass = [&](int pass) {
    base::parallel_for(threads, [&](std::size_t t) {
      std::vector<Meeting> meetings;
      for (std::size_t k = t; k < order.size(); k += threads)
        process_cell(b, order[k], pass, lower, totals[t].data(), meetings);
    });
  };
  auto merged = [&](std::size_t slot) {
    double sum = 0;
    for (unsigned t = 0; t < threads; ++t) sum += totals[t][slot];
    return sum;
  };
  run_pass(1);
  for (std::size_t c = 0; c < b.cells.size(); ++c) {
    double m = std::numeric_limits<double>::infinity();
    for (std::size_t s = b.cells[c].begin; s < b.cells[c].end; ++s) m = std::min(m, merged(s));
    lower[c] = std::max(1.0, m * (1 - 1e-12));  // a hair below: rounding of the partial sums
  }
  run_pass(2);
  for (std::size_t s = 0; s < b.u.size(); ++s)
    if (b.original[s] != SIZE_MAX) out[b.original[s]] = merged(s);
  return out;
}

}  // namespace vesiq::stats
