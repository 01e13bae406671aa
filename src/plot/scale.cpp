// The linear scale.

#include "plot/scale.hpp"

#include <cmath>

#include "plot/ticker.hpp"

namespace vesiq::plot {

bool LinearScale::accepts(double v) const { return std::isfinite(v); }

ScaleTicks LinearScale::ticks(double vmin, double vmax, double length_pt, double label_size, bool horizontal) const {
  ScaleTicks out;
  const std::vector<double> raw = nice_ticks(vmin, vmax, tick_bins(length_pt, label_size, horizontal));
  const TickLabels labels = format_ticks(raw, vmin, vmax);
  const double lo = std::min(vmin, vmax), hi = std::max(vmin, vmax);
  const double tol = 1e-10 * (hi - lo);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] >= lo - tol && raw[i] <= hi + tol) {
      out.major.push_back(raw[i]);
      out.labels.push_back(labels.labels[i]);
    }
  }
  out.offset_text = labels.offset_text;
  return out;
}

std::vector<std::string> LinearScale::labels_for(const std::vector<double>& positions, double vmin, double vmax) const {
  return format_ticks(positions, vmin, vmax).labels;
}

std::pair<double, double> LinearScale::widen(double vmin, double vmax) const { return nonsingular(vmin, vmax, 0.05); }

std::unique_ptr<Scale> make_linear_scale() { return std::make_unique<LinearScale>(); }

}  // namespace vesiq::plot
