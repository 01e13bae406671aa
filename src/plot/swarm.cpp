// Beeswarm placement.

#include "plot/swarm.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <string>

#include "plot/ticker.hpp"
#include "base/diagnostics.hpp"

namespace vesiq::plot {

namespace {

// The beeswarm rule, point by point from the lowest value up: the candidate
// places of a point are the centre line and, for every placed point within
// one diameter below it (its neighbours), the two places touching that
// neighbour with 5 % air, on its left and its right; the point takes the free
// candidate nearest the centre line (free: no neighbour closer than one
// diameter). Candidates equally near the centre are taken from the newest
// neighbour first, and one neighbour's two places from the left for the
// newest, the right for the one before it, and so on; with no free candidate
// the point takes the last one in that order.
//
// Done naively that rescans every neighbour for every candidate, which is
// cubic in the points of one value (fields of view with equal counts). Here
// the neighbours are kept by their x, so that a candidate is checked against
// the few neighbours near it, and the free candidates are kept in the order
// they are tried in. Neighbours only change their candidates when the value
// changes: the free candidates are then found afresh; between two points of
// one value only the newest neighbour adds its two and covers those near it.
class Beeswarm {
 public:
  explicit Beeswarm(double radius) : sep_(2 * radius), reach_(sep_ * (1 + 1e-9)) {}

  // The sideways place of the next point, at `y` (up), not below the last one.
  double place(double y) {
    if (swarm_.empty() || y != level_) {
      new_level(y);
    } else {
      add_newest();
    }
    const double chosen = choose();
    where_.push_back(by_x_.emplace(chosen, swarm_.size()));
    swarm_.push_back({chosen, y});
    return chosen;
  }

 private:
  struct Placed {
    double x, y;
  };
  struct Candidate {
    double at;      // sideways place
    std::size_t s;  // the neighbour it touches (its index in swarm_)
    bool right;
  };
  // The order in which candidates are tried, but for the side of a
  // neighbour's two equally near places, which alternates (choose()).
  struct Tried {
    bool operator()(const Candidate& a, const Candidate& b) const {
      const double da = std::abs(a.at), db = std::abs(b.at);
      if (da != db) return da < db;
      if (a.s != b.s) return a.s > b.s;
      return a.right < b.right;
    }
  };

  double sep_, reach_;
  double level_ = 0;
  std::vector<Placed> swarm_;
  std::size_t first_neighbour_ = 0;  // swarm_[first_neighbour_ ...] lie within one diameter below
  std::multimap<double, std::size_t> by_x_;  // the neighbours by their x
  std::vector<std::multimap<double, std::size_t>::iterator> where_;  // each placed point in by_x_
  std::set<Candidate, Tried> free_;                                  // free candidates, in trying order
  std::multimap<double, Candidate> free_at_;                         // the same by place

  bool covers(const Placed& p, double c, double y) const {
    const double dx = p.x - c, dy = p.y - y;
    return dx * dx + dy * dy < sep_ * sep_;
  }

  bool is_free(double c) const {
    // A neighbour covering c is less than one diameter from it sideways.
    for (auto it = by_x_.lower_bound(c - reach_); it != by_x_.end() && it->first <= c + reach_; ++it)
      if (covers(swarm_[it->second], c, level_)) return false;
    return true;
  }

  // The two places touching neighbour s, left and right.
  std::pair<double, double> places(std::size_t s) const {
    const Placed& p = swarm_[s];
    const double dy = level_ - p.y;
    const double dx = std::sqrt(std::max(sep_ * sep_ - dy * dy, 0.0)) * 1.05;
    return {p.x - dx, p.x + dx};
  }

  void add_if_free(std::size_t s) {
    const auto [left, right] = places(s);
    for (const Candidate c : {Candidate{left, s, false}, Candidate{right, s, true}})
      if (is_free(c.at)) {
        free_.insert(c);
        free_at_.emplace(c.at, c);
      }
  }

  void new_level(double y) {
    level_ = y;
    while (first_neighbour_ < swarm_.size() && !(y - swarm_[first_neighbour_].y < sep_)) {
      by_x_.erase(where_[first_neighbour_]);
      ++first_neighbour_;
    }
    free_.clear();
    free_at_.clear();
    for (std::size_t s = first_neighbour_; s < swarm_.size(); ++s) add_if_free(s);
  }

  // The point placed last, at the same level: it covers free candidates near
  // it and brings its own two.
  void add_newest() {
    const std::size_t s = swarm_.size() - 1;
    const Placed& p = swarm_[s];
    for (auto it = free_at_.lower_bound(p.x - reach_); it != free_at_.end() && it->first <= p.x + reach_;) {
      if (covers(p, it->first, level_)) {
        free_.erase(it->second);
        it = free_at_.erase(it);
      } else {
        ++it;
      }
    }
    add_if_free(s);
  }

  double choose() const {
    if (is_free(0.0)) return 0.0;
    const std::size_t newest = swarm_.size() - 1;
    if (!free_.empty()) {
      const Candidate& first = *free_.begin();
      const auto next = std::next(free_.begin());
      if (next == free_.end() || next->s != first.s || std::abs(next->at) != std::abs(first.at)) return first.at;
      // A neighbour's two places equally near: the left first for the
      // newest neighbour, the right for the one before, and so on.
      const bool left_first = (newest - first.s) % 2 == 0;
      return left_first == first.right ? next->at : first.at;
    }
    // None free: the last candidate in trying order, the centre line being the first.
    double last = 0.0, last_distance = 0.0;
    std::size_t last_rank = 0;
    for (std::size_t s = first_neighbour_; s <= newest; ++s) {
      const auto [left, right] = places(s);
      const std::size_t j = newest - s;
      const bool left_first = j % 2 == 0;
      const double in_order[2] = {left_first ? left : right, left_first ? right : left};
      for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t rank = 1 + 2 * j + k;
        const double distance = std::abs(in_order[k]);
        if (distance > last_distance || (distance == last_distance && rank > last_rank)) {
          last = in_order[k];
          last_distance = distance;
          last_rank = rank;
        }
      }
    }
    return last;
  }
};

}  // namespace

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
  if (!std::isfinite(radius) || !(radius > 0)) return result;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
  Beeswarm swarm(radius);
  for (const std::size_t i : order) result[i] = swarm.place(-values[i]);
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
