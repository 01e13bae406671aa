// The linear and logarithmic scales.

#include "plot/scale.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "plot/text.hpp"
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

// --- the log scale ------------------------------------------------------------

namespace {

constexpr double kLogOfZero = -1000;  // where values of zero or less are clipped to

bool close_to_int(double x) { return std::abs(x - std::round(x)) < 1e-10; }

// Round half to even, as the familiar formatter rounds mantissas.
double round_even(double x) { return std::nearbyint(x); }

std::string general(double v) {
  std::array<char, 64> buf;
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buf.data(), end) : "?";
}

std::string superscript(long exponent, double label_size) {
  // The exponent at 0.7 of the label size, its baseline raised 0.38 of it.
  const long size = std::lround(0.7 * label_size * 1024);
  const long rise = std::lround(0.38 * label_size * 1024);
  return "<span size=\"" + std::to_string(size) + "\" rise=\"" + std::to_string(rise) + "\">" +
         with_unicode_minus(std::to_string(exponent)) + "</span>";
}

// Which integer mantissas get a label: only the decades on views wider than a
// decade, 2, 3, 4 and 6 as well up to 0.4 decades, all below.
bool mantissa_labelled(double coeff, double span) {
  if (span > 1) return coeff == 1;
  if (span > 0.4) return coeff == 1 || coeff == 2 || coeff == 3 || coeff == 4 || coeff == 6 || coeff == 10;
  return coeff >= 1 && coeff <= 10;
}

// The span of a view in decades, computed as the familiar formatter does (its
// rounding decides whether a view of exactly one decade labels minor ticks).
double span_decades(double lo, double hi) { return std::abs(std::log(hi) / std::log(10.0) - std::log(lo) / std::log(10.0)); }

int floor_int(double v) { return static_cast<int>(std::floor(v)); }
int ceil_int(double v) { return static_cast<int>(std::ceil(v)); }

}  // namespace

std::string log_tick_label(double value, double span, double label_size) {
  if (!(value > 0) || !std::isfinite(value)) return {};
  const double fx = std::log10(value);
  const bool decade = close_to_int(fx);
  const double exponent = decade ? std::round(fx) : std::floor(fx);
  const double coeff = round_even(std::pow(10.0, fx - exponent));
  if (!mantissa_labelled(coeff, span)) return {};
  const long e = std::lround(exponent);
  if (decade) return "10" + superscript(e, label_size);
  double mantissa = std::pow(10.0, fx - exponent);
  if (close_to_int(mantissa)) mantissa = std::round(mantissa);
  return general(mantissa) + "\u2009\u00d7\u200910" + superscript(e, label_size);
}

double LogScale::forward(double v) const { return v > 0 ? std::log10(v) : kLogOfZero; }
double LogScale::inverse(double t) const { return std::pow(10.0, t); }
bool LogScale::accepts(double v) const { return v > 0 && std::isfinite(v); }

ScaleTicks LogScale::ticks(double vmin, double vmax, double length_pt, double label_size, bool horizontal) const {
  ScaleTicks out;
  out.markup = true;
  double lo = std::min(vmin, vmax), hi = std::max(vmin, vmax);
  if (!(lo > 0) || !std::isfinite(hi)) return out;
  const double la = std::log10(lo), lb = std::log10(hi);
  const int numticks = std::clamp(tick_bins(length_pt, label_size, horizontal), 2, 9);
  const int numdec = floor_int(lb) - ceil_int(la);
  int stride = (numdec + 1) / numticks + 1;  // numdec >= -1, so this is floor division
  if (stride >= numdec) stride = std::max(1, numdec - 1);

  const double tol = 1e-10 * (lb - la);
  auto in_view = [&](double v) {
    const double t = std::log10(v);
    return t >= la - tol && t <= lb + tol;
  };
  const double span = span_decades(lo, hi);
  std::vector<int> decades;
  for (int d = floor_int(la) - stride; d < ceil_int(lb) + 2 * stride; d += stride) decades.push_back(d);
  for (int d : decades) {
    const double v = std::pow(10.0, d);
    if (!in_view(v)) continue;
    out.major.push_back(v);
    out.labels.push_back(log_tick_label(v, span, label_size));
  }

  // Minor ticks: 2…9 times each decade, only with a stride of one decade and
  // at most ten decades in view.
  std::vector<double> minor;
  if (numdec <= 10 && stride == 1) {
    for (int d : decades)
      for (int m = 2; m <= 9; ++m) minor.push_back(m * std::pow(10.0, d));
    int inside = 0;
    for (double v : minor) inside += in_view(v);
    if (inside <= 1) minor = nice_ticks(lo, hi, 9);
  }
  for (double v : minor) {
    if (!(v > 0) || !in_view(v)) continue;
    const double t = std::log10(v);
    bool on_major = false;
    for (double m : out.major) on_major = on_major || std::abs(std::log10(m) - t) < 1e-9 * std::max(1.0, span);
    if (on_major) continue;
    out.minor.push_back(v);
    out.minor_labels.push_back(log_tick_label(v, span, label_size));
  }
  return out;
}

std::vector<std::string> LogScale::labels_for(const std::vector<double>& positions, double vmin, double vmax) const {
  const double span = (vmin > 0 && vmax > 0) ? span_decades(vmin, vmax) : 2;
  std::vector<std::string> out;
  for (double v : positions) out.push_back(log_tick_label(v, span, 10));
  return out;
}

std::pair<double, double> LogScale::widen(double vmin, double vmax) const {
  if (!(vmin > 0) || !(vmax > 0) || !std::isfinite(vmin) || !std::isfinite(vmax)) return {1, 10};
  if (vmin > vmax) std::swap(vmin, vmax);
  if (vmin == vmax) {
    // To the decades around the value (a power of ten: one decade either side).
    double less = std::pow(10.0, std::floor(std::log10(vmin)));
    if (less >= vmin) less /= 10;
    double greater = std::pow(10.0, std::ceil(std::log10(vmax)));
    if (greater <= vmax) greater *= 10;
    return {less, greater};
  }
  return {vmin, vmax};
}

std::unique_ptr<Scale> make_scale(ScaleType type) {
  if (type == ScaleType::log) return std::make_unique<LogScale>();
  return make_linear_scale();
}

}  // namespace vesiq::plot
