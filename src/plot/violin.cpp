// Horizontal violins with an inner box.

#include "plot/violin.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <type_traits>

#include "base/executor.hpp"
#include "plot/axes.hpp"
#include "plot/color_adjust.hpp"
#include "plot/invalid_value.hpp"
#include "plot/renderer.hpp"
#include "plot/ticker.hpp"
#include "stats/kde_curve.hpp"

namespace vesiq::plot {
namespace {

// Multiples of the line width: the quartile box's thickness, the median
// dot's diameter; the dot's edge in points.
constexpr double kBoxWidth = 3;
constexpr double kMedianDot = 2;
constexpr double kMedianEdge = 1;
// The legend rectangles' outline, as a fraction of the line width.
constexpr double kLegendEdge = 0.5;

// The quartiles interpolate linearly between neighbouring order statistics,
// as on sorted values: for q, the i-th and (i + 1)-th smallest values with
// i = floor(q * (n - 1)).
constexpr double kQuartiles[3] = {0.25, 0.5, 0.75};

// The box of the values, which it reorders. Only the few order statistics the
// quartiles need are selected (partitions, each one inside the rest the last
// one left), not a sort of every value; the whiskers are the extreme values
// within reach, found in one pass.
ViolinBox box_of(std::vector<double>& values) {
  const std::size_t n = values.size();
  std::vector<std::size_t> ranks;
  for (double q : kQuartiles) {
    const auto i = static_cast<std::size_t>(std::floor(q * static_cast<double>(n - 1)));
    ranks.push_back(i);
    if (i + 1 < n) ranks.push_back(i + 1);
  }
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  std::size_t from = 0;
  for (std::size_t k : ranks) {
    std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(from), values.begin() + static_cast<std::ptrdiff_t>(k),
                     values.end());
    from = k + 1;
  }
  // values[k] is now the k-th smallest for every k in ranks.
  const auto quantile = [&](double q) {
    const double pos = q * static_cast<double>(n - 1);
    const auto i = static_cast<std::size_t>(std::floor(pos));
    if (i + 1 >= n) return values[i];
    return values[i] + (pos - static_cast<double>(i)) * (values[i + 1] - values[i]);
  };
  ViolinBox b;
  b.q1 = quantile(kQuartiles[0]);
  b.median = quantile(kQuartiles[1]);
  b.q3 = quantile(kQuartiles[2]);
  const double reach = 1.5 * (b.q3 - b.q1);
  const double low_limit = b.q1 - reach, high_limit = b.q3 + reach;
  b.whisker_low = std::numeric_limits<double>::infinity();
  b.whisker_high = -std::numeric_limits<double>::infinity();
  for (double v : values) {
    if (v >= low_limit && v < b.whisker_low) b.whisker_low = v;
    if (v <= high_limit && v > b.whisker_high) b.whisker_high = v;
  }
  return b;
}

// What the values of one violin give: its density curve (none for a single
// value or equal ones), its box and its smallest value.
struct Estimate {
  std::optional<stats::DensityCurve> curve;
  ViolinBox box;
  double min = 0;
};

Estimate estimate(std::vector<double>& values, const ViolinOptions& o) {
  Estimate e;
  e.curve = stats::kde_curve(values, o.cut, o.grid_size);  // before box_of reorders them
  e.box = box_of(values);
  e.min = *std::min_element(values.begin(), values.end());
  return e;
}

// Below this many values in all, the violins are estimated on the calling
// thread: starting a thread would cost more than it saves.
constexpr std::size_t kParallelValues = 100'000;

// Estimates every group; each group's work is its own, so the groups are
// shared among the cores when there are many values, with the same results.
std::vector<Estimate> estimate_all(std::vector<std::vector<double>*>& groups, std::size_t total,
                                   const ViolinOptions& o) {
  std::vector<Estimate> out(groups.size());
  const unsigned threads = total < kParallelValues
                               ? 1u
                               : static_cast<unsigned>(std::min<std::size_t>(
                                     groups.size(), std::clamp(base::Executor::current().concurrency(), 1u, 8u)));
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto work = [&] {
    try {
      for (std::size_t i; (i = next.fetch_add(1)) < groups.size();) {
        out[i] = estimate(*groups[i], o);
        *groups[i] = {};
      }
    } catch (...) {
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      next = groups.size();
    }
  };
  base::parallel_for(threads, [&](std::size_t) { work(); });
  if (failure) std::rethrow_exception(failure);
  return out;
}

}  // namespace

