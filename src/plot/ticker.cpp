// Linear tick locator and scalar tick formatter.

#include "plot/ticker.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

#include "plot/text.hpp"

namespace vesiq::plot {
namespace {

// Python's float divmod (floor division, remainder with the divisor's sign),
// which the step arithmetic below relies on.
std::pair<double, double> floor_divmod(double x, double y) {
  // Example: x = -7, y = 2 gives fmod -1 and div -3; the signs differ, so mod becomes 1 and div
  // -4, giving (-4, 1).
  double mod = std::fmod(x, y);
  double div = (x - mod) / y;
  if (mod != 0) {
    if ((y < 0) != (mod < 0)) {
      mod += y;
      div -= 1.0;
    }
  } else {
    // A zero remainder takes the divisor's sign.
    mod = std::copysign(0.0, y);
  }
  double floordiv;
  if (div != 0) {
    floordiv = std::floor(div);
    // (x - mod) / y can miss a whole number through rounding, so div is rounded to the nearest
    // integer rather than only floored.
    if (div - floordiv > 0.5) floordiv += 1.0;
  } else {
    // A zero quotient keeps the sign that x / y would have.
    floordiv = std::copysign(0.0, x / y);
  }
  return {floordiv, mod};
}

// Integer multiples of a step, tolerant of rounding when the offset is large.
struct EdgeInteger {
  double step, offset;
  // The tolerance grows with offset / step: offset 1e6 and step 1 give 1e-6. It is capped below
  // one half, so a remainder is never treated as close to both 0 and 1.
  bool close_to(double ms, double edge) const {
    double tol = 1e-10;
    if (offset > 0) {
      const double digits = std::log10(offset / step);
      tol = std::min(0.4999, std::max(1e-10, std::pow(10.0, digits - 12)));
    }
    return std::abs(ms - edge) < tol;
  }
  // A remainder within tolerance of a whole step counts as the next multiple. For example, x =
  // 2.9999999999999 with step 1 gives 3, not 2.
  double le(double x) const {  // largest n with n * step <= x
    auto [d, m] = floor_divmod(x, step);
    return close_to(m / step, 1) ? d + 1 : d;
  }
  double ge(double x) const {  // smallest n with n * step >= x
    auto [d, m] = floor_divmod(x, step);
    return close_to(m / step, 0) ? d : d + 1;
  }
};

std::string fixed(double v, int decimals) {
  std::array<char, 64> buf;
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  // Any value that does not fit the 64-byte buffer at the requested decimals comes out as "?".
  if (ec != std::errc()) return "?";
  return std::string(buf.data(), end);
}

double round_to(double v, int decimals) {
  // numpy.round: round half to even on the scaled value.
  const double scale = std::pow(10.0, decimals);
  // nearbyint under the default rounding mode rounds half to even: 0.125 with 2 decimals scales to
  // 12.5, which gives 12 and then 0.12.
  return std::nearbyint(v * scale) / scale;
}

// Text of an offset value: whole significand or up to 10 significant digits.
std::string format_offset_value(double value) {
  // value must be nonzero, since log10(0) has no finite result. Example: 123450 gives e = 5 and s
  // = 1.2345, so "1.2345e5"; 3000 gives "3e3".
  const int e = static_cast<int>(std::floor(std::log10(std::abs(value))));
  const double s = std::round(value / std::pow(10.0, e) * 1e10) / 1e10;
  std::string significand;
  if (std::fmod(s, 1.0) == 0) {
    significand = fixed(s, 0);
  } else {
    std::array<char, 64> buf;
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), s, std::chars_format::general, 10);
    significand = ec == std::errc() ? std::string(buf.data(), end) : "?";
  }
  if (e == 0) return significand;
  return significand + "e" + std::to_string(e);
}

}  // namespace

std::pair<double, double> nonsingular(double vmin, double vmax, double expander, double tiny) {
  // Non-finite ends give the default interval (-expander, expander), as does a near-zero magnitude
  // below.
  if (!std::isfinite(vmin) || !std::isfinite(vmax)) return {-expander, expander};
  bool swapped = false;
  if (vmax < vmin) {
    std::swap(vmin, vmax);
    swapped = true;
  }
  const double maxabs = std::max(std::abs(vmin), std::abs(vmax));
  if (maxabs < (1e6 / tiny) * std::numeric_limits<double>::min()) {
    vmin = -expander;
    vmax = expander;
  } else if (vmax - vmin <= maxabs * tiny) {
    if (vmax == 0 && vmin == 0) {
      vmin = -expander;
      vmax = expander;
    } else {
      vmin -= expander * std::abs(vmin);
      vmax += expander * std::abs(vmax);
    }
  }
  // The caller's order of the two ends is restored.
  if (swapped) std::swap(vmin, vmax);
  return {vmin, vmax};
}

