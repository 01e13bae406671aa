// Data-to-display transform.

#include "plot/artist.hpp"

#include <algorithm>

namespace vesiq::plot {
namespace {
// Values a log axis clips (zero and below) map far outside the plot area;
// keep them within reach of the renderer's fixed-point coordinates.
constexpr double kFarOutside = 1e6;  // points
}  // namespace

DataTransform::DataTransform(const Box& area, std::pair<double, double> xview, std::pair<double, double> yview,
                             const Scale* xscale, const Scale* yscale)
    : area_(area), xview_(xview), yview_(yview), xs_(xscale), ys_(yscale) {
  tx0_ = xs_->forward(xview.first);
  tx1_ = xs_->forward(xview.second);
  ty0_ = ys_->forward(yview.first);
  ty1_ = ys_->forward(yview.second);
}

double DataTransform::x(double v) const {
  const double t = xs_ ? xs_->forward(v) : v;
  return std::clamp(area_.x0 + (t - tx0_) / (tx1_ - tx0_) * area_.width(), area_.x0 - kFarOutside,
                    area_.x1 + kFarOutside);
}

double DataTransform::y(double v) const {
  const double t = ys_ ? ys_->forward(v) : v;
  return std::clamp(area_.y1 - (t - ty0_) / (ty1_ - ty0_) * area_.height(), area_.y0 - kFarOutside,
                    area_.y1 + kFarOutside);
}

double DataTransform::x_inverse(double display_x) const {
  const double t = tx0_ + (display_x - area_.x0) / area_.width() * (tx1_ - tx0_);
  return xs_ ? xs_->inverse(t) : t;
}

double DataTransform::y_inverse(double display_y) const {
  const double t = ty0_ + (area_.y1 - display_y) / area_.height() * (ty1_ - ty0_);
  return ys_ ? ys_->inverse(t) : t;
}

}  // namespace vesiq::plot
