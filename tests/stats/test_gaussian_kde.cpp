#include "stats/gaussian_kde.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
