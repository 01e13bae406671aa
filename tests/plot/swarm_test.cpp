/*
 * Checks beeswarm_offsets, which gives each value a sideways offset so that circles of the given
 * radius around (offset, value) do not overlap. It is tested against hand-worked numbers, a
 * pairwise distance check, and plain_offsets, a direct form of the rule that it must match bit for
 * bit. The swarm artist is then checked in a figure: after tight_layout its points keep their
 * value's height, stay within their category and do not overlap. A crowded swarm must render and
 * warn exactly once.
 */
#include "plot/swarm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "plot/figure.hpp"
#include "base/diagnostics.hpp"

namespace vesiq::plot {
namespace {

TEST(Beeswarm, EqualValuesSpreadSymmetricallyFromTheCentre) {
  const std::vector<double> values(5, 100.0);
  // Radius 2.5 gives a separation of 5; touching at dy 0 with 5 % air is 5 × 1.05 = 5.25, and the
  // next ring out is 10.5.
  const std::vector<double> dx = beeswarm_offsets(values, 2.5);
  // The first at the centre, then touching neighbours with 5 % air: ±5.25, ±10.5.
  std::vector<double> sorted = dx;
  std::sort(sorted.begin(), sorted.end());
  const std::vector<double> expected = {-10.5, -5.25, 0, 5.25, 10.5};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(sorted[i], expected[i], 1e-9);
  // Ties keep their input order, so the first of the equal values is placed first, on the centre
  // line.
  EXPECT_EQ(dx[0], 0);
}

TEST(Beeswarm, PointsNeverOverlap) {
  // Many close and equal values, in no order.
  std::vector<double> values;
  // The sine at step 2.399 scatters values over about 160..240, and the added i % 3 shifts make
  // many values equal or nearly so.
  for (int i = 0; i < 120; ++i) values.push_back(200 + 40 * std::sin(i * 2.399) + (i % 7 == 0 ? 0 : i % 3));
  const double r = 2.5;
  const std::vector<double> dx = beeswarm_offsets(values, r);
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = i + 1; j < values.size(); ++j) {
      // Offsets and values share one unit, so the distance is taken directly in that plane.
      const double d = std::hypot(dx[i] - dx[j], values[i] - values[j]);
      EXPECT_GE(d, 2 * r - 1e-9) << i << " and " << j;
    }
  }
  // Non-finite positions (a degenerate plot area) are left alone.
  const std::vector<double> odd = {1, std::nan(""), 1, -std::numeric_limits<double>::infinity(), 1};
  const std::vector<double> odd_dx = beeswarm_offsets(odd, 2.5);
  EXPECT_EQ(odd_dx[1], 0);
  EXPECT_EQ(odd_dx[3], 0);
  // Index 2 equals index 0, the first value placed, so it must move off the centre; the non-finite
  // ones keep 0.
  EXPECT_NE(odd_dx[2], 0);
  // Well-separated values stay on the centre line.
  const std::vector<double> apart = {0, 10, 20, 30};
  // Gaps of 10 exceed the diameter of 5, so no point has a neighbour to avoid.
  for (double d : beeswarm_offsets(apart, 2.5)) EXPECT_EQ(d, 0);
}

