#!/usr/bin/python3
"""Reference numbers for test_group_tests.cpp, from scipy.stats and statsmodels.

Run once; its output is pasted into the test as the `cases` table and the
`bh` table, so that the test needs no Python:

    /usr/bin/python3 tests/stats/group_tests_fixture.py

Sources of each number:
  Welch ANOVA        statsmodels.stats.oneway.anova_oneway(use_var="unequal")
  Kruskal-Wallis     scipy.stats.kruskal (tie-corrected H)
  Welch t, df, p     statsmodels.stats.weightstats.ttest_ind(usevar="unequal"),
                     t and p checked against scipy.stats.ttest_ind(equal_var=False)
  95% CI of a - b    statsmodels CompareMeans.tconfint_diff(usevar="unequal"), its
                     t quantile then taken to full precision with mpmath: scipy's
                     t.ppf (which statsmodels calls) is only good to about 1e-9
                     relative (2.4469118487916806 for df 6 against 2.44691185114497),
                     so the bounds are the same interval with the exact quantile
  Hedges' g          no library here has it: written out below from its definition
  Dunn's z, p        not in scipy or statsmodels: written out below from Dunn (1964)
                     with scipy.stats.rankdata / tiecorrect, and checked first against
                     a small case worked by hand (see check_dunn_by_hand)
  Holm, BH           statsmodels.stats.multitest.multipletests("holm" / "fdr_bh")
Undefined results print as `nan`.
"""

import math

import mpmath
import numpy as np
from scipy import stats
from statsmodels.stats.multitest import multipletests
from statsmodels.stats.oneway import anova_oneway
from statsmodels.stats.weightstats import CompareMeans, DescrStatsW, ttest_ind

NAN = float("nan")


def num(x):
    x = float(x)
    return "nan" if not math.isfinite(x) else repr(x)


def dunn(groups):
    """z and p of every pair i < j, ranks over all values together."""
    allv = np.concatenate([np.asarray(g, float) for g in groups])
    ranks = stats.rankdata(allv)
    n = len(allv)
    # tiecorrect returns 1 - sum(t^3 - t) / (n^3 - n); the tie term of Dunn's
    # variance is sum(t^3 - t) / (12 (n - 1)) = (1 - tc) (n^3 - n) / (12 (n - 1)).
    tie_term = (1 - stats.tiecorrect(ranks)) * (n**3 - n) / (12 * (n - 1))
    var = n * (n + 1) / 12 - tie_term
    means, at = [], 0
    for g in groups:
        means.append(ranks[at:at + len(g)].mean() if len(g) else NAN)
        at += len(g)
    out = {}
    for i in range(len(groups)):
        for j in range(i + 1, len(groups)):
            if var <= 0:
                out[(i, j)] = (NAN, NAN)
                continue
            z = (means[i] - means[j]) / math.sqrt(var * (1 / len(groups[i]) + 1 / len(groups[j])))
            out[(i, j)] = (z, 2 * stats.norm.sf(abs(z)))
    return out


def check_dunn_by_hand():
    # {1, 2, 3} against {4, 5, 6}: mean ranks 2 and 5, N = 6, no ties, so the
    # variance is 6 * 7 / 12 = 3.5 and z = -3 / sqrt(3.5 * (1/3 + 1/3)) = -3 / sqrt(7/3).
    z, p = dunn([[1, 2, 3], [4, 5, 6]])[(0, 1)]
    assert abs(z - (-3 / math.sqrt(7 / 3))) < 1e-15, z
    # With ties: {1, 1, 2} against {2, 3, 3}: ranks 1.5 1.5 3.5 | 3.5 5.5 5.5, mean
    # ranks 13/6 and 29/6; three pairs of ties give sum(t^3 - t) = 18, so the variance
    # is 3.5 - 18 / 60 = 3.2 and z = -(16/6) / sqrt(3.2 * 2/3).
    z, p = dunn([[1, 1, 2], [2, 3, 3]])[(0, 1)]
    assert abs(z - (-(16 / 6) / math.sqrt(3.2 * 2 / 3))) < 1e-15, z
    assert abs(p - 2 * stats.norm.cdf(-(16 / 6) / math.sqrt(3.2 * 2 / 3))) < 1e-15


def hedges_g(a, b):
    a, b = np.asarray(a, float), np.asarray(b, float)
    na, nb = len(a), len(b)
    if na < 2 or nb < 2:
        return NAN
    pooled = ((na - 1) * a.var(ddof=1) + (nb - 1) * b.var(ddof=1)) / (na + nb - 2)
    if pooled <= 0:
        return NAN
    return (a.mean() - b.mean()) / math.sqrt(pooled) * (1 - 3 / (4 * (na + nb) - 9))


