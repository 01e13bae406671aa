// Beeswarm placement.

#include "plot/swarm.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "plot/ticker.hpp"
#include "base/diagnostics.hpp"

namespace vesiq::plot {

std::vector<double> beeswarm_offsets(std::span<const double> values, double radius) {
  const std::size_t n = values.size();
  std::vector<double> result(n, 0.0);
  if (n == 0) return result;
  // Lowest value first: in display space (y down) that is the largest y.
  // Points without a finite position stay on the centre line, out of the way.
  std::vector<std::size_t> order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (std::isfinite(values[i])) order.push_back(i);
  if (!std::isfinite(radius) || radius < 0) return result;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });

  struct Placed {
    double x, y;  // y up
  };
  std::vector<Placed> swarm;
  swarm.reserve(n);
  const double sep = 2 * radius;
  std::vector<const Placed*> neighbours;
  std::vector<double> candidates;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const double y = -values[order[k]];
    neighbours.clear();
    for (auto it = swarm.rbegin(); it != swarm.rend(); ++it) {
      if (y - it->y < sep)
        neighbours.push_back(&*it);
      else
        break;
    }
    candidates.assign(1, 0.0);
    bool left_first = true;
    for (const Placed* p : neighbours) {
      const double dy = y - p->y;
      const double dx = std::sqrt(std::max(sep * sep - dy * dy, 0.0)) * 1.05;
      if (left_first) {
        candidates.push_back(p->x - dx);
        candidates.push_back(p->x + dx);
      } else {
        candidates.push_back(p->x + dx);
        candidates.push_back(p->x - dx);
      }
      left_first = !left_first;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](double a, double b) { return std::abs(a) < std::abs(b); });
    double chosen = candidates.back();
    for (double c : candidates) {
      bool free = true;
      for (const Placed* p : neighbours) {
        const double dx = p->x - c, dy = p->y - y;
        if (dx * dx + dy * dy < sep * sep) {
          free = false;
          break;
        }
      }
      if (free) {
        chosen = c;
        break;
      }
    }
    swarm.push_back({chosen, y});
    result[order[k]] = chosen;
  }
  return result;
}

SwarmArtist::SwarmArtist(std::vector<Marker> markers, double diameter, double edge_width, double width,
                         std::string label, double zorder)
    : ScatterArtist(std::move(markers), diameter, edge_width, std::move(label), zorder), width_(width) {}

std::vector<Point> SwarmArtist::positions(const DataTransform& t) const {
  const auto& ms = markers();
  std::vector<Point> out(ms.size());
  std::map<double, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < ms.size(); ++i) groups[ms[i].x].push_back(i);
  const double radius = (diameter() + edge_width()) / 2;
  std::size_t clamped = 0;
  std::vector<double> values;
  for (const auto& [center, members] : groups) {
    values.clear();
    for (std::size_t i : members) values.push_back(t.y(ms[i].y));
    const std::vector<double> offsets = beeswarm_offsets(values, radius);
    const double cx = t.x(center);
    const double low = center - width_ / 2, high = center + width_ / 2;
    for (std::size_t k = 0; k < members.size(); ++k) {
      double x = cx + offsets[k];
      const double data_x = t.x_inverse(x);
      if (data_x < low || data_x > high) {
        x = t.x(std::clamp(data_x, low, high));
        ++clamped;
      }
      out[members[k]] = {x, values[k]};
    }
  }
  if (!ms.empty() && clamped > 0.05 * ms.size() && !warned_) {
    warned_ = true;
    const double percent = std::round(1000.0 * clamped / ms.size()) / 10;
    base::warn(format_number(percent) + "% of the points cannot be placed; you may want to decrease the size of the markers");
  }
  return out;
}

}  // namespace vesiq::plot
