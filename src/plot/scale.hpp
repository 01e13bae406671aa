#pragma once
// Axis scales: how data values map onto the evenly spaced coordinate along an
// axis, which values the axis can show, and where its ticks go: linear, and
// base-10 logarithmic (decade ticks with minor ticks and superscript labels).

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
  std::vector<std::string> minor_labels = {};  // one per minor tick, mostly empty
  bool markup = false;                   // labels are Pango markup (superscripts)
};

enum class ScaleType { linear, log };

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
  virtual ScaleType type() const = 0;
};

class LinearScale final : public Scale {
 public:
  double forward(double v) const override { return v; }
  double inverse(double t) const override { return t; }
  bool accepts(double v) const override;
  ScaleTicks ticks(double vmin, double vmax, double length_pt, double label_size, bool horizontal) const override;
  std::vector<std::string> labels_for(const std::vector<double>& positions, double vmin, double vmax) const override;
  std::pair<double, double> widen(double vmin, double vmax) const override;
  ScaleType type() const override { return ScaleType::linear; }
};

// Base 10. Values of zero or less cannot be shown: they are left out of the
// automatic limits, and marks clip them to far below the view.
class LogScale final : public Scale {
 public:
  double forward(double v) const override;
  double inverse(double t) const override;
  bool accepts(double v) const override;
  // Majors at powers of ten (every `stride` decades when many are in view),
  // minors at 2…9 × 10^k (linear nice ticks when at most one of them would
  // be in view); labels "10^k" and, on short spans, "m×10^k".
  ScaleTicks ticks(double vmin, double vmax, double length_pt, double label_size, bool horizontal) const override;
  std::vector<std::string> labels_for(const std::vector<double>& positions, double vmin, double vmax) const override;
  std::pair<double, double> widen(double vmin, double vmax) const override;
  ScaleType type() const override { return ScaleType::log; }
};

std::unique_ptr<Scale> make_linear_scale();
std::unique_ptr<Scale> make_scale(ScaleType type);

// The label of a tick at `value` on a log axis whose view spans `span_decades`:
// "10<sup>k</sup>" at powers of ten, "m×10<sup>k</sup>" elsewhere when the span
// is short enough for the mantissa to be labelled, else empty. Pango markup for
// text of `label_size` points; minus signs are U+2212.
std::string log_tick_label(double value, double span_decades, double label_size);

}  // namespace vesiq::plot
