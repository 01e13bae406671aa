#pragma once
// Colours: an RGBA value in 0..1 and the parser for colour texts.

#include <span>
#include <string>
#include <string_view>

namespace vesiq::plot {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(double red, double green, double blue, double alpha = 1)
      : r(red), g(green), b(blue), a(alpha) {}
  // Parses a colour text (see parse_color); throws std::invalid_argument
  // naming the text when it is no colour. Implicit, so that option structs
  // read like the figure's description: {.color = "#f6a971"}.
  Color(std::string_view text);  // NOLINT(google-explicit-constructor)
  Color(const char* text);       // NOLINT(google-explicit-constructor)
  Color(const std::string& text);  // NOLINT(google-explicit-constructor)

  // The same colour with its opacity multiplied by `alpha`.
  constexpr Color faded(double alpha) const { return {r, g, b, a * alpha}; }
  constexpr bool transparent() const { return a <= 0; }

  friend constexpr bool operator==(const Color&, const Color&) = default;
};

// Accepts "#rrggbb", "#rrggbbaa", "#rgb", the CSS colour names ("black",
// "white", "grey", …), the one-letter names (k, w, r, g, b, c, m, y), the
// "tab:" colours, "C0".."C9" (the light colour cycle), a grey level "0".."1"
// and "none" (fully transparent). Names are case-insensitive.
// Throws std::invalid_argument("unknown colour 'xyz'") otherwise.
Color parse_color(std::string_view text);

// "#rrggbb" (opacity dropped).
std::string to_hex(const Color& color);

// The built-in colour cycles (tab10 for the light style, the ten colours of
// the dark style).
std::span<const Color> light_cycle();
std::span<const Color> dark_cycle();

}  // namespace vesiq::plot
