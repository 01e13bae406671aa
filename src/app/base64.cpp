/*
 * Encodes bytes to padded Base64 and decodes it back through one 256-entry lookup table, built at
 * compile time, that maps each character to its six-bit value or to a marker for padding, white
 * space or a character that does not belong. The decoder collects four characters per group and
 * throws on the first fault, naming its 1-based position.
 */
#include "app/base64.hpp"

#include <array>
#include <stdexcept>

namespace vesiq::app {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int invalid = -1;
constexpr int padding = -2;
constexpr int space = -3;

// Every byte starts as invalid; the alphabet's characters then get their index, '=' the padding
// marker and ASCII white space the skip marker.
constexpr std::array<int, 256> make_table() {
    std::array<int, 256> table{};
    for (int& v : table) v = invalid;
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    table['='] = padding;
    for (char c : {' ', '\t', '\n', '\r', '\v', '\f'}) table[static_cast<unsigned char>(c)] = space;
    return table;
}

constexpr std::array<int, 256> table = make_table();

[[noreturn]] void bad(std::string_view what, std::size_t position) {
    // The position is zero-based; the message shows it plus one.
    throw std::invalid_argument("Base64 text: " + std::string(what) + " at character " + std::to_string(position + 1));
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Each full triple packs into 24 bits and is written as four 6-bit indices, from the top bits
    // down.
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(v >> shift) & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and "==", two leftover bytes give three characters
    // and "=".
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> base64_decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int filled = 0;        // characters of the current group of four
    int pad = 0;           // "=" seen in the current group
    bool finished = false;  // a padded group ended the data
    for (std::size_t i = 0; i < text.size(); ++i) {
        int v = table[static_cast<unsigned char>(text[i])];
        if (v == space) continue;
        if (v == invalid) {
            std::string what = "'";
            what += text[i];
            bad(what + "' is not a Base64 character", i);
        }
        if (finished) bad("data after the closing padding", i);
        if (v == padding) {
            // A '=' is accepted only as the third or fourth character of a group.
            if (filled < 2) bad("misplaced '='", i);
            ++pad;
            // Padding adds zero bits, so the group still fills 24 bits.
            v = 0;
        } else if (pad > 0) {
            bad("data after '='", i);
        }
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++filled == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            // Two '=' keep one byte, one '=' keeps two bytes, none keeps all three.
            if (pad < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
            if (pad < 1) out.push_back(static_cast<std::uint8_t>(group));
            // A padded group must be the last one, so any later non-space character is rejected.
            finished = pad > 0;
            group = 0;
            filled = 0;
            pad = 0;
        }
    }
    if (filled != 0) bad("text ends inside a group of four", text.size() - 1);
    return out;
}

}  // namespace vesiq::app
