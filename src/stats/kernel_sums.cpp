// Kernel sums at every point: grid bucketing, a vectorised exponential and
// worker threads.
//
// Which terms may be left out. Every total holds its own term exp(0) = 1 and
// no term is negative, so every total is at least 1, and the spacing of
// doubles at the total is at least 2^-52. A term t < 2^-53 is less than half
// that spacing: added alone to the finished total it rounds back to the same
// double. Left out together, the m <= n - 1 such terms of one total move it
// by less than m x 2^-53 <= n x 1.1e-16 of its value (2.2e-11 relative for
// 200,000 points, in practice far less since almost all of them are many
// orders below the bound): the result equals the plain double sum to well
// within the 1e-9 relative the callers rely on.
//
// Cut-off: exp(-r^2/2) < 2^-53 exactly when r^2 > 2 x 53 x ln 2 = 73.47. We
// take r^2 = 74 (exp(-37) = 8.5e-17 < 1.1e-16), which leaves room for the
// rounding of the cell arithmetic below. Cells are squares of side r / 3; two
// cells whose gap (the smallest distance between their points) is at least r
// are never visited, since every term between them is below the bound.
//
// The exponential is computed here in vector form: x = k ln2 + f with
// |f| <= ln2/2, exp(f) by its Taylor polynomial of degree 12 (truncation below
// 0.35^13/13! = 1.7e-16 relative), times 2^k built in the exponent bits. Its
// relative error is a few units in the last place, like the library exp.

#include "stats/kernel_sums.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace vesiq::stats {
namespace {

constexpr double kCutoffSquared = 74.0;
constexpr int kCellsPerCutoff = 3;
constexpr int kLanes = 8;
// Cell indices are clamped to +-2^30. Clamping never increases the index gap
// between two points, so it only makes more cells count as near, never fewer.
constexpr double kMaxCell = 1073741824.0;
// Padding points: so far from everything that their terms are exactly 0.
constexpr double kFarAway = 1e100;

using Vec = double __attribute__((vector_size(kLanes * sizeof(double))));
using Bits = std::uint64_t __attribute__((vector_size(kLanes * sizeof(double))));

[[gnu::always_inline]] inline Vec splat(double v) { return Vec{} + v; }

[[gnu::always_inline]] inline Vec load(const double* p) {
  Vec r;
  std::memcpy(&r, p, sizeof r);
  return r;
}

[[gnu::always_inline]] inline void store(double* p, Vec v) { std::memcpy(p, &v, sizeof v); }

[[gnu::always_inline]] inline double lane_sum(Vec v) {
  double s = 0;
  for (int i = 0; i < kLanes; ++i) s += v[i];
  return s;
}

// exp(x) for x <= 0; exactly 0 below -708 (where the true value is < 1e-307).
[[gnu::always_inline]] inline Vec exp_nonpositive(Vec x) {
  const Vec lo = splat(-708.0);
  const auto in_range = x > lo;
  x = in_range ? x : lo;
  const Vec shifter = splat(0x1.8p52);  // adding it rounds to an integer
  const Vec t = x * 1.4426950408889634 + shifter;
  const Vec k = t - shifter;
  // ln 2 split so that k * ln2_hi is exact (fdlibm's constants).
  const Vec f = (x - k * 6.93147180369123816490e-01) - k * 1.90821492927058770002e-10;
  Vec p = splat(1.0 / 479001600.0);  // 1/12!
  p = p * f + 1.0 / 39916800.0;
  p = p * f + 1.0 / 3628800.0;
  p = p * f + 1.0 / 362880.0;
  p = p * f + 1.0 / 40320.0;
  p = p * f + 1.0 / 5040.0;
  p = p * f + 1.0 / 720.0;
  p = p * f + 1.0 / 120.0;
  p = p * f + 1.0 / 24.0;
  p = p * f + 1.0 / 6.0;
  p = p * f + 0.5;
  p = p * f + 1.0;
  p = p * f + 1.0;
  // The low bits of t hold k; shifted into the exponent field they give 2^k.
  const Bits scale_bits = (reinterpret_cast<const Bits&>(t) << 52) + (std::uint64_t{1023} << 52);
  const Vec result = p * reinterpret_cast<const Vec&>(scale_bits);
  return in_range ? result : Vec{};
}

struct Cell {
  std::int64_t cy, cx;
  std::size_t begin, end, padded_end;  // in the sorted, padded arrays
};

bool cell_before(const Cell& c, std::int64_t cy, std::int64_t cx) { return c.cy < cy || (c.cy == cy && c.cx < cx); }

// Points in cell order, each cell padded to whole vectors with far points.
struct Buckets {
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
  for (std::size_t i = 0; i < n; ++i) keyed[i] = {cell_index(v[i], side), cell_index(u[i], side), i};
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.cy != b.cy ? a.cy < b.cy : a.cx != b.cx ? a.cx < b.cx : a.index < b.index;
  });
  Buckets b;
  b.u.reserve(n + n / 4 + kLanes);
  b.v.reserve(b.u.capacity());
  b.original.reserve(b.u.capacity());
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i;
    Cell cell{keyed[i].cy, keyed[i].cx, b.u.size(), 0, 0};
    for (; j < n && keyed[j].cy == cell.cy && keyed[j].cx == cell.cx; ++j) {
      b.u.push_back(u[keyed[j].index]);
      b.v.push_back(v[keyed[j].index]);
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
// the cell's totals only (each pair is met from both sides).
VESIQ_KERNEL_TARGETS
void own_cell(const Buckets& b, const Cell& c, double* total) {
  for (std::size_t i = c.begin; i < c.end; ++i) {
    const Vec ui = splat(b.u[i]), vi = splat(b.v[i]);
    Vec acc{};
    for (std::size_t j = c.begin; j < c.padded_end; j += kLanes) {
      const Vec du = ui - load(&b.u[j]);
      const Vec dv = vi - load(&b.v[j]);
      acc += exp_nonpositive((du * du + dv * dv) * -0.5);
    }
    total[i] += lane_sum(acc);
  }
}

// Terms between two different cells, added to the totals of both.
VESIQ_KERNEL_TARGETS
void cell_pair(const Buckets& b, const Cell& a, const Cell& c, double* total) {
  for (std::size_t i = a.begin; i < a.end; ++i) {
    const Vec ui = splat(b.u[i]), vi = splat(b.v[i]);
    Vec acc{};
    for (std::size_t j = c.begin; j < c.padded_end; j += kLanes) {
      const Vec du = ui - load(&b.u[j]);
      const Vec dv = vi - load(&b.v[j]);
      const Vec k = exp_nonpositive((du * du + dv * dv) * -0.5);
      acc += k;
      store(&total[j], load(&total[j]) + k);
    }
    total[i] += lane_sum(acc);
  }
}

// Largest column offset to visit in the row `dy` cells away: the gap between
// cells dx, dy apart is side * hypot(max(|dx|-1, 0), max(|dy|-1, 0)).
int reach(int dy) {
  const int gy = std::max(std::abs(dy) - 1, 0);
  int dx = 0;
  while (true) {
    const int gx = dx;  // the gap of offset dx + 1
    if (gx * gx + gy * gy >= kCellsPerCutoff * kCellsPerCutoff) return dx;
    ++dx;
  }
}

// Every cell with its near neighbours that come after it in cell order, so
// that each pair of cells is visited once.
void process_cell(const Buckets& b, std::size_t index, double* total) {
  const Cell& a = b.cells[index];
  own_cell(b, a, total);
  for (int dy = 0;; ++dy) {
    const int gy = std::max(dy - 1, 0);
    if (gy * gy >= kCellsPerCutoff * kCellsPerCutoff) break;
    const int r = reach(dy);
    const std::int64_t cy = a.cy + dy;
    const std::int64_t first = dy == 0 ? a.cx + 1 : a.cx - r;
    const std::int64_t last = a.cx + r;
    auto it = std::lower_bound(b.cells.begin(), b.cells.end(), std::pair{cy, first},
                               [](const Cell& c, const std::pair<std::int64_t, std::int64_t>& key) {
                                 return cell_before(c, key.first, key.second);
                               });
    for (; it != b.cells.end() && it->cy == cy && it->cx <= last; ++it) cell_pair(b, a, *it, total);
  }
}

}  // namespace

