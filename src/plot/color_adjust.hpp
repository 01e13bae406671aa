#pragma once
// Colour adjustments of the statistical marks: desaturation in HLS space
// (violin bodies) and the grey drawn around them, derived from the palette.

#include <span>

#include "plot/color.hpp"

namespace vesiq::plot {

// HLS lightness: (max + min) / 2 of the RGB components.
double hls_lightness(const Color& c);

// The colour with its HLS saturation multiplied by `saturation` (0..1), hue
// and lightness kept; opacity kept. Throws InvalidValueError outside 0..1.
Color desaturate(const Color& c, double saturation);

// The outline grey of violins: RGB (g, g, g) with g = 0.6 x the lowest HLS
// lightness among `palette` (black for an empty palette).
Color palette_grey(std::span<const Color> palette);

}  // namespace vesiq::plot
