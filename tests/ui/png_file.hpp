#pragma once
// Writes RGBA pictures as PNG files for the viewer tests (libpng, no other
// part of the program involved).

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tk/image.hpp"

namespace vesiq::ui::testing {

// A picture whose every pixel differs from its neighbours in a smooth way,
// so that resizing it twice gives other pixels than resizing it once.
inline tk::Image pattern(int width, int height) {
    tk::Image image{width, height, {}};
    image.rgba.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto wave = [](int v, int period) { return static_cast<std::uint8_t>((v * 255 / period) % 256); };
            image.rgba.insert(image.rgba.end(),
                              {wave(x, 37), wave(y, 23), wave(x + 2 * y, 11), 255});
        }
    return image;
}

inline void write_png(const std::string& path, const tk::Image& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("libpng failed on " + path);
    }
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

}  // namespace vesiq::ui::testing
