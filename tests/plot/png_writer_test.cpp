#include "plot/png_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "plot/figure.hpp"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>
#include "plot_test_util.hpp"

namespace vesiq::plot {
namespace {

using testing::decode_png;
using testing::png_chunks;
using testing::read_file;
using testing::ScratchDir;

// Pixels that neither repeat from row to row nor compress to nothing, with
// long runs here and there like a figure's.
std::uint8_t sample(int x, int y, int c) {
  if ((y / 37) % 3 == 0) return static_cast<std::uint8_t>(40 * c + 7);  // flat bands
  std::uint32_t z = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                    static_cast<std::uint32_t>(c) * 83492791u;
  z ^= z >> 13;
  z *= 0x5bd1e995u;
  return static_cast<std::uint8_t>(z >> 24);
}

void write(const std::filesystem::path& path, int width, int height, const PngSettings& settings) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  write_png(
      f, width, height,
      [&](int y, std::uint8_t* row) {
        for (int x = 0; x < width; ++x)
          for (int c = 0; c < 4; ++c) row[4 * x + c] = sample(x, y, c);
      },
      settings);
  std::fclose(f);
}

// Sizes: one pixel; one row; a single deflate block; many blocks (a picture
// over 16 MiB is cut in blocks of 4 MiB: a line of 6,001 bytes gives 698 rows
// a block, so 3,000 rows are five blocks, the last one short) at each end of
// the compression levels.
TEST(PngWriter, DecodesToTheRowsGivenAtEverySizeAndLevel) {
  ScratchDir dir;
  struct Case {
    int width, height, level;
  };
  for (const Case c : {Case{1, 1, 6}, Case{300, 1, 6}, Case{64, 40, 6}, Case{1500, 3000, 6}, Case{1500, 3000, 0},
                       Case{1500, 3000, 9}, Case{5000, 300, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " level " + std::to_string(c.level));
    const auto path = dir.path() / "rows.png";
    write(path, c.width, c.height, {.dpi = 300, .compression_level = c.level});
    const RasterImage image = decode_png(path);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    std::size_t wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < 4; ++k)
          wrong += image.rgba[(static_cast<std::size_t>(y) * c.width + x) * 4 + k] != sample(x, y, k);
    EXPECT_EQ(wrong, 0u);
  }
}

// The quick checksum against zlib's on what it must get right: runs of zeros
// of every length around its 8- and 32-byte steps, dense bytes (all 0xff,
// the largest sums), both mixed, across its 2^20-byte reduction step, and
// continued from a checksum other than the initial one.
TEST(PngWriter, SparseAdlerMatchesZlib) {
  struct Case {
    const char* name;
    std::size_t length;
    std::uint8_t (*byte)(std::size_t i);
  };
  const auto zeros = [](std::size_t) -> std::uint8_t { return 0; };
  const auto full = [](std::size_t) -> std::uint8_t { return 0xff; };
  const auto sparse = [](std::size_t i) -> std::uint8_t {
    return (i * 2654435761u) % 97 < 3 ? static_cast<std::uint8_t>(i * 31 + 1) : 0;
  };
  const auto runs = [](std::size_t i) -> std::uint8_t { return (i / 13) % 5 == 0 ? 0 : static_cast<std::uint8_t>(i); };
  std::vector<Case> cases;
  for (std::size_t n : {0, 1, 7, 8, 9, 31, 32, 33, 40, 63, 64, 65, 1000}) {
    cases.push_back({"zeros", n, zeros});
    cases.push_back({"0xff", n, full});
    cases.push_back({"sparse", n, sparse});
    cases.push_back({"runs", n, runs});
  }
  for (std::size_t n : {(std::size_t{1} << 20) - 1, (std::size_t{1} << 20) + 13, (std::size_t{3} << 20) + 5}) {
    cases.push_back({"0xff", n, full});
    cases.push_back({"sparse", n, sparse});
    cases.push_back({"runs", n, runs});
  }
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data(c.length + 3);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = c.byte(i);
    for (std::size_t offset : {0, 3}) {  // also unaligned
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.length) + " bytes at +" + std::to_string(offset));
      const std::uint8_t* p = data.data() + offset;
      EXPECT_EQ(adler32_sparse(1, p, c.length), adler32_z(1, p, c.length));
      EXPECT_EQ(adler32_sparse(0xfff0fff0u, p, c.length), adler32_z(0xfff0fff0u, p, c.length));
    }
  }
}

