/*
 * Validates UTF-8 one character at a time. utf8_char_length gives the byte length of a valid
 * character, or 0, and is_utf8, valid_utf8 and decode_utf8 step through text by that length;
 * utf8_length only counts bytes that are not continuation bytes.
 */
#include "base/utf8.hpp"

namespace vesiq::base {

std::size_t utf8_char_length(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(at);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range: no overlong form, no surrogate
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // E0 needs a second byte from A0 so that three bytes never encode below U+0800; ED stops
        // at 9F to keep out the surrogates.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // F0 starts at 90 to rule out forms below U+10000; F4 stops at 8F so that nothing exceeds
        // U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (at + n > s.size() || byte(at + 1) < lo || byte(at + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
    return n;
}

bool is_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_char_length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_char_length(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

Utf8Char decode_utf8(std::string_view s, std::size_t at) {
    const std::size_t n = utf8_char_length(s, at);
    if (n == 0) return {0xFFFD, 1};
    const unsigned char b0 = static_cast<unsigned char>(s[at]);
    if (n == 1) return {b0, 1};
    // The lead byte keeps 7 - n bits: for "é" (C3 A9), n = 2 gives C3 & 1F = 3, then (3 << 6) | 29
    // = 0xE9.
    char32_t code = b0 & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) code = (code << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
    return {code, n};
}

std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace vesiq::base
