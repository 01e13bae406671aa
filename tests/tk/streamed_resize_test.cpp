// Decoding PNG rows straight into a resize: the same picture as decoding
// whole and resizing, for every colour type, scale and edge.

#include "tk/streamed_resize.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// Only a regular file is read: a FIFO named like a figure would otherwise
// block the viewer for good, and a folder is no picture.
TEST(ReadFile, RefusesWhatIsNoRegularFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vesiq_read_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path fifo = dir / "figure.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& p : {fifo, dir}) {
        try {
            read_file(p.string());
            ADD_FAILURE() << "read " << p;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

// Like a figure: flat background, bars whose rows repeat, edges a pixel
// wide, a noisy band whose rows pack worse than plain pixels, and a half
// transparent patch.
Image figure_like(int width, int height) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            std::uint8_t v[4] = {20, 22, 30, 255};  // background
            if (y > height / 3 && x % 23 < 9) v[0] = v[1] = static_cast<std::uint8_t>(60 + x / 23 * 17);  // bars
            if (x % 23 == 9) v[2] = 250;                                                                  // edges
            if (y >= height / 5 && y < height / 5 + 3) {                                                  // noise
                noise = noise * 1103515245u + 12345u;
                v[0] = static_cast<std::uint8_t>(noise >> 16);
                v[1] = static_cast<std::uint8_t>(noise >> 8);
            }
            if (x > width - 6 && y < height / 2) v[3] = static_cast<std::uint8_t>(x * 40 % 256);  // see-through
            std::memcpy(p, v, 4);
        }
    return image;
}

Image decoded_rows(const PackedPicture& packed, bool with_runs) {
    Image out{packed.width(), packed.height(),
              std::vector<std::uint8_t>(static_cast<std::size_t>(packed.width()) * packed.height() * 4)};
    std::vector<std::int32_t> run_end(static_cast<std::size_t>(packed.width()));
    for (int y = 0; y < packed.height(); ++y) {
        std::uint8_t* row = out.rgba.data() + static_cast<std::size_t>(y) * packed.width() * 4;
        if (!packed.row(y, row, with_runs ? run_end.data() : nullptr) || !with_runs) continue;
        // Every run end lies past its pixel, and the pixels up to it are equal.
        for (int x = 0; x < packed.width(); ++x) {
            const int end = run_end[static_cast<std::size_t>(x)];
            EXPECT_GT(end, x);
            EXPECT_LE(end, packed.width());
            EXPECT_EQ(std::memcmp(row + 4 * x, row + 4 * (end - 1), 4), 0) << "row " << y << ", pixel " << x;
            if (end < packed.width()) {
                EXPECT_NE(std::memcmp(row + 4 * x, row + 4 * end, 4), 0);
            }
        }
    }
    return out;
}

TEST(PackedPicture, HoldsEveryPixelInLessRoomThanDecoded) {
    const Image whole = figure_like(230, 90);
    const std::vector<std::uint8_t> png = encode(230, 90, PNG_FORMAT_RGBA, whole.rgba);
    for (const PackedPicture& packed : {PackedPicture::from_png(png), PackedPicture::from_image(whole)}) {
        ASSERT_EQ(packed.width(), 230);
        ASSERT_EQ(packed.height(), 90);
        EXPECT_EQ(decoded_rows(packed, false).rgba, whole.rgba);
        EXPECT_EQ(decoded_rows(packed, true).rgba, whole.rgba);
        // Rows equal to the one above are known as such, and only those.
        for (int y = 0; y < 90; ++y) {
            const bool same = y > 0 && std::memcmp(&whole.rgba[static_cast<std::size_t>(y) * 230 * 4],
                                                   &whole.rgba[static_cast<std::size_t>(y - 1) * 230 * 4], 230 * 4) == 0;
            EXPECT_EQ(packed.repeats_previous(y), same) << "row " << y;
        }
        EXPECT_LT(packed.bytes(), whole.rgba.size() / 4);
    }
    // Pure noise packs into no more than its pixels (and the row table).
    Image noise{97, 13, std::vector<std::uint8_t>(97 * 13 * 4)};
    for (std::size_t i = 0; i < noise.rgba.size(); ++i) noise.rgba[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    const PackedPicture packed = PackedPicture::from_image(noise);
    EXPECT_EQ(decoded_rows(packed, true).rgba, noise.rgba);
    EXPECT_LE(packed.bytes(), noise.rgba.size() + 13 * 16);
    // A gray or RGB file comes out as RGBA, as decode_png gives it.
    const std::vector<std::uint8_t> gray = encode(180, 60, PNG_FORMAT_GRAY, picture(180, 60, 1));
    EXPECT_EQ(decoded_rows(PackedPicture::from_png(gray), true).rgba, decode_png(gray).rgba);
}

TEST(PackedPicture, ResizesInBandsToTheStreamedAndReferencePictures) {
    const Image whole = figure_like(230, 90);
    const std::vector<std::uint8_t> png = encode(230, 90, PNG_FORMAT_RGBA, whole.rgba);
    const PackedPicture packed = PackedPicture::from_png(png);
    struct Scale {
        int width, height;
    };
    // Shrinking (as the viewers do), growing, one axis each way, a single
    // pixel, and fewer output rows than threads.
    const Scale scales[] = {{80, 31}, {57, 22}, {230, 90}, {460, 181}, {115, 200}, {1, 1}, {300, 2}};
    for (const Scale& s : scales) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        const Image streamed = decode_png_resized(png, s.width, s.height);
        const Image reference = resize(whole, s.width, s.height);
        const Image one = packed.resized(s.width, s.height, 1);
        ASSERT_EQ(one.width, s.width);
        ASSERT_EQ(one.height, s.height);
        EXPECT_LE(worst_difference(one, streamed), 1);
        EXPECT_LE(worst_difference(one, reference), 2);
        // The bands meet without a seam: every thread count gives the same pixels.
        for (unsigned threads : {2u, 3u, 7u, 0u}) EXPECT_EQ(packed.resized(s.width, s.height, threads).rgba, one.rgba) << threads;
    }
    EXPECT_THROW(packed.resized(0, 10), Error);
    EXPECT_THROW(PackedPicture().resized(10, 10), Error);
}

