#include "stats/gaussian_kde.hpp"
#include "stats/kernel_sums.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <string>
#include <vector>

namespace vesiq::stats {
namespace {

// Reference values below were computed with scipy.stats.gaussian_kde 1.10
// (default Scott bandwidth) on the same data.

TEST(GaussianKde1d, MatchesReferenceEstimator) {
  const std::vector<double> data{1, 2, 4, 7, 11};
  const GaussianKde1d kde(data);
  EXPECT_NEAR(kde.factor(), 0.7247796636776956, 1e-15);
  EXPECT_NEAR(kde.bandwidth() * kde.bandwidth(), 8.66754175, 1e-8);  // kernel variance
  const std::vector<double> at{0, 1, 3.5, 7, 20};
  const std::vector<double> expected{0.059497395432396814, 0.07229089175134351,
                                     0.08383879798264987, 0.06379941912987701,
                                     0.00025493310719267443};
  const auto got = kde.evaluate(at);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], expected[i], 1e-14) << "at " << at[i];
  }
}

TEST(GaussianKde1d, IntegratesToOne) {
  const std::vector<double> data{0.3, 0.31, 5, 5.5, 9, -2};
  const GaussianKde1d kde(data);
  double area = 0.0;
  const double step = 0.01;
  for (double x = -40; x <= 50; x += step) area += kde(x) * step;
  EXPECT_NEAR(area, 1.0, 1e-6);
}

TEST(GaussianKde2d, MatchesReferenceEstimator) {
  const std::vector<double> x{0, 1, 2, 3, 4, 5};
  const std::vector<double> y{1, 0, 3, 2, 5, 4};
  const GaussianKde2d kde(x, y);
  EXPECT_NEAR(kde.factor(), 0.7418363755904024, 1e-15);
  const auto cov = kde.covariance();
  EXPECT_NEAR(cov[0], 1.9261242285218663, 1e-13);
  EXPECT_NEAR(cov[1], 1.595931503632403, 1e-13);
  EXPECT_NEAR(cov[2], 1.9261242285218665, 1e-13);

  const std::vector<double> expected_at_data{0.034344777073651245, 0.034344777073651245,
                                             0.04235316170243119,  0.04235316170243119,
                                             0.034344777073651245, 0.034344777073651245};
  const auto at_data = kde.evaluate_at_data();
  const auto general = kde.evaluate(x, y);
  ASSERT_EQ(at_data.size(), expected_at_data.size());
  for (std::size_t i = 0; i < at_data.size(); ++i) {
    EXPECT_NEAR(at_data[i], expected_at_data[i], 1e-15) << "point " << i;
    EXPECT_NEAR(general[i], expected_at_data[i], 1e-15) << "point " << i;
  }
  EXPECT_NEAR(kde(2.5, 2.5), 0.03789443829150098, 1e-15);
  EXPECT_NEAR(kde(-1, 6), 5.873307217110795e-14, 1e-24);
}

TEST(GaussianKde, SingularDataAreRefused) {
  struct Case {
    std::string name;
    std::vector<double> x, y;
  };
  const std::vector<Case> cases = {
      {"no points", {}, {}},
      {"single point", {1}, {2}},
      {"all points coincide", {3, 3, 3}, {4, 4, 4}},
      {"one x value", {3, 3, 3}, {1, 2, 4}},
      {"one y value", {1, 2, 4}, {7, 7, 7}},
      {"same metric on both axes", {0.1, 0.7, 2.3, 9.9}, {0.1, 0.7, 2.3, 9.9}},
      {"on a sloped line", {0.1, 0.2, 0.3, 0.7}, {1.3, 1.1, 0.9, 0.1}},  // y = 1.5 - 2x
      {"two points", {1, 2}, {5, 3}},
      // Collinear far from the origin: rounding leaves a residue the relative
      // tolerance must still see through.
      {"on a line far out", {1e6 + 0.1, 1e6 + 0.7, 1e6 + 2.3, 1e6 + 9.9},
       {3 * (1e6 + 0.1) - 7, 3 * (1e6 + 0.7) - 7, 3 * (1e6 + 2.3) - 7, 3 * (1e6 + 9.9) - 7}},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(GaussianKde2d(c.x, c.y), SingularDataError) << c.name;
    if (c.x.size() < 2 || c.name == "one x value" || c.name == "all points coincide") {
      EXPECT_THROW(GaussianKde1d{c.x}, SingularDataError) << c.name;
    } else {
      EXPECT_NO_THROW(GaussianKde1d{c.x}) << c.name;
    }
  }
}