def welch(a, b):
    a, b = np.asarray(a, float), np.asarray(b, float)
    diff = a.mean() - b.mean()
    if len(a) < 2 or len(b) < 2 or a.var(ddof=1) + b.var(ddof=1) == 0:
        return NAN, NAN, NAN, diff, NAN, NAN
    t, p, df = ttest_ind(a, b, usevar="unequal")
    st = stats.ttest_ind(a, b, equal_var=False)
    assert abs(st.statistic - t) <= 1e-12 * abs(t) and abs(st.pvalue - p) <= 1e-12 * p
    lo, hi = CompareMeans(DescrStatsW(a), DescrStatsW(b)).tconfint_diff(alpha=0.05, usevar="unequal")
    se = math.sqrt(a.var(ddof=1) / len(a) + b.var(ddof=1) / len(b))
    q = t_quantile_975(df)
    assert abs((diff - q * se) - lo) < 1e-7 * abs(lo) and abs((diff + q * se) - hi) < 1e-7 * abs(hi)
    return t, df, p, diff, diff - q * se, diff + q * se


def t_quantile_975(df):
    """The 0.975 quantile of Student's t with df degrees of freedom, to 30 digits."""
    mpmath.mp.dps = 40
    v = mpmath.mpf(df)
    upper_tail = lambda x: mpmath.betainc(v / 2, mpmath.mpf(1) / 2, 0, v / (v + x * x), regularized=True) / 2
    return float(mpmath.findroot(lambda x: upper_tail(x) - mpmath.mpf("0.025"), stats.t.ppf(0.975, df)))


def omnibus(groups):
    sizes = [len(g) for g in groups]
    if min(sizes) >= 2 and all(np.var(g, ddof=1) > 0 for g in groups):
        r = anova_oneway([np.asarray(g, float) for g in groups], use_var="unequal", welch_correction=True)
        welch_row = (r.statistic, r.df[0], r.df[1], r.pvalue)
    else:
        welch_row = (NAN, NAN, NAN, NAN)
    allv = np.concatenate(groups)
    kw = (NAN, NAN) if np.all(allv == allv[0]) else tuple(stats.kruskal(*groups))
    return welch_row, kw


def adjust(p, method):
    p = np.asarray(p, float)
    out = np.full(len(p), NAN)
    ok = ~np.isnan(p)
    if ok.any():
        out[ok] = multipletests(p[ok], method=method)[1]
    return out


rng = np.random.default_rng(35)
CASES = [
    ("two samples", [[12.5, 14.25, 13.0, 15.5], [18.0, 16.75, 19.5]]),
    ("three samples", [[101.2, 98.7, 104.1, 99.9], [110.4, 112.8, 108.1], [95.5, 97.25, 101.0, 96.0, 94.5]]),
    ("eight samples", [list(np.round(rng.normal(50 + 3 * i, 2 + i % 3, size=2 + i % 3), 3)) for i in range(8)]),
    ("ties", [[3, 4, 4, 5], [4, 5, 5, 6], [3, 3, 4, 4], [6, 6, 5, 7]]),
    ("a sample with one lane", [[21.0, 23.5, 22.0], [30.25], [25.0, 26.5, 24.75]]),
    ("one sample without spread", [[8.0, 8.0, 8.0], [9.5, 11.0, 10.25], [7.0, 9.0]]),
    ("a constant quantity", [[40.0, 40.0], [40.0, 40.0, 40.0], [40.0, 40.0]]),
]


def main():
    check_dunn_by_hand()
    omnibus_p = []
    print("// generated by group_tests_fixture.py")
    for name, groups in CASES:
        (f, df1, df2, wp), (h, kp) = omnibus(groups)
        omnibus_p.append(wp)
        pairs = [(i, j) for i in range(len(groups)) for j in range(i + 1, len(groups))]
        rows = []
        for i, j in pairs:
            rows.append((i, j) + welch(groups[i], groups[j]) + (hedges_g(groups[i], groups[j]),))
        d = dunn(groups)
        welch_holm = adjust([r[4] for r in rows], "holm")
        dunn_holm = adjust([d[(i, j)][1] for i, j in pairs], "holm")
        print("{" + f'"{name}",')
        print("  {" + ", ".join("{" + ", ".join(num(v) for v in g) + "}" for g in groups) + "},")
        print("  {" + ", ".join(num(v) for v in (f, df1, df2, wp)) + "}, {" + num(h) + ", " + num(kp) + "},")
        print("  {")
        for r, wh, (i, j), dh in zip(rows, welch_holm, pairs, dunn_holm):
            z, dp = d[(i, j)]
            vals = list(r[2:]) + [wh, z, dp, dh]
            print(f"    {{{i}, {j}, " + ", ".join(num(v) for v in vals) + "},")
        print("  }},")
    print("// Benjamini-Hochberg over the Welch ANOVA p of the cases above")
    print("{" + ", ".join(num(v) for v in adjust(omnibus_p, "fdr_bh")) + "}")


if __name__ == "__main__":
    main()
