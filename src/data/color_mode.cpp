/*
 * Maps the two color modes to and from their text, with white as the fallback for any other text.
 */
#include "data/color_mode.hpp"

namespace vesiq::data {

ColorMode parse_color_mode(std::string_view text) { return text == "Black" ? ColorMode::black : ColorMode::white; }

std::string_view color_mode_text(ColorMode mode) { return mode == ColorMode::black ? "Black" : "White"; }

}  // namespace vesiq::data