int tick_bins(double axis_length_pt, double label_size_pt, bool horizontal) {
  // A horizontal label takes three font sizes of room per tick and a vertical one two. For
  // example, a 300 pt axis with 10 pt labels gives floor(300 / 30) = 10 bins, which is clamped to
  // 9.
  const double per_tick = label_size_pt * (horizontal ? 3 : 2);
  if (!(per_tick > 0) || !std::isfinite(axis_length_pt)) return 9;
  const double n = std::floor(axis_length_pt / per_tick);
  return static_cast<int>(std::clamp(n, 1.0, 9.0));
}

std::vector<double> nice_ticks(double vmin, double vmax, int nbins, std::span<const double> steps_in) {
  if (nbins < 1) nbins = 1;
  std::tie(vmin, vmax) = nonsingular(vmin, vmax, 1e-13, 1e-14);
  if (vmax < vmin) std::swap(vmin, vmax);

  // scale_range: the order of magnitude of one interval, and an offset for
  // intervals far from zero.
  const double dv = std::abs(vmax - vmin);
  const double meanv = (vmax + vmin) / 2;
  double offset = 0;
  // An offset is used when the mean is at least 100 ranges from zero: vmin 1000 and vmax 1001 give
  // the offset 1000, and ticks are computed on [0, 1].
  if (std::abs(meanv) / dv >= 100)
    offset = std::copysign(std::pow(10.0, std::floor(std::log10(std::abs(meanv)))), meanv);
  const double scale = std::pow(10.0, std::floor(std::log10(dv / nbins)));

  // The staircase 0.1 * steps[:-1], steps, 10 * steps[1].
  std::vector<double> steps;
  // With steps {1, 2, 2.5, 5, 10} and scale 1, this gives 0.1, 0.2, 0.25, 0.5, then 1, 2, 2.5, 5,
  // 10, then 20.
  for (std::size_t i = 0; i + 1 < steps_in.size(); ++i) steps.push_back(0.1 * steps_in[i] * scale);
  for (double s : steps_in) steps.push_back(s * scale);
  if (steps_in.size() > 1) steps.push_back(10 * steps_in[1] * scale);

  const double lo = vmin - offset, hi = vmax - offset;
  const double raw_step = (hi - lo) / nbins;
  // When no step reaches raw_step, the largest one is used.
  std::size_t istep = steps.size() - 1;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] >= raw_step) {
      istep = i;
      break;
    }
  }
  std::vector<double> ticks;
  // The loop counts k down to 0 inclusive without wrapping. Smaller steps are tried until two
  // ticks fall inside; if none manages it, the ticks of the smallest step remain.
  for (std::size_t k = istep + 1; k-- > 0;) {
    const double step = steps[k];
    // Ticks are counted from lo floored to a step multiple, so that the first tick lies at or
    // below lo and the last at or above hi. Example: 0 to 7 with 5 bins picks step 2, and high =
    // ge(7) = 4 gives 0, 2, 4, 6, 8.
    const double best_vmin = floor_divmod(lo, step).first * step;
    const EdgeInteger edge{step, std::abs(offset)};
    const double low = edge.le(lo - best_vmin);
    const double high = edge.ge(hi - best_vmin);
    ticks.clear();
    if (high - low > 1e6) break;  // cannot happen with sane steps; guards memory
    for (double n = low; n <= high; n += 1) ticks.push_back(n * step + best_vmin);
    int inside = 0;
    for (double t : ticks) inside += (t <= hi && t >= lo);
    if (inside >= 2) break;
  }
  for (double& t : ticks) t += offset;
  return ticks;
}

std::vector<double> visible_ticks(std::span<const double> ticks, double vmin, double vmax) {
  if (vmax < vmin) std::swap(vmin, vmax);
  // The tolerance of 1e-10 of the range keeps end ticks that rounding has pushed just outside the
  // view.
  const double tol = 1e-10 * (vmax - vmin);
  std::vector<double> out;
  for (double t : ticks)
    if (t >= vmin - tol && t <= vmax + tol) out.push_back(t);
  return out;
}

