#pragma once
// UTF-8 text, checked one way everywhere: a character is valid when it is
// the shortest form of a code point up to U+10FFFF that is no surrogate.
//
//   is_utf8("Zürich")                 // true
//   valid_utf8("bad \xff byte")       // "bad \uFFFD byte"
//   decode_utf8("é", 0)               // {U'é', 2}
//   utf8_length("é1")                 // 2 characters

#include <cstddef>
#include <string>
#include <string_view>

namespace vesiq::base {

// The byte length of the valid character at `at`, or 0 for a malformed byte.
std::size_t utf8_char_length(std::string_view text, std::size_t at);

bool is_utf8(std::string_view text);

// The text with every malformed byte replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

struct Utf8Char {
    char32_t code;      // U+FFFD for a malformed byte
    std::size_t bytes;  // 1 for a malformed byte
};
Utf8Char decode_utf8(std::string_view text, std::size_t at);

// Characters of valid UTF-8 text (bytes that do not continue a character).
std::size_t utf8_length(std::string_view text);

}  // namespace vesiq::base