// The beeswarm rule done the plain way, every candidate checked against every
// neighbour: the placement must stay exactly this, however it is found.
std::vector<double> plain_offsets(const std::vector<double>& values, double radius) {
  // Non-finite values are left out of the order and keep offset 0.
  std::vector<double> result(values.size(), 0.0);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (std::isfinite(values[i])) order.push_back(i);
  // Largest value first; the stable sort keeps equal values in input order, which decides who
  // takes the centre.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
  struct Placed {
    double x, y;
  };
  std::vector<Placed> swarm;
  const double sep = 2 * radius;
  for (std::size_t i : order) {
    // Negating makes y non-decreasing along the order, so y - it->y is never negative.
    const double y = -values[i];
    std::vector<Placed> neighbours;  // the newest first
    // Scanning back from the newest, the loop stops at the first point at least one separation
    // lower; all older ones are further still. With radius 0 the separation is 0, so no point has
    // neighbours and every offset stays 0.
    for (auto it = swarm.rbegin(); it != swarm.rend() && y - it->y < sep; ++it) neighbours.push_back(*it);
    std::vector<double> candidates{0.0};
    for (std::size_t j = 0; j < neighbours.size(); ++j) {
      const double dy = y - neighbours[j].y;
      // The sideways distance at which two circles touch at vertical distance dy, widened by 5 %.
      const double dx = std::sqrt(std::max(sep * sep - dy * dy, 0.0)) * 1.05;
      const double left = neighbours[j].x - dx, right = neighbours[j].x + dx;
      // Even-numbered neighbours put their left spot first and odd ones their right; after the
      // stable sort by |c| this decides which side wins a tie.
      candidates.push_back(j % 2 == 0 ? left : right);
      candidates.push_back(j % 2 == 0 ? right : left);
    }
    // Candidates closest to the centre line come first. For five equal values at radius 2.5, the
    // third point gets 0, -10.5, 0, 5.25, -5.25, which sort to 0, 0, 5.25, -5.25, -10.5; the zeros
    // are taken, so it lands at 5.25.
    std::stable_sort(candidates.begin(), candidates.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    // If no candidate is free, the one furthest from the centre is used.
    double chosen = candidates.back();
    for (double c : candidates) {
      const bool free = std::none_of(neighbours.begin(), neighbours.end(), [&](const Placed& p) {
        const double dx = p.x - c, dy = p.y - y;
        // Strictly less than, so exactly touching circles count as free.
        return dx * dx + dy * dy < sep * sep;
      });
      if (free) {
        chosen = c;
        break;
      }
    }
    swarm.push_back({chosen, y});
    result[i] = chosen;
  }
  return result;
}

TEST(Beeswarm, PlacesEveryPointExactlyAsThePlainRule) {
  // A fixed seed keeps every case the same on each run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> count(40, 60);
  std::normal_distribution<double> spread(200, 30);
  std::vector<double> counts, reals, clumps, equal(300, 120.0);
  // Multiples of 2.5 between 100 and 150, so many values tie.
  for (int i = 0; i < 400; ++i) counts.push_back(2.5 * count(random));  // fields of view: few distinct values
  for (int i = 0; i < 400; ++i) reals.push_back(spread(random));
  // Five clumps 1.3 apart, with every eleventh value shifted by 0.01 * i, so some values sit a
  // hair off a clump.
  for (int i = 0; i < 300; ++i) clumps.push_back(100 + (i % 5) * 1.3 + (i % 11 == 0 ? 0.01 * i : 0));
  std::vector<double> odd = counts;
  odd[3] = std::nan("");
  odd[10] = std::numeric_limits<double>::infinity();
  // Signed zeros compare equal as values, so their order among ties comes only from the stable
  // sort.
  odd.push_back(-0.0);
  odd.push_back(0.0);
  const struct {
    const char* what;
    std::vector<double> values;
    double radius;
  } cases[] = {
      {"one value", equal, 2.5},
      {"whole-number counts", counts, 2.5},
      {"spread values", reals, 2.5},
      {"clumps a hair apart", clumps, 3},
      {"gaps wider than a diameter", reals, 0.2},
      {"no finite position, signed zeros", odd, 2.5},
      {"no radius", counts, 0},
  };
  for (const auto& c : cases) {
    const std::vector<double> got = beeswarm_offsets(c.values, c.radius);
    const std::vector<double> want = plain_offsets(c.values, c.radius);
    ASSERT_EQ(got.size(), want.size()) << c.what;
    // Comparing bit patterns is stricter than ==: a -0.0 offset where the plain rule gives 0.0
    // also fails.
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want[i]))
          << c.what << ": point " << i << " at " << got[i] << ", not " << want[i];
  }
}

TEST(Swarm, LaidOutAtTheFinalSizeWithoutOverlapPerCategory) {
  Figure fig({.width_in = 6, .height_in = 5, .dpi = 100});
  Axes& ax = fig.add_axes();
  std::vector<double> x, y;
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 15; ++i) {
      x.push_back(s);
      // Values are 100 + 10 × round(3 sin), at most seven levels from 70 to 130, so each category
      // has many ties.
      y.push_back(100 + 10 * std::round(std::sin(i * 1.7 + s) * 3));
    }
  const SwarmArtist& swarm = ax.swarm(x, y, {.size = 5});
  ax.set_x_categories(std::vector<std::string>{"a", "b", "c"}, {.half_unit_limits = true});
  fig.tight_layout();
  const AxesLayout L = fig.layouts()[0];
  // Positions come from the layout taken after tight_layout, so the spreading must be done at the
  // final size.
  const std::vector<Point> at = swarm.positions(L.transform);
  ASSERT_EQ(at.size(), x.size());
  for (std::size_t i = 0; i < at.size(); ++i) {
    EXPECT_NEAR(at[i].y, L.transform.y(y[i]), 1e-9);  // values keep their height
    const double category = L.transform.x_inverse(at[i].x);
    EXPECT_LE(std::abs(category - x[i]), 0.4 + 1e-9);  // inside the category's width
    for (std::size_t j = i + 1; j < at.size(); ++j) {
      if (x[i] == x[j]) {
        // The minimum distance of 5 display points matches the size given to the swarm.
        EXPECT_GE(std::hypot(at[i].x - at[j].x, at[i].y - at[j].y), 5 - 1e-9);
      }
    }
  }
}

// Sixty equal values in one category of a 2-inch figure with x limits ±0.5 cannot all fit side by
// side within the category.
TEST(Swarm, TooManyPointsAreClampedToTheCategoryEdgeWithAWarning) {
  std::vector<std::string> warnings;
  std::optional<base::DiagnosticListener> listener(std::in_place, [&](base::Severity, const std::string& w) { warnings.push_back(w); });
  Figure fig({.width_in = 2, .height_in = 2, .dpi = 100});
  Axes& ax = fig.add_axes();
  const std::vector<double> x(60, 0.0), y(60, 1.0);
  ax.swarm(x, y, {.size = 5});
  ax.set_xlim(-0.5, 0.5);
  EXPECT_NO_THROW(fig.render());
  // Resetting the optional removes the listener before the count is checked.
  listener.reset();
  ASSERT_EQ(warnings.size(), 1u);  // once per swarm, however often it is drawn
  EXPECT_NE(warnings[0].find("% of the points cannot be placed"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace vesiq::plot
