#pragma once
// The two colour lists of the figures: the sample palette (samples, chips, split values,
// biotypes, markers) and the trendline palette (trend lines of the custom scatter plot).
//
//   Palettes p = builtin_palettes();                  // seven colours each
//   Palettes q = read_palette_file(folder / "colours.json");
//   p.sample[0] == "#f6a971"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesiq::data {

struct Palettes {
    std::vector<std::string> sample;     // "sample_palette"
    std::vector<std::string> trendline;  // "sample_trendline_palette"
    bool operator==(const Palettes&) const = default;
};

Palettes builtin_palettes();

// A colour text: "#" and six hexadecimal digits (either case).
bool is_colour_text(std::string_view text);

// Limits of a palette file: a palette is a few hundred bytes, nested two deep.
inline constexpr std::size_t max_palette_bytes = 1u << 20;
inline constexpr std::size_t max_palette_depth = 64;

// Reads a palette file: one JSON object with the members "sample_palette" and
// "sample_trendline_palette", each a non-empty array of colour texts; other members are
// ignored. Throws LoadError naming the file and what is wrong: not a regular file (a FIFO, a
// link to a device), over max_palette_bytes, nested deeper than max_palette_depth, not JSON,
// a member missing or not a list of colours (a rejected entry is quoted, at most 60
// characters of it).
Palettes read_palette_file(const std::filesystem::path& file);
Palettes parse_palettes(std::string_view json, std::string_view source);

}  // namespace vesiq::data