ViolinArtist::ViolinArtist(std::vector<ViolinShape> violins, Color line_color, double line_width, bool inner_box,
                           std::vector<LegendEntry> entries)
    : Artist(1),
      violins_(std::move(violins)),
      line_color_(line_color),
      line_width_(line_width),
      inner_box_(inner_box),
      entries_(std::move(entries)) {}

void ViolinArtist::add_bounds(DataBounds& bounds) const {
  for (const ViolinShape& v : violins_) {
    for (double x : v.value) bounds.add_x(x);
    if (v.single_value) bounds.add_x(*v.single_value);
    bounds.add_y(v.center - v.slot_width / 2);
    bounds.add_y(v.center + v.slot_width / 2);
  }
}

void ViolinArtist::draw(Renderer& renderer, const DataTransform& t) const {
  const Stroke outline{line_color_, line_width_, Cap::butt, Join::round};
  std::vector<Point> body;
  for (const ViolinShape& v : violins_) {
    if (v.single_value) {
      renderer.stroke_line(t(*v.single_value, v.center - v.slot_width / 2), t(*v.single_value, v.center + v.slot_width / 2),
                           outline);
      continue;
    }
    body.clear();
    for (std::size_t i = 0; i < v.value.size(); ++i) body.push_back(t(v.value[i], v.center - v.half_width[i]));
    for (std::size_t i = v.value.size(); i-- > 0;) body.push_back(t(v.value[i], v.center + v.half_width[i]));
    renderer.fill_polygon(body, v.fill, &outline);
    if (!inner_box_) continue;
    const ViolinBox& b = v.box;
    renderer.stroke_line(t(b.whisker_low, v.center), t(b.whisker_high, v.center),
                         Stroke{line_color_, line_width_, Cap::projecting, Join::round});
    renderer.stroke_line(t(b.q1, v.center), t(b.q3, v.center),
                         Stroke{line_color_, kBoxWidth * line_width_, Cap::projecting, Join::round});
    const Stroke dot_edge{line_color_, kMedianEdge, Cap::butt, Join::round};
    renderer.draw_circle(t(b.median, v.center), kMedianDot * line_width_ / 2, Color{1, 1, 1}, &dot_edge);
  }
}

