#pragma once
// How the figures hand out the colours of the sample palette.
//
//   cycled_colours(8, palette)       // keys 0..7 -> palette[0..6], then palette[0] again
//   biotype_colours(3, palette)      // 3 populations, 7 colours -> palette[4], [5], [6]
//   marker_colours(2, palette)       // palette[0], palette[1]
//   contrast_colour(ColorMode::black) // "white": mean lines, error bars, single trend lines
//   figure_style(ColorMode::black)    // the dark style: black backgrounds, white text
//
// Biotype colours pair the populations, taken from the last one back, with the
// palette taken from its last colour back: with m colours and n populations the
// population at position i of the population map takes colour m - n + i.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/color_mode.hpp"
#include "plot/style.hpp"

namespace vesiq::figures {

using Palette = std::vector<std::string>;

using data::ColorMode;

// "white" in the black mode, "black" in the white one.
std::string contrast_colour(ColorMode color_mode);

// The look of every figure of a color mode: the dark style in the black mode,
// the light one otherwise. Figures take it through plot::FigureOptions::style.
plot::Style figure_style(ColorMode color_mode);

// One colour per key, walking the palette from its first colour and starting
// again after the last. Throws FigureError for an empty palette.
std::vector<std::string> cycled_colours(std::size_t keys, const Palette& palette);

// What biotype_colours does when the palette has fewer colours than populations.
enum class Shortfall {
  fail,   // FigureError naming the need (the biotype distribution figure)
  cycle,  // walk the reversed palette round again (the custom figures)
};

// One colour per population, in population-map order.
std::vector<std::string> biotype_colours(std::size_t populations, const Palette& palette,
                                         Shortfall shortfall = Shortfall::fail);

// One colour per channel, in channel order: channel k takes colour k. Throws
// FigureError naming the need when the palette is shorter.
std::vector<std::string> marker_colours(std::size_t channels, const Palette& palette);

}  // namespace vesiq::figures
