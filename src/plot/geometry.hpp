#pragma once
// Points and boxes in display space: points (1/72 inch) from the top-left
// corner of the figure, y growing downwards.

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesiq::plot {

struct Point {
  double x = 0, y = 0;
};

// A closed range of values; empty() when nothing has been added.
struct Interval {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();

  bool empty() const { return !(min <= max); }
  double span() const { return max - min; }
  void add(double v) {
    if (!std::isfinite(v)) return;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  void add(const Interval& o) {
    if (o.empty()) return;
    min = std::min(min, o.min);
    max = std::max(max, o.max);
  }
};

struct Box {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();

  static Box from_bounds(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }
  bool empty() const { return !(x0 <= x1 && y0 <= y1); }
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  Point center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }

  Box united(const Box& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  Box padded(double p) const { return {x0 - p, y0 - p, x1 + p, y1 + p}; }
  Box moved(double dx, double dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  // Strictly inside (points on the edge do not count).
  bool contains_strictly(Point p) const { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; }
  bool overlaps_strictly(const Box& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  bool contains(const Box& o) const {
    return o.x0 >= x0 - 1e-9 && o.x1 <= x1 + 1e-9 && o.y0 >= y0 - 1e-9 && o.y1 <= y1 + 1e-9;
  }
};

// Does the segment a-b cross or lie inside the box?
inline bool segment_meets_box(Point a, Point b, const Box& box) {
  // Liang-Barsky clipping of the segment against the box.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      double t = q[i] / p[i];
      if (p[i] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
      if (t0 > t1) return false;
    }
  }
  return true;
}

}  // namespace vesiq::plot
