// Trend lines with error bars.

#include "plot/trend.hpp"

#include "plot/axes.hpp"

namespace vesiq::plot {

// Both artists are drawn at the options' z-order, and the references to the two of them are
// returned together.
TrendLine Axes::trend_line(std::span<const double> x, std::span<const double> y, std::span<const double> err,
                           const TrendOptions& o) {
  // The colour is resolved once and given to both artists, so the error bars share the line's
  // colour even when it comes from the cycle.
  const Color color = resolve(o.color);
  LineArtist& line = this->line(x, y, {.color = color, .width = o.line_width, .label = o.label, .zorder = o.zorder});
  // The stems and the caps both take error_width.
  ErrorBarArtist& bars = error_bars(x, y, err,
                                    {.color = color, .line_width = o.error_width, .cap_size = o.cap_size,
                                     .cap_thickness = o.error_width, .zorder = o.zorder});
  return {line, bars};
}

}  // namespace vesiq::plot
