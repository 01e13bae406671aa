// Decoding PNG rows straight into a resize: the same picture as decoding
// whole and resizing, for every colour type, scale and edge.

#include "tk/streamed_resize.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vesiq::tk {
namespace {

std::vector<std::uint8_t> encode(int width, int height, png_uint_32 format, const std::vector<std::uint8_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// Smooth waves with sharp steps and, in RGBA, transparent patches.
std::vector<std::uint8_t> picture(int width, int height, int channels) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v[4] = {static_cast<std::uint8_t>((x * 255 / 37) % 256),
                                       static_cast<std::uint8_t>(x > width / 2 ? 230 : 20),
                                       static_cast<std::uint8_t>((x + 3 * y) % 256),
                                       static_cast<std::uint8_t>((x / 9 + y / 7) % 3 == 0 ? 0 : 255)};
            if (channels == 1) px.push_back(v[0]);
            else px.insert(px.end(), v, v + channels);
        }
    return px;
}

int worst_difference(const Image& a, const Image& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        if (a.rgba[i + 3] == 0 && b.rgba[i + 3] == 0) continue;  // colour of nothing
        for (std::size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.rgba[i + c] - b.rgba[i + c]));
    }
    return worst;
}

TEST(DecodePngResized, MatchesDecodingWholeThenResizing) {
    struct Format {
        const char* name;
        png_uint_32 format;
        int channels;
    };
    const Format formats[] = {{"gray", PNG_FORMAT_GRAY, 1}, {"rgb", PNG_FORMAT_RGB, 3}, {"rgba", PNG_FORMAT_RGBA, 4}};
    struct Scale {
        int width, height;
    };
    const Scale scales[] = {{63, 21}, {180, 60}, {311, 97}, {17, 150}, {1, 1}, {600, 5}};
    for (const Format& f : formats) {
        const std::vector<std::uint8_t> png = encode(180, 60, f.format, picture(180, 60, f.channels));
        const PictureSize size = png_size(png);
        EXPECT_EQ(size.width, 180);
        EXPECT_EQ(size.height, 60);
        const Image whole = decode_png(png);
        for (const Scale& s : scales) {
            SCOPED_TRACE(std::string(f.name) + " to " + std::to_string(s.width) + " x " + std::to_string(s.height));
            const Image streamed = decode_png_resized(png, s.width, s.height);
            ASSERT_EQ(streamed.width, s.width);
            ASSERT_EQ(streamed.height, s.height);
            ASSERT_EQ(streamed.rgba.size(), static_cast<std::size_t>(s.width) * s.height * 4);
            EXPECT_LE(worst_difference(streamed, resize(whole, s.width, s.height)), 2);
        }
        // The full size: the picture itself.
        EXPECT_LE(worst_difference(decode_png_resized(png, 180, 60), whole), 1);
    }
}

TEST(DecodePngResized, DamagedOrEmptyDataThrow) {
    const std::vector<std::uint8_t> good = encode(40, 30, PNG_FORMAT_RGB, picture(40, 30, 3));
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> corrupt = good;
    for (std::size_t i = 60; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5a;
    EXPECT_THROW(png_size({}), Error);
    EXPECT_THROW(decode_png_resized({}, 10, 10), Error);
    EXPECT_THROW(decode_png_resized(truncated, 10, 10), Error);
    EXPECT_THROW(decode_png_resized(corrupt, 10, 10), Error);
    EXPECT_THROW(decode_png_resized(good, 0, 10), Error);
    EXPECT_NO_THROW(decode_png_resized(good, 10, 10));
    EXPECT_THROW(read_file("/nonexistent/figure.png"), Error);
}

}  // namespace
}  // namespace vesiq::tk
