#pragma once
// Decoded pictures in memory: PNG decoding (libpng) and bicubic resizing
// (stb_image_resize). Pixels are always 8-bit RGBA, row by row, no padding.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tk/error.hpp"

namespace vesiq::tk {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    // The four channels of one pixel.
    std::span<const std::uint8_t, 4> pixel(int x, int y) const {
        return std::span<const std::uint8_t, 4>(rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4, 4);
    }
};

// Decodes a whole PNG file held in memory (any colour type and bit depth)
// to 8-bit RGBA; an opaque picture gets alpha 255. Throws Error on data
// that is no PNG or is damaged.
Image decode_png(std::span<const std::uint8_t> png);

// Reads and decodes a PNG file. Throws Error naming the file when it cannot.
Image read_png(const std::string& path);

// Resizes to width x height with a bicubic (Catmull-Rom) filter, alpha
// weighted. Both sizes must be at least 1.
Image resize(const Image& image, int width, int height);

}  // namespace vesiq::tk
