// bench_kde2d: the 2-D Gaussian density at every point of one sample's
// Diameter (nm) against Circularity, as the density scatter plot computes it.
//
//   bench_kde2d N [--points FILE] [--seed S] [--threads T]
//
// The points are generated: diameters log-normal around 80 nm, circularity in
// 0..1 rising with the diameter, plus noise. The last line printed is
// "kde2d N points: S seconds" for building the estimate and evaluating it at
// every point (the best of three runs for N up to 50,000), after a line with
// the processor time of all threads for the same run. --threads T sets
// the number of workers (default: all cores). With --points the points
// and their densities are written as CSV lines "x,y,density" (shortest
// round-trip numbers) for kde2d_vs_scipy.py to time the reference estimator on
// the same points and compare the values.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "stats/gaussian_kde.hpp"

namespace {

struct Points {
  std::vector<double> x, y;
};

Points generate(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  Points p;
  p.x.reserve(n);
  p.y.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double z = normal(rng);
    const double diameter = 80.0 * std::exp(0.35 * z);
    const double circularity = 1.0 / (1.0 + std::exp(-(1.2 * z + 0.8 * normal(rng) + 0.5)));
    p.x.push_back(diameter);
    p.y.push_back(circularity);
  }
  return p;
}

void put(std::string& out, double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool parse(const char* text, unsigned long long& out) {
  const char* end = text + std::strlen(text);
  auto r = std::from_chars(text, end, out);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long n = 0, seed = 1, threads = 0;
  const char* points_file = nullptr;
  bool have_n = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--points" && i + 1 < argc) {
      points_file = argv[++i];
    } else if (a == "--seed" && i + 1 < argc) {
      if (!parse(argv[++i], seed)) n = 0;
    } else if (a == "--threads" && i + 1 < argc) {
      if (!parse(argv[++i], threads)) n = 0;
    } else {
      have_n = parse(argv[i], n);
    }
  }
  if (!have_n || n < 3) {
    std::fprintf(stderr, "usage: bench_kde2d N [--points FILE] [--seed S] [--threads T]  (N >= 3)\n");
    return 2;
  }
  const Points p = generate(n, seed);

  std::vector<double> density;
  double best = 1e300, best_cpu = 1e300;
  const int runs = n <= 50000 ? 3 : 1;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    const vesiq::stats::GaussianKde2d kde(p.x, p.y);
    density = kde.evaluate_at_data({.threads = static_cast<unsigned>(threads)});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    best_cpu = std::min(best_cpu, cpu_seconds() - cpu_start);
  }

  if (points_file) {
    std::string out;
    out.reserve(n * 64);
    for (std::size_t i = 0; i < n; ++i) {
      put(out, p.x[i]);
      out += ',';
      put(out, p.y[i]);
      out += ',';
      put(out, density[i]);
      out += '\n';
    }
    std::FILE* f = std::fopen(points_file, "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "bench_kde2d: cannot write %s\n", points_file);
      return 1;
    }
  }
  // On a shared machine the processor time (all threads) says more than the
  // elapsed time.
  std::printf("processor time %llu points: %.4f seconds\n", n, best_cpu);
  std::printf("kde2d %llu points: %.4f seconds\n", n, best);
  return 0;
}