TEST(PngWriter, LargeImageIsSplitIntoSeveralIdatChunksWithResolutionAndSoftware) {
  ScratchDir dir;
  const auto path = dir.path() / "big.png";
  write(path, 1500, 3000, {.dpi = 300});
  const std::string file = read_file(path);
  std::size_t idats = 0;
  for (std::size_t at = file.find("IDAT"); at != std::string::npos; at = file.find("IDAT", at + 4)) ++idats;
  EXPECT_GE(idats, 4u);
  const auto chunks = png_chunks(file);
  ASSERT_TRUE(chunks.count("pHYs"));
  const std::string& phys = chunks.at("pHYs");
  ASSERT_EQ(phys.size(), 9u);
  const auto be32 = [&](std::size_t i) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(phys[i])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(phys[i + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(phys[i + 2])) << 8) |
           static_cast<unsigned char>(phys[i + 3]);
  };
  EXPECT_EQ(be32(0), 11811u);  // 300 dpi in pixels per metre
  EXPECT_EQ(be32(4), 11811u);
  EXPECT_EQ(phys[8], 1);
  EXPECT_EQ(chunks.at("tEXt"), std::string("Software\0vesiq", 14));
  EXPECT_TRUE(chunks.count("IEND"));

  // Every chunk's CRC (over type and data) is right, the IDAT chunks before
  // the last included: a reader that checks them refuses the file otherwise.
  std::size_t checked = 0;
  for (std::size_t at = 8; at + 12 <= file.size(); ++checked) {
    const auto u32 = [&](std::size_t i) {
      return (static_cast<std::uint32_t>(static_cast<unsigned char>(file[i])) << 24) |
             (static_cast<std::uint32_t>(static_cast<unsigned char>(file[i + 1])) << 16) |
             (static_cast<std::uint32_t>(static_cast<unsigned char>(file[i + 2])) << 8) |
             static_cast<unsigned char>(file[i + 3]);
    };
    const std::uint32_t length = u32(at);
    ASSERT_LE(at + 12 + length, file.size());
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + at + 4), length + 4);
    EXPECT_EQ(static_cast<std::uint32_t>(crc), u32(at + 8 + length)) << file.substr(at + 4, 4) << " at " << at;
    at += 12 + length;
  }
  EXPECT_GE(checked, idats + 4);
}

// Complete streams made to go on and laid end to end inflate as one stream to
// their data: stored blocks (level 0), fixed and dynamic codes, streams of
// many blocks, and a last stream left as it is.
TEST(PngWriter, ContinuedDeflateStreamsInflateAsOne) {
  struct Piece {
    const char* name;
    std::size_t length;
    int level;
  };
  const Piece pieces[] = {{"tiny (fixed codes)", 5, 6},    {"stored", 70000, 0},     {"fast", 300000, 1},
                          {"default", 2000000, 6},        {"empty", 0, 6},          {"best", 150000, 12},
                          {"one byte, stored", 1, 0},     {"last", 90000, 6}};
  std::vector<std::uint8_t> data, stream;
  std::size_t seed = 0;
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.name);
    std::vector<std::uint8_t> bytes(piece.length);
    for (std::size_t i = 0; i < bytes.size(); ++i, ++seed)
      bytes[i] = sample(static_cast<int>(seed % 977), static_cast<int>(seed / 977), static_cast<int>(seed % 4));
    data.insert(data.end(), bytes.begin(), bytes.end());
    libdeflate_compressor* c = libdeflate_alloc_compressor(piece.level);
    ASSERT_NE(c, nullptr);
    std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(c, bytes.size()) + 8);
    std::size_t n = libdeflate_deflate_compress(c, bytes.data(), bytes.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    ASSERT_GT(n, 0u);
    if (&piece != &pieces[std::size(pieces) - 1]) {
      const std::size_t continued = continue_deflate_stream(out.data(), n);
      EXPECT_LE(continued, n + 5);
      n = continued;
    }
    stream.insert(stream.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
  }
  z_stream z{};
  ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
  std::vector<std::uint8_t> inflated(data.size() + 16);
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = inflated.data();
  z.avail_out = static_cast<uInt>(inflated.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);  // nothing after the one final block
  inflated.resize(inflated.size() - z.avail_out);
  inflateEnd(&z);
  EXPECT_TRUE(inflated == data);
}

