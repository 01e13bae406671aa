// The logo: the picture kept in assets/, and the copy built into the program.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "app/base64.hpp"
#include "app/logo.hpp"

namespace vesiq::app {
namespace {

std::vector<std::uint8_t> asset() {
    std::ifstream in(VESIQ_SOURCE_DIR "/assets/logo.png", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t big_endian(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

TEST(Logo, AssetIsASquare512PixelRgbPngWithoutAlpha) {
    std::vector<std::uint8_t> png = asset();
    ASSERT_GT(png.size(), 33u);
    // Signature, then the IHDR chunk: width, height, bit depth, colour type.
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(big_endian(png, 16), 512u);
    EXPECT_EQ(big_endian(png, 20), 512u);
    EXPECT_EQ(png[24], 8);  // bits per channel
    EXPECT_EQ(png[25], 2);  // truecolour, no alpha
}

TEST(Logo, EmbeddedTextIsTheAssetInBase64) {
    std::vector<std::uint8_t> png = asset();
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(base64_decode(logo_png_base64()), png);
}

TEST(Logo, DecodesToAnOpaqueSquarePicture) {
    tk::Image logo = decode_logo();
    EXPECT_EQ(logo.width, 512);
    EXPECT_EQ(logo.height, 512);
    for (int at : {0, 256, 511}) EXPECT_EQ(logo.pixel(at, at)[3], 255);
}

}  // namespace
}  // namespace vesiq::app
