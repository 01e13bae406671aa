// Colour texts.

#include "plot/color.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vesiq::plot {
namespace {

// One entry of the name table: a lower-case name and its colour packed as 0xRRGGBB, unpacked by
// from_rgb.
struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};

// The CSS colour names, sorted for binary search.
constexpr NamedColor kCssColors[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},};

// Splits a packed 0xRRGGBB value into three 0..1 components by shifting out each byte; alpha keeps
// Color's default of 1. Example: 0x0000ff gives (0, 0, 1).
constexpr Color from_rgb(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// Colours returned by light_cycle and by the names "c0".."c9"; its order is also the order of
// kTabNames, so "tab:<name>" and "c<i>" pick from the same list.
constexpr std::array<Color, 10> kLightCycle = {
    from_rgb(0x1f77b4), from_rgb(0xff7f0e), from_rgb(0x2ca02c), from_rgb(0xd62728),
    from_rgb(0x9467bd), from_rgb(0x8c564b), from_rgb(0xe377c2), from_rgb(0x7f7f7f),
    from_rgb(0xbcbd22), from_rgb(0x17becf)};

// Colours returned by dark_cycle; no colour name reaches them.
constexpr std::array<Color, 10> kDarkCycle = {
    from_rgb(0x8dd3c7), from_rgb(0xfeffb3), from_rgb(0xbfbbd9), from_rgb(0xfa8174),
    from_rgb(0x81b1d2), from_rgb(0xfdb462), from_rgb(0xb3de69), from_rgb(0xbc82bd),
    from_rgb(0xccebc4), from_rgb(0xffed6f)};

// Names accepted after "tab:", each at the index of its colour in kLightCycle.
constexpr std::array<std::string_view, 10> kTabNames = {
    "blue", "orange", "green", "red", "purple", "brown", "pink", "gray", "olive", "cyan"};

// Value of one hex digit, or -1 when the character is none. Only lower-case letters count, which
// is enough because parse_color lowers the text before any parsing.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads six or eight hex digits as two-digit bytes (red, green, blue, optional alpha), or three
// digits as one digit per channel; any other length, or any non-hex character, yields nullopt.
std::optional<Color> parse_hex(std::string_view h) {
  // h is lower-case, without the '#'.
  auto byte = [&](std::size_t i) {
    // Combines the pair at i and i+1 into 0..255, or -1 when either digit is invalid, so the
    // caller can reject the whole text with one check.
    int hi = hex_digit(h[i]), lo = hex_digit(h[i + 1]);
    return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
  };
  if (h.size() == 6 || h.size() == 8) {
    // Without the alpha pair the opacity byte is 255, that is fully opaque.
    int r = byte(0), g = byte(2), b = byte(4), a = h.size() == 8 ? byte(6) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return std::nullopt;
    return Color{r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  }
  if (h.size() == 3) {
    int r = hex_digit(h[0]), g = hex_digit(h[1]), b = hex_digit(h[2]);
    if (r < 0 || g < 0 || b < 0) return std::nullopt;
    // Multiplying a digit by 17 repeats it: "f" is 15 × 17 = 255 and "a" is 170, so "#fa0" equals
    // "#ffaa00"; opacity stays at the constructor's default of 1.
    return Color{r * 17 / 255.0, g * 17 / 255.0, b * 17 / 255.0};
  }
  return std::nullopt;
}

// Tries each name form in turn: "none"/"transparent", single letters, "c" plus a digit, "tab:"
// names, the CSS table and finally a grey level; the first form that matches decides, and the text
// is already lower-case.
std::optional<Color> parse_name(std::string_view n) {
  if (n == "none" || n == "transparent") return Color{0, 0, 0, 0};
  // One-letter names are checked before the table, so "c" is this cyan and not the start of a
  // longer name.
  if (n.size() == 1) {
    switch (n[0]) {
      case 'k': return Color{0, 0, 0};
      case 'w': return Color{1, 1, 1};
      case 'r': return Color{1, 0, 0};
      case 'g': return Color{0, 0.5, 0};
      case 'b': return Color{0, 0, 1};
      case 'c': return Color{0, 0.75, 0.75};
      case 'm': return Color{0.75, 0, 0.75};
      case 'y': return Color{0.75, 0.75, 0};
      default: return std::nullopt;
    }
  }
  // "c" followed by one digit indexes the light cycle directly, so "c3" is its fourth colour;
  // longer texts such as "c10" fall through to the later checks and fail.
  if (n.size() == 2 && n[0] == 'c' && n[1] >= '0' && n[1] <= '9') return kLightCycle[n[1] - '0'];
  if (n.starts_with("tab:")) {
    std::string_view rest = n.substr(4);
    // Both spellings are accepted, while kTabNames holds only "gray".
    if (rest == "grey") rest = "gray";
    for (std::size_t i = 0; i < kTabNames.size(); ++i)
      if (kTabNames[i] == rest) return kLightCycle[i];
    // A "tab:" prefix with an unknown rest fails here rather than falling through to the CSS
    // names.
    return std::nullopt;
  }
  // Binary search needs kCssColors in ascending order under string_view comparison; an entry out
  // of order would make some names unfindable.
  auto it = std::lower_bound(std::begin(kCssColors), std::end(kCssColors), n,
                             [](const NamedColor& c, std::string_view key) { return c.name < key; });
  if (it != std::end(kCssColors) && it->name == n) return from_rgb(it->rgb);
  // A grey level written as a number between 0 and 1.
  double level = 0;
  // The whole text has to be a number: "0.5" gives mid grey (0.5, 0.5, 0.5), while "0.5x" (end
  // short of the text) and "1.5" (above 1) are rejected.
  auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), level);
  if (ec == std::errc() && end == n.data() + n.size() && level >= 0 && level <= 1)
    return Color{level, level, level};
  return std::nullopt;
}

}  // namespace

// Lowers the text through unsigned char, as std::tolower requires, then sends "#..." texts to the
// hex parser and everything else to the name parser; a failed parse throws, quoting the text as
// given rather than lowered.
Color parse_color(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  std::optional<Color> result;
  // The emptiness check guards lower[0]; empty text goes to parse_name, which matches nothing
  // there, so it throws.
  if (!lower.empty() && lower[0] == '#')
    result = parse_hex(std::string_view(lower).substr(1));
  else
    result = parse_name(lower);
  if (!result) throw std::invalid_argument("unknown colour '" + std::string(text) + "'");
  return *result;
}

Color::Color(std::string_view text) : Color(parse_color(text)) {}
// A null pointer is parsed as empty text and therefore throws like any unknown colour.
Color::Color(const char* text) : Color(parse_color(text ? std::string_view(text) : std::string_view())) {}
Color::Color(const std::string& text) : Color(parse_color(text)) {}

// Each of red, green and blue is clamped to 0..1, scaled to 0..255 and rounded half up, then
// written as two lower-case hex digits; opacity is ignored. Example: 0.5 gives 127.5 + 0.5 = 128,
// written "80".
std::string to_hex(const Color& color) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (double v : {color.r, color.g, color.b}) {
    // Clamping keeps byte in 0..255 so that both indices into kDigits stay in range.
    int byte = static_cast<int>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 15]);
  }
  return out;
}

// Views of the static tables, valid for the whole run of the program.
std::span<const Color> light_cycle() { return kLightCycle; }
std::span<const Color> dark_cycle() { return kDarkCycle; }

}  // namespace vesiq::plot