TEST(GaussianKde2d, TinyOrHugeScalesAreNotSingular) {
  // The singularity test is relative: the same triangle at any scale passes.
  for (double scale : {1e-100, 1e-6, 1.0, 1e6, 1e100}) {
    const std::vector<double> x{0, scale, 0, scale / 3};
    const std::vector<double> y{0, 0, scale, scale / 2};
    EXPECT_NO_THROW(GaussianKde2d(x, y)) << scale;
  }
}

TEST(GaussianKde2d, HandWorkedTriangle) {
  // Points (0,0), (1,0), (0,1): mean (1/3, 1/3); covariance (divisor 2)
  // [[1/3, -1/6], [-1/6, 1/3]], determinant 1/12, inverse [[4, 2], [2, 4]].
  // Scott's factor f = 3^(-1/6), so the kernel is f^2 = 3^(-1/3) times the
  // covariance and its inverse 3^(1/3) [[4, 2], [2, 4]]. Each pair of points
  // differs by (1,0), (0,1) or (1,-1), all of squared length 4 under the
  // inverse, so every pair's kernel term is exp(-2 * 3^(1/3)). The density at
  // each point: (1/3) (2 pi)^-1 |K|^-1/2 (1 + 2 exp(-2 * 3^(1/3))), with
  // |K| = 3^(-2/3) / 12.
  const std::vector<double> x{0, 1, 0};
  const std::vector<double> y{0, 0, 1};
  const GaussianKde2d kde(x, y);
  const double c = std::cbrt(3.0);
  EXPECT_NEAR(kde.factor(), std::pow(3.0, -1.0 / 6.0), 1e-15);
  const double det = 1.0 / (c * c * 12.0);
  const double expected = (1.0 + 2.0 * std::exp(-2.0 * c)) / (3.0 * 2.0 * M_PI * std::sqrt(det));
  for (double d : kde.evaluate_at_data()) EXPECT_NEAR(d, expected, 1e-14 * expected);
  EXPECT_NEAR(kde(0, 0), expected, 1e-14 * expected);
}

// Points shaped like one sample's diameters against circularity, plus harder
// shapes: tight clusters with exact duplicates, and heavy tails.
std::vector<std::pair<std::string, std::pair<std::vector<double>, std::vector<double>>>> generated_sets() {
  std::mt19937_64 rng(20240611);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  decltype(generated_sets()) sets;
  {
    std::vector<double> d, c;
    for (int i = 0; i < 3000; ++i) {
      const double z = normal(rng);
      d.push_back(80.0 * std::exp(0.35 * z));
      c.push_back(1.0 / (1.0 + std::exp(-(1.5 * z + normal(rng)))));
    }
    sets.push_back({"diameter vs circularity", {d, c}});
  }
  {
    std::vector<double> x, y;
    const double centres[][2] = {{0, 0}, {0.5, 0.1}, {40, -3}, {41, 90}, {-200, 7}};
    for (int i = 0; i < 3000; ++i) {
      const auto& m = centres[i % 5];
      if (i % 7 == 0 && !x.empty()) {  // an exact duplicate of an earlier point
        x.push_back(x[x.size() / 2]);
        y.push_back(y[y.size() / 2]);
        continue;
      }
      x.push_back(m[0] + 0.01 * normal(rng));
      y.push_back(m[1] + 0.02 * normal(rng));
    }
    sets.push_back({"tight clusters with duplicates", {x, y}});
  }
  {
    std::vector<double> x, y;
    for (int i = 0; i < 3000; ++i) {
      // Cauchy tails in both coordinates, correlated.
      const double a = std::tan(M_PI * (uniform(rng) - 0.5));
      const double b = std::tan(M_PI * (uniform(rng) - 0.5));
      x.push_back(a);
      y.push_back(0.5 * a + b);
    }
    sets.push_back({"heavy tails", {x, y}});
  }
  return sets;
}

TEST(GaussianKde2d, AtDataEqualsThePlainSum) {
  for (const auto& [name, points] : generated_sets()) {
    SCOPED_TRACE(name);
    const auto& [x, y] = points;
    const GaussianKde2d kde(x, y);
    const auto fast = kde.evaluate_at_data();
    const auto plain = kde.evaluate(x, y);  // one exp per pair, summed in data order
    ASSERT_EQ(fast.size(), plain.size());
    double worst = 0;
    for (std::size_t i = 0; i < fast.size(); ++i) worst = std::max(worst, std::abs(fast[i] - plain[i]) / plain[i]);
    EXPECT_LT(worst, 1e-13);
  }
}

