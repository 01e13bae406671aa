#pragma once
// Trend lines: a solid line through binned means, broken where a bin has no
// mean, with error bars (e.g. one standard error) in the line's colour.

#include <optional>
#include <string>

#include "plot/color.hpp"

namespace vesiq::plot {

class LineArtist;
class ErrorBarArtist;

struct TrendOptions {
  std::optional<Color> color = {};  // default: the next colour of the style's cycle
  double line_width = 1.5;
  double error_width = 1.0;  // error bar stems
  double cap_size = 2;       // half the cap length, points
  std::string label = {};
  double zorder = 2;
};

struct TrendLine {
  LineArtist& line;
  ErrorBarArtist& error_bars;
};

}  // namespace vesiq::plot
