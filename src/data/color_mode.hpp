#pragma once
// The color mode of a run, read once from the text where it enters (the start
// window's drop-down, vesiq-batch's option) and passed on typed.
//
//   ColorMode m = parse_color_mode("Black");   // ColorMode::black
//   parse_color_mode("White");                 // ColorMode::white
//   parse_color_mode("black");                 // ColorMode::white: only the exact text is dark
//   color_mode_text(ColorMode::black)          // "Black"
//
// Black: dark figures (black backgrounds, white text) with white mean lines,
// error bars and single trend lines. White: light figures with black marks.

#include <string_view>

namespace vesiq::data {

enum class ColorMode { white, black };

// Exactly "Black" is the black mode; every other text is the white one.
ColorMode parse_color_mode(std::string_view text);

// "Black" or "White".
std::string_view color_mode_text(ColorMode mode);

}  // namespace vesiq::data
