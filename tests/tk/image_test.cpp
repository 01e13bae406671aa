// PNG decoding to RGBA and bicubic resizing.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "tk/image.hpp"

namespace vesiq::tk {
namespace {

// Encodes pixels given in `format` as a PNG in memory.
std::vector<std::uint8_t> encode(int width, int height, png_uint_32 format, const std::vector<std::uint8_t>& pixels,
                                 const std::vector<std::uint8_t>& colormap = {}) {
    // The simplified libpng API needs the struct zeroed and its version set before writing;
    // colormap_entries counts RGB triples, so the 6-byte palette below gives 2 entries.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
    // The first call only works out the encoded size; the second encodes into a buffer of that
    // size and sets size to the bytes really written, so the buffer is trimmed to them.
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0,
                                                colormap.empty() ? nullptr : colormap.data()));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0,
                                          colormap.empty() ? nullptr : colormap.data()));
    out.resize(size);
    return out;
}

// Every pixel gets the same four RGBA bytes, appended pixel by pixel.
Image solid(int width, int height, std::array<std::uint8_t, 4> rgba) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
    return image;
}

TEST(DecodePng, EveryColourTypeBecomesRgba) {
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<std::uint8_t> pixels;  // 2 x 1 pixels in `format`
        std::vector<std::uint8_t> colormap;
        std::vector<std::uint8_t> expected;  // RGBA
    };
    // Gray and palette input gain alpha 255, gray is copied into all three colour channels, and
    // palette indices 1 and 0 pick the second and first triples.
    const std::vector<Case> cases = {
        {"gray", PNG_FORMAT_GRAY, {0, 200}, {}, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"gray+alpha", PNG_FORMAT_GA, {10, 0, 250, 128}, {}, {10, 10, 10, 0, 250, 250, 250, 128}},
        {"rgb", PNG_FORMAT_RGB, {255, 0, 0, 1, 2, 3}, {}, {255, 0, 0, 255, 1, 2, 3, 255}},
        {"rgba", PNG_FORMAT_RGBA, {9, 8, 7, 6, 250, 251, 252, 253}, {}, {9, 8, 7, 6, 250, 251, 252, 253}},
        {"palette", PNG_FORMAT_RGB_COLORMAP, {1, 0}, {10, 20, 30, 40, 50, 60}, {40, 50, 60, 255, 10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = decode_png(encode(2, 1, c.format, c.pixels, c.colormap));
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.rgba, c.expected);
    }
}

TEST(DecodePng, DamagedDataThrows) {
    // 4 x 4 RGB pixels take 48 bytes, all set to 77.
    std::vector<std::uint8_t> good = encode(4, 4, PNG_FORMAT_RGB, std::vector<std::uint8_t>(48, 77));
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> corrupt = good;
    // Bytes between offset 40 and the last 12 are altered, leaving the start of the file as
    // written.
    for (std::size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5a;
    EXPECT_THROW(decode_png({}), Error);
    EXPECT_THROW(decode_png(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'}), Error);
    EXPECT_THROW(decode_png(truncated), Error);
    EXPECT_THROW(decode_png(corrupt), Error);
    EXPECT_NO_THROW(decode_png(good));
}

TEST(ReadPng, MissingFileNamesThePath) {
    try {
        read_png("/nonexistent/figure.png");
        FAIL() << "no exception";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/figure.png"), std::string::npos);
    }
}

// Whatever the filter, a uniform picture must stay uniform, whether shrunk to one pixel or grown
// on one axis while shrunk on the other.
TEST(Resize, GivesTheAskedSizeAndKeepsFlatColours) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {127, 127}, {300, 7}, {13, 400}}) {
        Image out = resize(solid(50, 40, {200, 100, 50, 255}), w, h);
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, h);
        ASSERT_EQ(out.rgba.size(), static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < out.rgba.size(); i += 4)
            ASSERT_EQ(std::vector<std::uint8_t>(out.rgba.begin() + i, out.rgba.begin() + i + 4),
                      (std::vector<std::uint8_t>{200, 100, 50, 255}));
    }
}

TEST(Resize, IsBicubicAndWeighsByAlpha) {
    // A step from black to white: a cubic filter overshoots on both sides,
    // a linear one never does.
    Image step{16, 1, {}};
    for (int x = 0; x < 16; ++x) {
        std::uint8_t v = x < 8 ? 40 : 215;
        step.rgba.insert(step.rgba.end(), {v, v, v, 255});
    }
    // Growing 16 pixels to 64 puts several output pixels near the step between 40 and 215, where a
    // cubic kernel goes past both levels.
    Image up = resize(step, 64, 1);
    int lowest = 255, highest = 0;
    for (int x = 0; x < 64; ++x) {
        lowest = std::min<int>(lowest, up.pixel(x, 0)[0]);
        highest = std::max<int>(highest, up.pixel(x, 0)[0]);
    }
    EXPECT_LT(lowest, 40);
    EXPECT_GT(highest, 215);

    // Fully transparent red beside opaque blue: no red may bleed into blue.
    Image mixed{8, 1, {}};
    // Even pixels are fully transparent red, odd ones opaque blue.
    for (int x = 0; x < 8; ++x)
        mixed.rgba.insert(mixed.rgba.end(), x % 2 ? std::initializer_list<std::uint8_t>{0, 0, 255, 255}
                                                  : std::initializer_list<std::uint8_t>{255, 0, 0, 0});
    // Each output pixel mixes both kinds; weighting colour by alpha lets the transparent red add
    // nothing, so red stays near 0 and blue near 255.
    Image down = resize(mixed, 2, 1);
    for (int x = 0; x < 2; ++x) {
        EXPECT_LE(down.pixel(x, 0)[0], 2);
        EXPECT_GE(down.pixel(x, 0)[2], 250);
    }
}

TEST(Resize, RefusesEmptySizes) {
    Image image = solid(4, 4, {1, 2, 3, 4});
    EXPECT_THROW(resize(image, 0, 5), Error);
    EXPECT_THROW(resize(image, 5, -1), Error);
    EXPECT_THROW(resize(Image{}, 5, 5), Error);
    // It claims 4 x 4 pixels, which need 64 bytes, yet holds 3.
    Image lying{4, 4, {1, 2, 3}};
    EXPECT_THROW(resize(lying, 2, 2), Error);
}

}  // namespace
}  // namespace vesiq::tk
