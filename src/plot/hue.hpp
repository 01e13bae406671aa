#pragma once
// Hue grouping of the statistical marks: each value carries the index of its
// hue level (a layer of a histogram, a violin in a row, a colour of scatter
// points). A negative index marks a value outside the hue order: it still
// counts (for bins, percentages and axis limits) but is not drawn.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/color.hpp"

namespace vesiq::plot {

struct HueLevel {
  std::string label = {};
  std::optional<Color> color = {};  // required; a level without one is an error
};

// The colour of every level. Throws InvalidValueError when a level has no
// colour or a code names no level, and std::invalid_argument when `codes`
// and the values differ in length (`count`).
std::vector<Color> hue_colors(const char* verb, std::span<const int> codes, std::size_t count,
                              std::span<const HueLevel> levels);

}  // namespace vesiq::plot
