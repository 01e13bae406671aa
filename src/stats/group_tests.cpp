/*
 * Computes tests and effect sizes over groups of doubles, each returning NaN fields where the data
 * cannot support a result. The parametric routines use moments(), which gives n, a compensated
 * mean and a two-pass sample variance. The rank routines concatenate all groups, rank them
 * together with mid_ranks, and split the rank sums back per group in the same order. DunnRanks
 * does that pooling once in its constructor so that test() can compare any pair. The adjustments
 * sort the defined p-values with defined_by_p and walk them in rank order.
 */
#include "stats/group_tests.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "stats/compensated_sum.hpp"
#include "stats/descriptive.hpp"

namespace vesiq::stats {

namespace {

namespace bm = boost::math;

constexpr double nan = missing;

struct Moments {
    // n is held as a double so that the formulas below avoid integer division.
    double n = 0, mean = nan, var = nan;  // var: sample variance, NaN below 2 values
};

// Two passes: the mean first, then the compensated sum of squared deviations from it. This avoids
// the cancellation of a sum-of-squares formula.
Moments moments(std::span<const double> v) {
    Moments m;
    m.n = static_cast<double>(v.size());
    if (v.empty()) return m;
    CompensatedSum s;
    for (double x : v) s.add(x);
    m.mean = s.value() / m.n;
    if (v.size() < 2) return m;
    CompensatedSum d;
    for (double x : v) d.add((x - m.mean) * (x - m.mean));
    m.var = d.value() / (m.n - 1);
    return m;
}

// Doubles the upper tail at |t| to get a two-sided p-value.
double two_sided_t(double t, double df) { return 2 * bm::cdf(bm::complement(bm::students_t(df), std::abs(t))); }

}  // namespace

WelchAnova welch_anova(const Groups& groups) {
    WelchAnova out{nan, nan, nan, nan};
    const std::size_t k = groups.size();
    if (k < 2) return out;
    std::vector<Moments> m;
    for (const auto& g : groups) {
        m.push_back(moments(g));
        // Each group needs two values and a positive variance for its weight n / var. The negated
        // test also rejects a NaN variance, and the first failing group leaves every field NaN.
        if (g.size() < 2 || !(m.back().var > 0)) return out;
    }
    CompensatedSum w_sum, wm_sum;
    std::vector<double> w(k);
    for (std::size_t i = 0; i < k; ++i) {
        // Precision weights w_i = n_i / s_i^2. The grand mean is the mean of the group means
        // weighted by them.
        w[i] = m[i].n / m[i].var;
        w_sum.add(w[i]);
        wm_sum.add(w[i] * m[i].mean);
    }
    const double W = w_sum.value(), grand = wm_sum.value() / W;
    CompensatedSum between, tmp;
    for (std::size_t i = 0; i < k; ++i) {
        between.add(w[i] * (m[i].mean - grand) * (m[i].mean - grand));
        // t accumulates sum (1 - w_i / W)^2 / (n_i - 1), which is used both in df2 and in the F
        // denominator.
        const double r = 1 - w[i] / W;
        tmp.add(r * r / (m[i].n - 1));
    }
    const double kd = static_cast<double>(k);
    const double t = tmp.value();
    out.df1 = kd - 1;
    // For example, k = 3 and t = 0.2 give df2 = 8 / 0.6 ≈ 13.3 and an F denominator of 1 +
    // 2·1/8·0.2 = 1.05.
    out.df2 = (kd * kd - 1) / (3 * t);
    out.f = (between.value() / (kd - 1)) / (1 + 2 * (kd - 2) / (kd * kd - 1) * t);
    out.p = bm::cdf(bm::complement(bm::fisher_f(out.df1, out.df2), out.f));
    return out;
}

MidRanks mid_ranks(std::span<const double> values) {
    MidRanks out;
    const std::size_t n = values.size();
    out.ranks.assign(n, 0);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    // Sorting indices with a stable sort keeps equal values in input order, and each run of equal
    // values shares the mean of its ranks. For example, {5, 3, 5} ranks as {2.5, 1, 2.5}, and the
    // tied pair adds 8 - 2 = 6 to tie_sum.
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && values[order[j]] == values[order[i]]) ++j;
        // positions i .. j-1 hold ranks i+1 .. j
        const double rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
        for (std::size_t r = i; r < j; ++r) out.ranks[order[r]] = rank;
        const double t = static_cast<double>(j - i);
        out.tie_sum += t * t * t - t;
        i = j;
    }
    return out;
}

