#pragma once
// Artists: the things drawn inside a plot area. Each knows its geometry in
// data coordinates; the renderer only draws primitives. New kinds of marks
// (violins, histograms with density curves, filled areas, colour-mapped
// points) are new Artist subclasses added through Axes::add.

#include <optional>
#include <string>
#include <vector>

#include "plot/color.hpp"
#include "plot/geometry.hpp"
#include "plot/scale.hpp"

namespace vesiq::plot {

class Renderer;

// Maps data coordinates to display points for one plot area.
class DataTransform {
 public:
  DataTransform() = default;
  // `xview`/`yview` are the view limits (min may exceed max for an inverted axis).
  DataTransform(const Box& area, std::pair<double, double> xview, std::pair<double, double> yview,
                const Scale* xscale, const Scale* yscale);

  double x(double v) const;
  double y(double v) const;
  Point operator()(double vx, double vy) const { return {x(vx), y(vy)}; }
  // Whether a value can be shown at all (not zero or less on a log axis);
  // marks leave out points that cannot.
  bool shows(double vx, double vy) const { return (!xs_ || xs_->accepts(vx)) && (!ys_ || ys_->accepts(vy)); }
  double x_inverse(double display_x) const;
  double y_inverse(double display_y) const;
  const Box& area() const { return area_; }
  std::pair<double, double> xview() const { return xview_; }
  std::pair<double, double> yview() const { return yview_; }

 private:
  Box area_{0, 0, 1, 1};
  std::pair<double, double> xview_{0, 1}, yview_{0, 1};
  double tx0_ = 0, tx1_ = 1, ty0_ = 0, ty1_ = 1;  // view limits in scale space
  const Scale* xs_ = nullptr;
  const Scale* ys_ = nullptr;
};

// What the automatic limits are computed from: the data ranges of all marks
// and their "sticky" values, which the margins may not cross (bar bases).
class DataBounds {
 public:
  DataBounds(const Scale& xscale, const Scale& yscale) : xs_(&xscale), ys_(&yscale) {}
  void add_x(double v) {
    if (xs_->accepts(v)) x.add(v);
  }
  void add_y(double v) {
    if (ys_->accepts(v)) y.add(v);
  }
  void add_point(double vx, double vy) {
    add_x(vx);
    add_y(vy);
  }
  void add_sticky_x(double v) {
    if (xs_->accepts(v)) sticky_x.push_back(v);
  }
  void add_sticky_y(double v) {
    if (ys_->accepts(v)) sticky_y.push_back(v);
  }

  Interval x, y;
  std::vector<double> sticky_x, sticky_y;

 private:
  const Scale* xs_;
  const Scale* ys_;
};

// Geometry the automatic legend placement avoids, in display points. A legend
// must not cover any part of a mark, so marks give their whole extent: a
// marker its box (edge included), an error bar its stem and caps.
struct Obstacles {
  std::vector<Point> points = {};              // single points (each counts when inside)
  std::vector<Box> boxes = {};                 // bars, markers and other shapes (each counts when overlapped)
  std::vector<std::vector<Point>> lines = {};  // polylines (vertices count, and crossing counts)
};

// How a legend entry shows its mark.
struct LegendHandle {
  enum class Kind { patch, marker, line };
  Kind kind = Kind::patch;
  Color color{0, 0, 0};            // fill (patch, marker) or line colour
  Color edge_color{0, 0, 0, 0};    // outline; transparent for none
  double edge_width = 0;           // points
  double size = 6;                 // marker diameter or line width, points

  static LegendHandle patch(Color fill, Color edge = Color{0, 0, 0, 0}, double edge_width = 0) {
    return {Kind::patch, fill, edge, edge_width, 0};
  }
  static LegendHandle marker(Color fill, double diameter = 6, Color edge = Color{0, 0, 0, 0},
                             double edge_width = 0) {
    return {Kind::marker, fill, edge, edge_width, diameter};
  }
  static LegendHandle line(Color color, double width = 1.5) {
    return {Kind::line, color, Color{0, 0, 0, 0}, 0, width};
  }
};

struct LegendEntry {
  std::string label = {};
  LegendHandle handle;
};

class Artist {
 public:
  explicit Artist(double zorder) : zorder_(zorder) {}
  virtual ~Artist() = default;
  Artist(const Artist&) = delete;
  Artist& operator=(const Artist&) = delete;

  double zorder() const { return zorder_; }
  // Clipped to the plot area (all data marks are).
  virtual bool clipped() const { return true; }

  virtual void add_bounds(DataBounds& bounds) const = 0;
  virtual void draw(Renderer& renderer, const DataTransform& transform) const = 0;
  virtual void add_obstacles(const DataTransform&, Obstacles&) const {}
  // The entry of the automatic legend, when the mark has a label.
  virtual std::optional<LegendEntry> legend_entry() const { return std::nullopt; }
  // Bar groups come after the other labelled marks in the automatic legend.
  virtual bool listed_last() const { return false; }

 private:
  double zorder_;
};

}  // namespace vesiq::plot
