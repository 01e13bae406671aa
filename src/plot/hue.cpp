// Hue levels and their colours.

#include "plot/hue.hpp"

#include <string>

#include "plot/invalid_value.hpp"

namespace vesiq::plot {

std::vector<Color> hue_colors(const char* verb, std::span<const int> codes, std::size_t count,
                              std::span<const HueLevel> levels) {
  // Empty codes fit any count, and then every value is in one layer. Otherwise there must be one
  // code per value.
  if (!codes.empty() && codes.size() != count)
    throw std::invalid_argument(std::string(verb) + ": " + std::to_string(count) + " values but " +
                                std::to_string(codes.size()) + " hue codes");
  std::vector<Color> colors;
  colors.reserve(levels.size());
  for (const HueLevel& level : levels) {
    if (!level.color) throw InvalidValueError(std::string(verb) + ": hue value '" + level.label + "' has no colour");
    colors.push_back(*level.color);
  }
  // Only the upper bound is checked. Negative codes pass, since they mark values that count but
  // are not drawn. The colours are returned one per level, in level order.
  for (int code : codes)
    if (code >= static_cast<int>(levels.size()))
      throw InvalidValueError(std::string(verb) + ": hue code " + std::to_string(code) + " has no colour (" +
                              std::to_string(levels.size()) + " hue levels)");
  return colors;
}

}  // namespace vesiq::plot