namespace {

struct PooledRanks {
    std::vector<double> rank_sum;  // per group
    double n = 0, tie_sum = 0;
};

PooledRanks pooled_ranks(const Groups& groups) {
    std::vector<double> all;
    // Groups are appended in order, so the second loop, walking the same order with the running
    // offset at, reads back exactly each group's ranks.
    for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
    const MidRanks r = mid_ranks(all);
    PooledRanks out;
    out.n = static_cast<double>(all.size());
    out.tie_sum = r.tie_sum;
    std::size_t at = 0;
    for (const auto& g : groups) {
        CompensatedSum s;
        for (std::size_t i = 0; i < g.size(); ++i) s.add(r.ranks[at++]);
        out.rank_sum.push_back(s.value());
    }
    return out;
}

}  // namespace

Kruskal kruskal_wallis(const Groups& groups) {
    Kruskal out{nan, nan};
    if (groups.size() < 2) return out;
    for (const auto& g : groups)
        if (g.empty()) return out;
    const PooledRanks r = pooled_ranks(groups);
    const double n = r.n;
    // The tie correction is 1 - sum(t^3 - t) / (N^3 - N). It is 0 only when all values are equal;
    // for example, four tied values give 1 - 60/60.
    const double correction = 1 - r.tie_sum / (n * n * n - n);
    if (!(correction > 0)) return out;  // every value equal
    CompensatedSum s;
    for (std::size_t i = 0; i < groups.size(); ++i) s.add(r.rank_sum[i] * r.rank_sum[i] / static_cast<double>(groups[i].size()));
    const double h = 12 / (n * (n + 1)) * s.value() - 3 * (n + 1);
    out.h = h / correction;
    // Rounding can leave H slightly below 0. Clamping keeps the chi-squared argument in its
    // domain, and p is then 1.
    out.p = bm::cdf(bm::complement(bm::chi_squared(static_cast<double>(groups.size() - 1)), std::max(out.h, 0.0)));
    return out;
}

WelchT welch_t(std::span<const double> a, std::span<const double> b, double confidence) {
    WelchT out{nan, nan, nan, nan, nan, nan};
    // moments() handles empty spans, so computing both before the empty check is harmless.
    const Moments ma = moments(a), mb = moments(b);
    if (a.empty() || b.empty()) return out;
    // The difference is set as soon as both groups hold a value, even when the remaining fields
    // stay NaN.
    out.difference = ma.mean - mb.mean;
    if (a.size() < 2 || b.size() < 2) return out;
    const double va = ma.var / ma.n, vb = mb.var / mb.n;
    const double se2 = va + vb;
    // se2 is 0 only when neither group has spread; a single constant group still yields a test.
    if (!(se2 > 0)) return out;
    const double se = std::sqrt(se2);
    out.t = out.difference / se;
    out.df = se2 * se2 / (va * va / (ma.n - 1) + vb * vb / (mb.n - 1));
    out.p = two_sided_t(out.t, out.df);
    // This is the upper (1 - confidence)/2 quantile; for example, 0.95 gives the 0.975 quantile of
    // t with the Welch df.
    const double q = bm::quantile(bm::complement(bm::students_t(out.df), (1 - confidence) / 2));
    out.ci_low = out.difference - q * se;
    out.ci_high = out.difference + q * se;
    return out;
}