TEST(KernelSums, AnyThreadCountGivesThePlainSum) {
  // Whitened points at distances around the cut-off radius and beyond, in
  // several cells, with a far outlier alone in its cell.
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal(0.0, 6.0);
  std::vector<double> u, v;
  for (int i = 0; i < 5000; ++i) {
    u.push_back(normal(rng));
    v.push_back(normal(rng) + (i % 3 == 0 ? 30.0 : 0.0));
  }
  u.push_back(1e12);
  v.push_back(-1e12);
  std::vector<double> plain(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) {
    double s = 0;
    for (std::size_t j = 0; j < u.size(); ++j) {
      const double du = u[i] - u[j], dv = v[i] - v[j];
      s += std::exp(-0.5 * (du * du + dv * dv));
    }
    plain[i] = s;
  }
  for (unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(threads);
    const auto sums = gaussian_kernel_sums(u, v, {.threads = threads});
    ASSERT_EQ(sums.size(), u.size());
    // As exact as the plain sum itself: only its own rounding apart.
    for (std::size_t i = 0; i < u.size(); ++i) ASSERT_NEAR(sums[i], plain[i], 1e-13 * plain[i]) << "point " << i;
    EXPECT_EQ(sums.back(), 1.0);  // the outlier sees only itself
  }
  // Every run adds in the same order: the same bits each time (the totals
  // are written out with all their digits).
  for (unsigned threads : {2u, 3u}) {
    SCOPED_TRACE(threads);
    const auto first = gaussian_kernel_sums(u, v, {.threads = threads});
    for (int run = 0; run < 3; ++run) ASSERT_EQ(gaussian_kernel_sums(u, v, {.threads = threads}), first);
  }
  EXPECT_TRUE(gaussian_kernel_sums({}, {}).empty());
  EXPECT_EQ(gaussian_kernel_sums(std::vector<double>{2.0}, std::vector<double>{3.0}), std::vector<double>{1.0});
  EXPECT_THROW(gaussian_kernel_sums(std::vector<double>{1, 2}, std::vector<double>{1}), std::invalid_argument);
}

TEST(KernelSums, CutoffLeavesOutOnlyTermsBelowHalfAnUlpOfOne) {
  const double r = kernel_cutoff_radius();
  EXPECT_LT(std::exp(-0.5 * r * r), std::ldexp(1.0, -53));
  // Two points exactly at the cut-off and two well inside it.
  const auto far = gaussian_kernel_sums(std::vector<double>{0, r}, std::vector<double>{0, 0});
  EXPECT_EQ(far[0], 1.0);
  const auto near = gaussian_kernel_sums(std::vector<double>{0, 8.0}, std::vector<double>{0, 0});
  EXPECT_DOUBLE_EQ(near[0], 1.0 + std::exp(-32.0));
}

TEST(GaussianKde, NonFiniteOrMismatchedInputIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(GaussianKde1d(std::vector<double>{1, nan, 3}), std::invalid_argument);
  EXPECT_THROW(GaussianKde2d(std::vector<double>{1, 2}, std::vector<double>{1, 2, 3}),
               std::invalid_argument);
  EXPECT_THROW(GaussianKde2d(std::vector<double>{1, 2, 3},
                             std::vector<double>{1, std::numeric_limits<double>::infinity(), 3}),
               std::invalid_argument);
}

}  // namespace
}  // namespace vesiq::stats

// The 1-D kernel sums against the plain sum, for data sizes that do and do
// not fill whole vectors, evaluation points far outside the data (terms of
// exactly 0), and one thread or several.
TEST(GaussianKernelSums1d, MatchPlainSums) {
  for (std::size_t n : {1u, 7u, 8u, 9u, 1000u}) {
    std::vector<double> data, at;
    for (std::size_t i = 0; i < n; ++i) data.push_back(std::sin(static_cast<double>(i) * 1.7) * 5 + 0.01 * i);
    for (int k = -20; k <= 20; ++k) at.push_back(k * 0.7);
    at.push_back(1e6);
    for (unsigned threads : {1u, 3u}) {
      const std::vector<double> sums =
          vesiq::stats::gaussian_kernel_sums_1d(data, at, 1 / 0.8, {.threads = threads});
      ASSERT_EQ(sums.size(), at.size());
      for (std::size_t j = 0; j < at.size(); ++j) {
        double plain = 0;
        for (double d : data) plain += std::exp(-0.5 * ((at[j] - d) / 0.8) * ((at[j] - d) / 0.8));
        EXPECT_NEAR(sums[j], plain, 1e-13 * std::max(1.0, plain)) << n << " values, at " << at[j];
      }
      EXPECT_EQ(sums.back(), 0.0);
    }
  }
}
