#pragma once
// Axis scales: how data values map onto the evenly spaced coordinate along an
// axis, which values the axis can show, and where its ticks go. The linear
// scale is built in; a base-10 logarithmic scale is the planned second one
// (forward = log10, accepts v > 0, decade ticks with minor ticks and
// superscript labels) and plugs in here without touching the axes.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vesiq::plot {

struct ScaleTicks {
  std::vector<double> major = {};        // visible major tick positions (data values)
  std::vector<std::string> labels = {};  // one per major tick
  std::string offset_text = {};          // shared scaling text ("1e6"), may be empty
  std::vector<double> minor = {};        // visible minor tick positions (none on linear axes)
};

class Scale {
 public:
  virtual ~Scale() = default;
  virtual double forward(double v) const = 0;
  virtual double inverse(double t) const = 0;
  // Whether a data value can be placed on this axis at all.
  virtual bool accepts(double v) const = 0;
  // Automatic ticks for the view [vmin, vmax] on an axis of `length_pt`
  // points whose labels are `label_size` points high.
  virtual ScaleTicks ticks(double vmin, double vmax, double length_pt, double label_size,
                           bool horizontal) const = 0;
  // Labels for ticks placed by hand.
  virtual std::vector<std::string> labels_for(const std::vector<double>& positions, double vmin,
                                              double vmax) const = 0;
  // Widens a degenerate data range before margins are added.
  virtual std::pair<double, double> widen(double vmin, double vmax) const = 0;
};

class LinearScale final : public Scale {
 public:
  double forward(double v) const override { return v; }
  double inverse(double t) const override { return t; }
  bool accepts(double v) const override;
  ScaleTicks ticks(double vmin, double vmax, double length_pt, double label_size, bool horizontal) const override;
  std::vector<std::string> labels_for(const std::vector<double>& positions, double vmin, double vmax) const override;
  std::pair<double, double> widen(double vmin, double vmax) const override;
};

std::unique_ptr<Scale> make_linear_scale();

}  // namespace vesiq::plot