MeanCi mean_ci(std::span<const double> values, double confidence) {
    MeanCi out{nan, nan, nan};
    const Moments m = moments(values);
    if (values.empty()) return out;
    out.mean = m.mean;
    if (values.size() < 2) return out;
    // When the group has no spread, half is 0, and the interval collapses to the mean at both
    // ends.
    const double half = bm::quantile(bm::complement(bm::students_t(m.n - 1), (1 - confidence) / 2)) *
                        std::sqrt(m.var / m.n);
    out.low = m.mean - half;
    out.high = m.mean + half;
    return out;
}

double hedges_g(std::span<const double> a, std::span<const double> b) {
    if (a.size() < 2 || b.size() < 2) return nan;
    const Moments ma = moments(a), mb = moments(b);
    const double df = ma.n + mb.n - 2;
    const double pooled = ((ma.n - 1) * ma.var + (mb.n - 1) * mb.var) / df;
    if (!(pooled > 0)) return nan;
    const double d = (ma.mean - mb.mean) / std::sqrt(pooled);
    // For example, n_a = n_b = 5 gives J = 1 - 3/31 ≈ 0.903.
    return d * (1 - 3 / (4 * (ma.n + mb.n) - 9));
}

DunnRanks::DunnRanks(const Groups& groups) {
    const PooledRanks r = pooled_ranks(groups);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        size_.push_back(groups[i].size());
        // An empty group gets size 0 and a NaN mean rank, and test() checks the size before using
        // the mean rank.
        mean_rank_.push_back(groups[i].empty() ? nan : r.rank_sum[i] / static_cast<double>(groups[i].size()));
    }
    const double n = r.n;
    // This is the tie-corrected variance of a rank. With N ≤ 1 it is 0, so every test() returns
    // NaN.
    variance_ = n > 1 ? n * (n + 1) / 12 - r.tie_sum / (12 * (n - 1)) : 0;
}

Dunn DunnRanks::test(std::size_t i, std::size_t j) const {
    Dunn out{nan, nan};
    // at() throws std::out_of_range for an index past the number of groups. The negated variance
    // test also covers all-equal data.
    if (size_.at(i) == 0 || size_.at(j) == 0 || !(variance_ > 0)) return out;
    const double se = std::sqrt(variance_ * (1 / static_cast<double>(size_[i]) + 1 / static_cast<double>(size_[j])));
    out.z = (mean_rank_[i] - mean_rank_[j]) / se;
    // Two-sided p from the standard normal upper tail at |z|.
    out.p = 2 * bm::cdf(bm::complement(bm::normal(), std::abs(out.z)));
    return out;
}

namespace {

// The indices of the non-NaN entries, by ascending p (ties in given order).
std::vector<std::size_t> defined_by_p(std::span<const double> p) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (!std::isnan(p[i])) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
    return order;
}

}  // namespace

std::vector<double> holm(std::span<const double> p) {
    std::vector<double> out(p.size(), nan);
    const std::vector<std::size_t> order = defined_by_p(p);
    const double m = static_cast<double>(order.size());
    double running = 0;
    for (std::size_t r = 0; r < order.size(); ++r) {
        // The p-value at sorted rank r is multiplied by m - r and capped at 1, and the running
        // maximum keeps the results non-decreasing. For example, 0.01, 0.03, 0.04 give 0.03, 0.06,
        // max(0.06, 0.04) = 0.06.
        running = std::max(running, std::min(1.0, (m - static_cast<double>(r)) * p[order[r]]));
        out[order[r]] = running;
    }
    return out;
}

std::vector<double> benjamini_hochberg(std::span<const double> p) {
    std::vector<double> out(p.size(), nan);
    const std::vector<std::size_t> order = defined_by_p(p);
    const double m = static_cast<double>(order.size());
    double running = 1;
    for (std::size_t r = order.size(); r-- > 0;) {
        // Walks from the largest p down, scaling by m / rank and keeping the running minimum,
        // which starts at 1 and so also caps values at 1. For example, 0.04 → 0.04, 0.03 →
        // min(0.04, 0.045) = 0.04, 0.01 → 0.03.
        running = std::min(running, m / static_cast<double>(r + 1) * p[order[r]]);
        out[order[r]] = running;
    }
    return out;
}

}  // namespace vesiq::stats
