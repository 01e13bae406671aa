/*
 * Hands out sample-palette colours and picks the contrast colour and style by color mode, black
 * against every other mode. cycled_colours wraps round the palette, biotype_colours pairs
 * populations with its tail and throws or wraps when short, and marker_colours takes a prefix. The
 * shortfall errors share one builder that words counts as singular or plural.
 */
#include "figures/colours.hpp"

#include "figures/figure_error.hpp"

namespace vesiq::figures {

namespace {

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "the sample palette has 2 colours; 3 populations need 3"
[[noreturn]] void shortfall_error(std::size_t have, std::size_t need, const char* one, const char* many) {
  // An empty palette reads "no colours" rather than "0 colours".
  throw FigureError("the sample palette has " + (have == 0 ? std::string("no colours") : counted(have, "colour", "colours")) +
                    "; " + counted(need, one, many) + (need == 1 ? " needs " : " need ") + std::to_string(need));
}

}  // namespace

std::string contrast_colour(ColorMode color_mode) { return color_mode == ColorMode::black ? "white" : "black"; }

plot::Style figure_style(ColorMode color_mode) {
  return color_mode == ColorMode::black ? plot::dark_style() : plot::light_style();
}

std::vector<std::string> cycled_colours(std::size_t keys, const Palette& palette) {
  // Zero keys with an empty palette return an empty list without throwing, so the modulo below
  // never divides by zero.
  if (palette.empty() && keys > 0) throw FigureError("the sample palette has no colours");
  std::vector<std::string> out;
  out.reserve(keys);
  for (std::size_t i = 0; i < keys; ++i) out.push_back(palette[i % palette.size()]);
  return out;
}

std::vector<std::string> biotype_colours(std::size_t populations, const Palette& palette, Shortfall shortfall) {
  const std::size_t m = palette.size();
  if (populations > m && (shortfall == Shortfall::fail || m == 0)) {
    shortfall_error(m, populations, "population", "populations");
  }
  // With m = 2 under Shortfall::cycle and 3 populations, out becomes palette[1], palette[0],
  // palette[1].
  std::vector<std::string> out(populations);
  // The j-th population from the end takes the j-th colour from the end.
  for (std::size_t j = 0; j < populations; ++j) out[populations - 1 - j] = palette[m - 1 - j % m];
  return out;
}

std::vector<std::string> marker_colours(std::size_t channels, const Palette& palette) {
  if (channels > palette.size()) shortfall_error(palette.size(), channels, "channel", "channels");
  return {palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(channels)};
}

}  // namespace vesiq::figures
