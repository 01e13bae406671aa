/*
 * Turns a channel name into a valid, unused sheet name. The name is decoded to code points, and
 * forbidden characters and a leading apostrophe become "-". It is then cut so that, together with
 * the suffix, it fits in 31 UTF-16 units. If the result equals a taken name under the simple case
 * fold, numbered suffixes are tried from 2 upward. Case folding covers ASCII, Latin-1, Latin
 * Extended-A, Greek and Cyrillic capitals; other code points compare as they are.
 */
#include "workbook/sheet_names.hpp"

#include "base/utf8.hpp"

#include <cstdint>

namespace vesiq::workbook {

namespace {

constexpr std::size_t kMaxSheetName = 31;

// Writes one code point as 1 to 4 UTF-8 bytes, the count chosen by its range.
void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Code points above the Basic Multilingual Plane take a surrogate pair in UTF-16, so they count as
// 2.
std::size_t units(char32_t c) { return c >= 0x10000 ? 2 : 1; }

bool forbidden(char32_t c) {
  switch (c) {
    case ':': case '\\': case '/': case '?': case '*': case '[': case ']':
      return true;
    default:
      return c < 0x20 || c == 0x7F;
  }
}

char32_t fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0x80) return c;
  // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals and has no lowercase.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1 capitals
  // In most of this block a capital is even and its lowercase follows it; in the two odd_pairs
  // runs the capital is odd. The listed exceptions are returned unchanged.
  if (c >= 0x100 && c <= 0x17F) {                             // Latin Extended-A pairs
    const bool odd_pairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) return c;
    if (odd_pairs) return (c % 2 == 1) ? c + 1 : c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek capitals
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic capitals
  // Cyrillic capitals 0x400 to 0x40F fold to their lowercase forms 0x450 to 0x45F.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

std::u32string folded(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const base::Utf8Char ch = base::decode_utf8(s, i);
    out += fold(ch.code);
    i += ch.bytes;
  }
  return out;
}

bool is_taken(const std::string& name, const std::vector<std::string>& taken) {
  for (const std::string& t : taken) {
    if (same_sheet_name(name, t)) return true;
  }
  return false;
}

// The channel name with forbidden characters replaced, as code points.
std::u32string cleaned(std::string_view name) {
  std::u32string out;
  for (std::size_t i = 0; i < name.size();) {
    const base::Utf8Char ch = base::decode_utf8(name, i);
    i += ch.bytes;
    // out is empty only before the first character is added, so only a leading apostrophe is
    // replaced.
    const bool leading_apostrophe = out.empty() && ch.code == '\'';
    out += (forbidden(ch.code) || leading_apostrophe) ? U'-' : ch.code;
  }
  return out;
}

// The first characters of `name` that fit into `limit` UTF-16 units.
std::string shortened(const std::u32string& name, std::size_t limit) {
  std::string out;
  std::size_t used = 0;
  for (char32_t c : name) {
    // Stops at the first character that would pass the limit, so a surrogate pair is never split
    // and later, shorter characters are not squeezed in.
    if (used + units(c) > limit) break;
    used += units(c);
    encode(c, out);
  }
  return out;
}

}  // namespace

std::size_t sheet_name_length(std::string_view name) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < name.size();) {
    const base::Utf8Char ch = base::decode_utf8(name, i);
    n += units(ch.code);
    i += ch.bytes;
  }
  return n;
}

bool same_sheet_name(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

std::string channel_sheet_name(std::string_view channel_name,
                               const std::vector<std::string>& taken) {
  const std::string suffix = " Stats";
  const std::u32string name = cleaned(channel_name);
  // " Stats" is 6 units, so the channel name keeps at most 25.
  std::string candidate = shortened(name, kMaxSheetName - suffix.size()) + suffix;
  // Each try cuts the name again to make room for the longer suffix; " Stats (10)" is 11 units,
  // leaving 20 for the name.
  for (int n = 2; is_taken(candidate, taken); ++n) {
    const std::string numbered = suffix + " (" + std::to_string(n) + ")";
    candidate = shortened(name, kMaxSheetName - numbered.size()) + numbered;
  }
  return candidate;
}

}  // namespace vesiq::workbook
