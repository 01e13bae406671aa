#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /) and "=" padding.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesiq::app {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Decodes padded Base64. Line breaks and other ASCII white space are
// skipped. Throws std::invalid_argument naming the position of the first
// character that does not belong, or when the text ends in the middle of a
// group.
std::vector<std::uint8_t> base64_decode(std::string_view text);

}  // namespace vesiq::app