TEST(PngWriter, ContinuingNoDeflateStreamThrows) {
  std::vector<std::uint8_t> reserved_type = {0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // block type 3
  std::vector<std::uint8_t> cut_short = {0x00, 0x10, 0x00, 0xef, 0xff, 'a', 0, 0, 0, 0, 0};  // 16 bytes stored, 1 given
  std::vector<std::uint8_t> bad_lengths = {0x01, 0x05, 0x00, 0xfb, 0xff, 'a', 'b', 'c', 'd', 'e'};  // LEN and NLEN disagree
  EXPECT_THROW(continue_deflate_stream(reserved_type.data(), 1), std::runtime_error);
  EXPECT_THROW(continue_deflate_stream(cut_short.data(), 6), std::runtime_error);
  EXPECT_THROW(continue_deflate_stream(bad_lengths.data(), 10), std::runtime_error);
}

TEST(PngWriter, FailingRowSourcePropagatesItsError) {
  ScratchDir dir;
  std::FILE* f = std::fopen((dir.path() / "x.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_THROW(write_png(
                   f, 2000, 2000,
                   [](int y, std::uint8_t* row) {
                     if (y == 1500) throw std::runtime_error("no more rows");
                     row[0] = static_cast<std::uint8_t>(y);
                   },
                   {}),
               std::runtime_error);
  std::fclose(f);
}

// Decodes an 8-bit RGBA file row by row with libpng's sequential reader. The file is closed
// by the caller, outside the frame that libpng may long-jump back into.
RasterImage read_rows(std::FILE* f) {
  RasterImage out;
  png_structp png = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp msg) {
        ADD_FAILURE() << "libpng: " << msg;
        png_longjmp(p, 1);
      },
      nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return RasterImage{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    png_read_row(png, out.rgba.data() + static_cast<std::size_t>(y) * out.width * 4, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

RasterImage read_rows(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return RasterImage{};
  RasterImage out = read_rows(f);
  std::fclose(f);
  return out;
}

// A figure saved in strips decodes to the pixels of the same figure rendered
// in one piece.
TEST(PngWriter, SavedFigureDecodesToItsRenderedPixels) {
  ScratchDir dir;
  Figure fig({.width_in = 4, .height_in = 3, .dpi = 150});
  Axes& ax = fig.add_axes();
  std::vector<double> x, y;
  for (int i = 0; i < 400; ++i) {
    x.push_back(i % 37);
    y.push_back((i * 7919) % 101);
  }
  ax.scatter(x, y, {.alpha = 0.5});
  ax.set_title("Scatter");
  const RasterImage rendered = fig.render();
  const auto path = dir.path() / "figure.png";
  fig.save(path, {.strips = {.max_strip_bytes = 64 * 1024}});
  const RasterImage decoded = read_rows(path);
  ASSERT_EQ(decoded.width, rendered.width);
  ASSERT_EQ(decoded.height, rendered.height);
  EXPECT_TRUE(decoded.rgba == rendered.rgba);
}

}  // namespace
}  // namespace vesiq::plot
