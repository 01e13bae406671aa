// "Sample SuperPlots": the stars of a p-value, the stacking of the brackets,
// the room the panel keeps above its values for them, and the brackets left
// out above 8 samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figures/sample_order.hpp"
#include "figures/superplots.hpp"

namespace vesiq::figures {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(SuperPlots, StarsOfTheAdjustedP) {
    const std::pair<double, const char*> cases[] = {
        {0.2, ""},     {0.05, ""},   {0.0499, "*"},   {0.01, "*"},  {0.00999, "**"},
        {0.001, "**"}, {0.0009, "***"}, {0, "***"}, {nan, ""},
    };
    for (const auto& [p, stars] : cases) EXPECT_EQ(significance_stars(p), stars) << p;
}

// Two brackets at one height share no stretch of the axis, and a bracket
// stands as low as it can: at every lower height some bracket is in its way.
void expect_stacked(const std::vector<SuperPlotPair>& pairs, const std::vector<std::size_t>& level) {
    ASSERT_EQ(level.size(), pairs.size());
    const auto lo = [&](std::size_t i) { return std::min(pairs[i].a, pairs[i].b); };
    const auto hi = [&](std::size_t i) { return std::max(pairs[i].a, pairs[i].b); };
    const auto overlap = [&](std::size_t i, std::size_t j) { return lo(i) < hi(j) && lo(j) < hi(i); };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        for (std::size_t j = i + 1; j < pairs.size(); ++j)
            if (level[i] == level[j]) {
                EXPECT_FALSE(overlap(i, j)) << i << " and " << j << " at " << level[i];
            }
        for (std::size_t h = 0; h < level[i]; ++h) {
            bool blocked = false;
            for (std::size_t j = 0; j < pairs.size(); ++j) blocked |= j != i && level[j] == h && overlap(i, j);
            EXPECT_TRUE(blocked) << "bracket " << i << " could stand at " << h;
        }
    }
}

TEST(SuperPlots, BracketsStackWithoutOverlap) {
    struct Case {
        const char* what;
        std::vector<SuperPlotPair> pairs;
        std::vector<std::size_t> level;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"neighbours meet at a sample", {{0, 1}, {1, 2}}, {0, 0}},
        {"the wide one above the narrow ones", {{0, 2}, {0, 1}, {1, 2}}, {1, 0, 0}},
        {"crossing spans", {{0, 2}, {1, 3}}, {0, 1}},
        {"sample order of a pair does not matter", {{2, 0}, {1, 0}}, {1, 0}},
        {"a wide one over three short ones", {{0, 3}, {1, 2}, {0, 1}, {2, 3}}, {1, 0, 0, 0}},
        {"disjoint spans share the lowest height", {{0, 1}, {2, 4}, {5, 7}}, {0, 0, 0}},
        {"nested", {{0, 5}, {1, 4}, {2, 3}}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::size_t> level = stack_brackets(c.pairs);
        EXPECT_EQ(level, c.level);
        expect_stacked(c.pairs, level);
    }
    // Every pair of 8 samples, as a panel with all pairs significant draws them.
    std::vector<SuperPlotPair> all;
    for (std::size_t a = 0; a < 8; ++a)
        for (std::size_t b = a + 1; b < 8; ++b) all.push_back({a, b, 0.001});
    SCOPED_TRACE("all pairs of 8 samples");
    expect_stacked(all, stack_brackets(all));
}

// A request of `n` samples, one panel, two lanes each, every pair at p.
SuperPlotRequest request_of(std::size_t n, double p) {
    SuperPlotRequest r;
    r.resolution_dpi = 40;
    SuperPlotPanel& panel = r.panels.emplace_back();
    panel.quantity = "EVs per FOV";
    for (std::size_t s = 0; s < n; ++s) {
        r.samples.push_back("S" + std::to_string(s + 1));
        const double base = 10.0 * static_cast<double>(s + 1);
        panel.samples.push_back({.lanes = {{"L1", {base, base + 2}, base + 1}, {"L2", {base + 4}, base + 4}},
                                 .mean = base + 2.5,
                                 .ci_low = base - 1,
                                 .ci_high = base + 6});
        for (std::size_t a = 0; a < s; ++a) panel.pairs.push_back({a, s, p});
    }
    return r;
}

TEST(SuperPlots, BracketsUpTo8SamplesAndRoomAboveTheValues) {
    for (const std::size_t n : {2, 3, 8, 9}) {
        SCOPED_TRACE(n);
        SuperPlotRequest r = request_of(n, 0.0004);
        r.panels[0].pairs.push_back({0, 1, 0.5});  // not significant: no bracket
        table::Table drawn;
        const plot::Figure fig = superplots_figure(r, &drawn);
        std::vector<std::string> mark;
        for (const auto& m : cell_texts(drawn.col("Mark"))) mark.push_back(m.value_or(""));
        const auto count = [&](const char* m) { return std::count(mark.begin(), mark.end(), m); };
        EXPECT_EQ(count("FOV"), static_cast<long>(3 * n));
        EXPECT_EQ(count("Lane Mean"), static_cast<long>(2 * n));
        EXPECT_EQ(count("Sample Mean"), static_cast<long>(n));
        EXPECT_EQ(count("Bracket"), n <= superplot_bracket_samples ? static_cast<long>(n * (n - 1) / 2) : 0L);
        EXPECT_EQ(fig.axes(0).xaxis().label().empty(), n <= superplot_bracket_samples);

        // The highest value is the last sample's CI top; the brackets above
        // it take 8 pt, then 17 pt per height, all inside the panel.
        if (n > superplot_bracket_samples) continue;
        const std::vector<double> height = drawn.col("Bracket Height").numbers();
        double heights = 0;
        for (double h : height)
            if (!std::isnan(h)) heights = std::max(heights, h + 1);
        const double top = 10.0 * static_cast<double>(n) + 6;
        const double value_top = top + 0.05 * top;
        const auto view = fig.axes(0).ylim();
        const double area = fig.layouts().at(0).area.height();
        const double room = (view.max - value_top) / (view.max - view.min) * area;
        EXPECT_GE(room, 8 + 17 * heights - 1e-6);
    }
}

}  // namespace
}  // namespace vesiq::figures
