// Desaturation and the palette grey.

#include "plot/color_adjust.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "plot/invalid_value.hpp"
#include "plot/ticker.hpp"

namespace vesiq::plot {
namespace {

struct Hls {
  double h, l, s;
};

// RGB to hue, lightness and saturation, all in 0..1, with hue as a fraction of a full turn.
// Example: pure red (1, 0, 0) gives l = 0.5, d = 1, s = 1 and h = bc - gc = 1 - 1 = 0.
Hls to_hls(const Color& c) {
  const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  const double l = (mx + mn) / 2;
  // Greys have no hue; saturation 0 also makes from_hls return them as plain greys.
  if (mx == mn) return {0, l, 0};
  const double d = mx - mn;
  const double s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  const double rc = (mx - c.r) / d, gc = (mx - c.g) / d, bc = (mx - c.b) / d;
  double h;
  if (c.r == mx)
    h = bc - gc;
  else if (c.g == mx)
    h = 2 + rc - bc;
  else
    h = 4 + gc - rc;
  h = h / 6;
  // Wraps negative hues into 0..1.
  h -= std::floor(h);
  return {h, l, s};
}

// One RGB channel from a shifted hue: rising from m1 to m2 over the first sixth, flat at m2 up to
// one half, falling back to m1 by two thirds, then m1.
double hue_component(double m1, double m2, double hue) {
  hue -= std::floor(hue);
  if (hue < 1.0 / 6) return m1 + (m2 - m1) * hue * 6;
  if (hue < 0.5) return m2;
  if (hue < 2.0 / 3) return m1 + (m2 - m1) * (2.0 / 3 - hue) * 6;
  return m1;
}

Color from_hls(const Hls& x, double alpha) {
  if (x.s == 0) return {x.l, x.l, x.l, alpha};
  const double m2 = x.l <= 0.5 ? x.l * (1 + x.s) : x.l + x.s - x.l * x.s;
  const double m1 = 2 * x.l - m2;
  return {hue_component(m1, m2, x.h + 1.0 / 3), hue_component(m1, m2, x.h), hue_component(m1, m2, x.h - 1.0 / 3),
          alpha};
}

}  // namespace

void require_opacity(const char* what, double alpha) {
  // The negated test also rejects NaN; the same holds for the saturation check in desaturate.
  if (!(alpha >= 0 && alpha <= 1))
    throw InvalidValueError(std::string(what) + ": opacity " + format_number(alpha) + " is not between 0 and 1");
}

double hls_lightness(const Color& c) { return (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 2; }

Color desaturate(const Color& c, double saturation) {
  if (!(saturation >= 0 && saturation <= 1))
    throw InvalidValueError("saturation " + format_number(saturation) + " is not between 0 and 1");
  Hls x = to_hls(c);
  x.s *= saturation;
  return from_hls(x, c.a);
}

// Example: lightnesses 0.4 and 0.7 give 0.6 × 0.4 = 0.24 for all three channels.
Color palette_grey(std::span<const Color> palette) {
  if (palette.empty()) return {0, 0, 0};
  double lowest = 1;
  for (const Color& c : palette) lowest = std::min(lowest, hls_lightness(c));
  const double g = 0.6 * lowest;
  return {g, g, g};
}

}  // namespace vesiq::plot