double kernel_cutoff_radius() { return std::sqrt(kCutoffSquared); }

std::vector<double> gaussian_kernel_sums(std::span<const double> u, std::span<const double> v,
                                         const KernelSumOptions& options) {
  if (u.size() != v.size()) throw std::invalid_argument("kernel sums: u and v hold different numbers of values");
  const std::size_t n = u.size();
  std::vector<double> out(n, 0.0);
  if (n == 0) return out;

  const Buckets b = bucket(u, v, std::sqrt(kCutoffSquared) / kCellsPerCutoff);
  unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  // Below a few thousand points a second thread costs more than it saves.
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, n / 2048 + 1));

  // Each worker adds into totals of its own; cells are handed out one at a
  // time, the most crowded first, so the workers finish together.
  std::vector<std::size_t> order(b.cells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const std::size_t nx = b.cells[x].end - b.cells[x].begin, ny = b.cells[y].end - b.cells[y].begin;
    return nx != ny ? nx > ny : x < y;
  });
  std::vector<std::vector<double>> totals(threads, std::vector<double>(b.u.size(), 0.0));
  std::atomic<std::size_t> next{0};
  auto work = [&](unsigned t) {
    for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < order.size();)
      process_cell(b, order[k], totals[t].data());
  };
  {
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
  }
  for (std::size_t s = 0; s < b.u.size(); ++s) {
    if (b.original[s] == SIZE_MAX) continue;
    double sum = 0;
    for (unsigned t = 0; t < threads; ++t) sum += totals[t][s];
    out[b.original[s]] = sum;
  }
  return out;
}

}  // namespace vesiq::stats