TickLabels format_ticks(std::span<const double> ticks, double vmin, double vmax) {
  TickLabels out;
  if (ticks.empty()) return out;
  if (vmax < vmin) std::swap(vmin, vmax);
  std::vector<double> visible;
  for (double t : ticks)
    if (t >= vmin && t <= vmax) visible.push_back(t);

  // Offset: only when all visible ticks share a sign and at least 4 leading digits.
  double offset = 0;
  if (!visible.empty()) {
    const auto [mn, mx] = std::minmax_element(visible.begin(), visible.end());
    const double lmin = *mn, lmax = *mx;
    if (!(lmin == lmax || (lmin <= 0 && 0 <= lmax))) {
      const double abs_min = std::min(std::abs(lmin), std::abs(lmax));
      const double abs_max = std::max(std::abs(lmin), std::abs(lmax));
      const double sign = std::copysign(1.0, lmin);
      const double oom_max = std::ceil(std::log10(abs_max));
      double oom = oom_max;
      // The search stops at the largest power where the two ends' floored quotients differ; adding
      // one then gives the smallest power at which they agree. Example: 123456 and 123458 stop at
      // 1, which gives 10^1.
      for (int guard = 0; guard < 700; ++guard, oom -= 1) {
        const double p = std::pow(10.0, oom);
        if (std::floor(abs_min / p) != std::floor(abs_max / p)) break;
      }
      oom += 1;
      // When the ends differ by at most 1 % of that power, the search looks instead for a power at
      // which they differ by more than one unit.
      if ((abs_max - abs_min) / std::pow(10.0, oom) <= 1e-2) {
        oom = oom_max;
        for (int guard = 0; guard < 700; ++guard, oom -= 1) {
          const double p = std::pow(10.0, oom);
          if (std::floor(abs_max / p) - std::floor(abs_min / p) > 1) break;
        }
        oom += 1;
      }
      const double p = std::pow(10.0, oom);
      // An offset is set only when at least four leading digits are shared: 12345 × 10 gives an
      // offset of 123450, and the labels 6 and 8.
      if (std::floor(abs_max / p) >= 1000) offset = sign * std::floor(abs_max / p) * p;
    }
  }

  // Order of magnitude for scientific scaling (power limits -5 and 6).
  int order = 0;
  if (!visible.empty()) {
    int oom = 0;
    if (offset != 0) {
      oom = static_cast<int>(std::floor(std::log10(vmax - vmin)));
    } else {
      double val = 0;
      for (double t : visible) val = std::max(val, std::abs(t));
      oom = val == 0 ? 0 : static_cast<int>(std::floor(std::log10(val)));
    }
    // Scientific scaling applies only outside the power limits; for example, a largest tick of 2e6
    // gives order 6 and the text "1e6".
    if (oom <= -5 || oom >= 6) order = oom;
  }

  // Decimals: the fewest that show every tick to 1/1000 of the range's magnitude.
  std::vector<double> locs(ticks.begin(), ticks.end());
  // With fewer than two ticks, the view ends supply a nonzero range; they are trimmed off again
  // before the rounding test.
  if (locs.size() < 2) {
    locs.push_back(vmin);
    locs.push_back(vmax);
  }
  const double scale = std::pow(10.0, order);
  for (double& v : locs) v = (v - offset) / scale;
  const auto [lo_it, hi_it] = std::minmax_element(locs.begin(), locs.end());
  double loc_range = *hi_it - *lo_it;
  if (loc_range == 0) {
    for (double v : locs) loc_range = std::max(loc_range, std::abs(v));
  }
  if (loc_range == 0) loc_range = 1;
  if (ticks.size() < 2) locs.resize(ticks.size());
  const int range_oom = static_cast<int>(std::floor(std::log10(loc_range)));
  int sigfigs = std::max(0, 3 - range_oom);
  const double thresh = 1e-3 * std::pow(10.0, range_oom);
  // The count starts at 3 - range_oom decimals and drops while rounding still stays under thresh;
  // adding one afterwards restores the last passing count. For 0, 0.5 and 1, rounding to 0
  // decimals fails, so 1 decimal is used.
  while (sigfigs >= 0) {
    double worst = 0;
    for (double v : locs) worst = std::max(worst, std::abs(v - round_to(v, sigfigs)));
    if (worst < thresh)
      --sigfigs;
    else
      break;
  }
  sigfigs += 1;

  for (double t : ticks) {
    double xp = (t - offset) / scale;
    // Tiny leftovers from subtracting the offset are set to zero so that they do not print as
    // minus zero.
    if (std::abs(xp) < 1e-8) xp = 0;
    out.labels.push_back(with_unicode_minus(fixed(xp, sigfigs)));
  }

  std::string text;
  if (order != 0) {
    text = "1e";
    text += std::to_string(order);
  }
  // An order and an offset are combined, as in "1e6+1.2345e5".
  if (offset != 0) {
    if (offset > 0) text += '+';
    text += format_offset_value(offset);
  }
  out.offset_text = with_unicode_minus(text);
  return out;
}

std::string format_number(double v) {
  std::array<char, 64> buf;
  // Without a format argument, to_chars writes the shortest text that reads back to the same
  // double.
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return ec == std::errc() ? std::string(buf.data(), end) : "?";
}

}  // namespace vesiq::plot
