#pragma once
// Tests between groups of independent values: omnibus tests over k groups,
// pairwise tests between two of them, and the corrections of many p-values.
//
//   std::vector<std::vector<double>> groups = {{1, 2, 3}, {4, 5, 7}, {2, 9}};
//   WelchAnova a = welch_anova(groups);      // F, df1, df2, p
//   Kruskal h = kruskal_wallis(groups);       // H (tie-corrected), p
//   WelchT t = welch_t(groups[0], groups[1]); // t, df, p, difference of means and its 95% CI
//   double g = hedges_g(groups[0], groups[1]);
//   MeanCi m = mean_ci(groups[0]);            // mean and its 95% CI
//   DunnRanks d(groups);  d.test(0, 2)        // z (tie-corrected), p, on the ranks of all groups
//   holm({0.01, 0.04, 0.03})                  // {0.03, 0.06, 0.06}
//   benjamini_hochberg({0.01, 0.04, 0.03})    // {0.03, 0.04, 0.04}
//
// Every p-value is two-sided where the test has sides. The distributions are
// Boost.Math's; upper tails are taken as complements, so that small p-values
// keep their relative precision.
//
// A result that a test cannot give (too few values, no spread) is NaN, as a
// missing value is elsewhere in this facility; the caller says why. The
// conditions, per routine:
//   welch_anova     fewer than 2 groups, a group of fewer than 2 values, a
//                   group without spread (its weight n / s^2 would be infinite)
//   kruskal_wallis  fewer than 2 groups, an empty group, all values equal
//   welch_t         a group of fewer than 2 values, neither group with spread;
//                   the difference of means is given whenever both groups hold
//                   a value
//   hedges_g        a group of fewer than 2 values, neither group with spread
//   mean_ci         the interval: fewer than 2 values; the mean: no value
//   DunnRanks::test all values equal, an empty group
// holm and benjamini_hochberg leave NaN entries out of the family and give NaN
// for them.
//
// Variances are sample variances (divisor n - 1).

#include <cstddef>
#include <span>
#include <vector>

namespace vesiq::stats {

using Groups = std::vector<std::vector<double>>;

struct WelchAnova {
    double f, df1, df2, p;
};

// Welch's one-way analysis of variance for unequal variances.
WelchAnova welch_anova(const Groups& groups);

struct Kruskal {
    double h, p;  // H divided by the tie correction; p from chi-squared with k - 1 df
};

Kruskal kruskal_wallis(const Groups& groups);

struct WelchT {
    double t, df, p;
    double difference;        // mean of a - mean of b
    double ci_low, ci_high;   // the difference's confidence interval from Student's t with df
};

// Welch's two-sample t-test (Welch–Satterthwaite df).
WelchT welch_t(std::span<const double> a, std::span<const double> b, double confidence = 0.95);

struct MeanCi {
    double mean;
    double low, high;  // the mean's confidence interval from Student's t with n - 1 df
};

// The mean of one group and its confidence interval; the interval needs 2
// values (a group without spread gets the mean itself at both ends).
MeanCi mean_ci(std::span<const double> values, double confidence = 0.95);

// Cohen's d with the pooled sample SD, times the small-sample correction
// J = 1 - 3 / (4 (n_a + n_b) - 9).
double hedges_g(std::span<const double> a, std::span<const double> b);

struct Dunn {
    double z, p;  // z of group i against group j (positive when i ranks higher)
};

// Dunn's test: the mean ranks of two groups, with the ranks taken over every
// value of all groups together (ties get their mean rank), and the variance
// corrected for ties:
//   z = (R_i - R_j) / sqrt((N (N + 1) / 12 - sum(t^3 - t) / (12 (N - 1))) (1 / n_i + 1 / n_j))
class DunnRanks {
public:
    explicit DunnRanks(const Groups& groups);
    Dunn test(std::size_t i, std::size_t j) const;

private:
    std::vector<double> mean_rank_;
    std::vector<std::size_t> size_;
    double variance_ = 0;  // N (N + 1) / 12 less the tie term
};

// Ranks of the values, from 1, ties getting the mean of their ranks; and the
// sum of t^3 - t over the groups of t equal values.
struct MidRanks {
    std::vector<double> ranks;
    double tie_sum = 0;
};
MidRanks mid_ranks(std::span<const double> values);

// Holm's step-down adjustment of a family of p-values, in the given order.
std::vector<double> holm(std::span<const double> p);

// Benjamini and Hochberg's step-up q-values (false discovery rate).
std::vector<double> benjamini_hochberg(std::span<const double> p);

}  // namespace vesiq::stats