// The part from (x, y), width x height, of a picture, cut by hand.
Image cut(const Image& whole, int x, int y, int width, int height) {
    Image out{width, height, {}};
    for (int r = y; r < y + height; ++r) {
        const auto row = whole.rgba.begin() + (static_cast<std::ptrdiff_t>(r) * whole.width + x) * 4;
        out.rgba.insert(out.rgba.end(), row, row + static_cast<std::ptrdiff_t>(width) * 4);
    }
    return out;
}

TEST(PackedPicture, GivesPartsOfItselfAndOfItsResizeWithTheWholesPixels) {
    const Image whole = figure_like(230, 90);
    const PackedPicture packed = PackedPicture::from_image(whole);
    struct Part {
        int x, y, width, height;
    };
    // The whole, corners, a middle part that starts and ends inside runs, one
    // pixel, one column, one row.
    const Part parts[] = {{0, 0, 230, 90}, {0, 0, 50, 20}, {180, 70, 50, 20}, {37, 11, 101, 45},
                          {229, 89, 1, 1}, {100, 0, 1, 90}, {0, 45, 230, 1}};
    for (const Part& p : parts) {
        SCOPED_TRACE(std::to_string(p.width) + " x " + std::to_string(p.height) + " at " + std::to_string(p.x) +
                     "," + std::to_string(p.y));
        const Image part = packed.part(p.x, p.y, p.width, p.height);
        ASSERT_EQ(part.width, p.width);
        ASSERT_EQ(part.height, p.height);
        EXPECT_EQ(part.rgba, cut(whole, p.x, p.y, p.width, p.height).rgba);
    }
    // Parts of the picture resized, shrunk and grown: that part of the whole
    // resize, on any number of threads, though only the part is worked out.
    struct Resized {
        int width, height;
        Part part;
        unsigned threads;
    };
    const Resized resized_parts[] = {{80, 31, {0, 0, 80, 31}, 2}, {80, 31, {20, 5, 40, 20}, 3},
                                     {460, 181, {400, 150, 60, 31}, 0}, {460, 181, {0, 180, 460, 1}, 7},
                                     {57, 22, {56, 0, 1, 22}, 1}};
    for (const Resized& c : resized_parts) {
        const Part& p = c.part;
        SCOPED_TRACE(std::to_string(p.width) + " x " + std::to_string(p.height) + " at " + std::to_string(p.x) +
                     "," + std::to_string(p.y) + " of " + std::to_string(c.width) + " x " + std::to_string(c.height));
        const Image part = packed.resized_part(c.width, c.height, p.x, p.y, p.width, p.height, c.threads);
        ASSERT_EQ(part.width, p.width);
        ASSERT_EQ(part.height, p.height);
        EXPECT_EQ(part.rgba, cut(packed.resized(c.width, c.height, 1), p.x, p.y, p.width, p.height).rgba);
    }
    // Parts that reach past an edge, or hold no pixel.
    for (const Part& p : {Part{-1, 0, 10, 10}, Part{0, 0, 231, 1}, Part{225, 0, 6, 1}, Part{0, 85, 1, 6},
                          Part{0, 0, 0, 5}}) {
        EXPECT_THROW(packed.part(p.x, p.y, p.width, p.height), Error);
        EXPECT_THROW(packed.resized_part(230, 90, p.x, p.y, p.width, p.height), Error);
    }
    EXPECT_THROW(packed.resized_part(80, 31, 70, 0, 11, 1), Error);
    EXPECT_THROW(PackedPicture().resized_part(10, 10, 0, 0, 1, 1), Error);
}

TEST(PackedPicture, GivesAPartOfAResizeFarTooLargeToMake) {
    // Grown 20,000 times (4.6 million x 1.8 million pixels, far past what
    // memory holds): a part in the middle of one input pixel takes that
    // pixel's colour, and only the part is worked out.
    const Image whole = figure_like(230, 90);
    const PackedPicture packed = PackedPicture::from_image(whole);
    constexpr int grow = 20000;
    for (const auto& [px, py] : {std::pair{0, 0}, std::pair{117, 45}, std::pair{229, 89}}) {
        SCOPED_TRACE(std::to_string(px) + "," + std::to_string(py));
        const Image part = packed.resized_part(230 * grow, 90 * grow, px * grow + grow / 2 - 4, py * grow + grow / 2 - 4,
                                               8, 8);
        ASSERT_EQ(part.width, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(part.pixel(x, y)[c], whole.pixel(px, py)[c], 1) << x << "," << y << " channel " << c;
    }
}

TEST(PackedPicture, DamagedDataThrow) {
    const std::vector<std::uint8_t> good = encode(40, 30, PNG_FORMAT_RGB, picture(40, 30, 3));
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    EXPECT_THROW(PackedPicture::from_png({}), Error);
    EXPECT_THROW(PackedPicture::from_png(truncated), Error);
    EXPECT_THROW(PackedPicture::from_image(Image{}), Error);
}

}  // namespace
}  // namespace vesiq::tk