ViolinArtist& Axes::violins(std::span<const double> values, const ViolinOptions& o) {
  if (!(o.width > 0) || !std::isfinite(o.width)) throw InvalidValueError("violins: the width must be greater than 0");
  if (!(o.saturation >= 0 && o.saturation <= 1))
    throw InvalidValueError("violins: saturation " + format_number(o.saturation) + " is not between 0 and 1");
  if (!o.row.empty() && o.row.size() != values.size())
    throw std::invalid_argument("violins: " + std::to_string(values.size()) + " values but " +
                                std::to_string(o.row.size()) + " row codes");
  const bool by_hue = !o.hue.empty() || !o.levels.empty();
  const std::vector<Color> colors =
      by_hue ? hue_colors("violins", o.hue, values.size(), o.levels) : std::vector<Color>{resolve(o.color)};
  const Color grey = o.line_color.value_or(palette_grey(colors));

  // Values per (row, level), on log10 for a log axis.
  // Two passes: the values of each group counted, then copied into room
  // reserved for them. Values come in runs of one group: one look-up per run.
  const auto each_drawn = [&](auto& by_group, auto&& take) {
    using Slot = typename std::remove_reference_t<decltype(by_group)>::mapped_type;
    Slot* last = nullptr;
    std::pair<int, int> last_key;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const int row = o.row.empty() ? 0 : o.row[i];
      const int level = o.hue.empty() ? 0 : o.hue[i];
      const double v = values[i];
      if (row < 0 || level < 0 || !std::isfinite(v) || (o.log_values && !(v > 0))) continue;
      const std::pair<int, int> key{row, level};
      if (!last || key != last_key) {
        last = &by_group[key];
        last_key = key;
      }
      take(*last, v);
    }
  };
  std::map<std::pair<int, int>, std::vector<double>> groups;
  {
    std::map<std::pair<int, int>, std::size_t> counts;
    each_drawn(counts, [](std::size_t& n, double) { ++n; });
    for (const auto& [key, n] : counts) groups[key].reserve(n);
  }
  each_drawn(groups, [&](std::vector<double>& group, double v) { group.push_back(o.log_values ? std::log10(v) : v); });

  // Dodge when some row holds more than one level.
  bool dodge = false;
  if (o.dodge) {
    dodge = *o.dodge;
  } else {
    std::map<int, int> levels_in_row;
    for (const auto& [key, vals] : groups) dodge = dodge || ++levels_in_row[key.first] > 1;
  }
  const std::size_t slots = dodge ? std::max<std::size_t>(colors.size(), 1) : 1;
  const double slot_width = o.width / static_cast<double>(slots);
  auto back = [&](double v) { return o.log_values ? std::pow(10.0, v) : v; };

  std::vector<std::vector<double>*> group_values;
  std::size_t total = 0;
  for (auto& [key, vals] : groups) {
    group_values.push_back(&vals);
    total += vals.size();
  }
  const std::vector<Estimate> estimates = estimate_all(group_values, total, o);

  std::vector<ViolinShape> shapes;
  std::map<int, double> group_max;  // normalising maximum per group of ViolinArea
  const auto group_of = [&](const ViolinShape& s) {
    switch (o.area) {
      case ViolinArea::hue_level: return by_hue ? s.level : 0;
      case ViolinArea::row: return s.row;
      case ViolinArea::all: return 0;
    }
    return 0;
  };
  std::size_t g = 0;
  for (const auto& [key, vals] : groups) {
    const Estimate& e = estimates[g++];
    ViolinShape s;
    s.row = key.first;
    s.level = key.second;
    s.slot_width = slot_width;
    s.center = s.row + (dodge ? (s.level + 0.5) * slot_width - o.width / 2 : 0.0);
    s.fill = desaturate(colors[s.level], o.saturation);
    const ViolinBox& b = e.box;
    s.box = {back(b.q1), back(b.median), back(b.q3), back(b.whisker_low), back(b.whisker_high)};
    if (!e.curve) {
      s.single_value = back(e.min);
    } else {
      for (double x : e.curve->x) s.value.push_back(back(x));
      double& peak = group_max[group_of(s)];
      for (double d : e.curve->density) peak = std::max(peak, d);
      s.density = e.curve->density;
    }
    shapes.push_back(std::move(s));
  }
  for (ViolinShape& s : shapes) {
    const double peak = group_max[group_of(s)];
    for (double d : s.density) s.half_width.push_back(peak > 0 ? slot_width / 2 * d / peak : 0.0);
  }

  std::vector<LegendEntry> entries;
  if (by_hue)
    for (std::size_t k = 0; k < o.levels.size(); ++k)
      entries.push_back({o.levels[k].label, LegendHandle::patch(desaturate(colors[k], o.saturation), grey, kLegendEdge * o.line_width)});
  return static_cast<ViolinArtist&>(
      add(std::make_unique<ViolinArtist>(std::move(shapes), grey, o.line_width, o.inner_box, std::move(entries))));
}

}  // namespace vesiq::plot
