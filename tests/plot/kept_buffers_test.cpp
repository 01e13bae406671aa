// Picture memory kept between pictures on a thread: a later picture drawn into
// kept memory must not show anything of the one before, and nothing is kept
// outside a KeepBuffers.

#include "plot/kept_buffers.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plot/png_writer.hpp"
#include "plot/raster_strips.hpp"
#include "plot_test_util.hpp"

namespace vesiq::plot {
namespace {

using testing::read_file;
using testing::ScratchDir;

constexpr int kWidth = 700, kHeight = 300;

// Every row of a picture drawn through strips of a few rows.
std::vector<std::uint8_t> rows_of(const StripRaster::Draw& draw) {
  StripRaster raster(kWidth, kHeight, draw, {.max_strip_bytes = std::size_t{kWidth} * 4 * 37});
  std::vector<std::uint8_t> all;
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* row = raster.row(y);
    all.insert(all.end(), row, row + kWidth * 4);
  }
  return all;
}

void paint_all_red(cairo_t* cr) {
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
}

// Leaves most pixels untouched: they must come out transparent.
void one_blue_square(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 100.5, 40.25, 80, 190);
  cairo_fill(cr);
}

std::string png_of(const std::filesystem::path& path, std::uint8_t shade) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (!f) return {};
  // Over 16 MiB, so that the writer works in blocks it can keep.
  write_png(
      f, 3000, 1600,
      [&](int y, std::uint8_t* row) {
        for (int x = 0; x < 3000; ++x)
          for (int c = 0; c < 4; ++c) row[4 * x + c] = static_cast<std::uint8_t>((x * 7 + y * 3 + c) ^ shade);
      },
      {});
  std::fclose(f);
  return read_file(path);
}

TEST(KeepBuffers, APictureInKeptMemoryIsTheSameAsInFreshMemory) {
  const std::vector<std::uint8_t> fresh_square = rows_of(one_blue_square);
  ScratchDir dir;
  const std::string fresh_png = png_of(dir / "fresh.png", 0);
  {
    const KeepBuffers keep;
    EXPECT_TRUE(keeping_buffers());
    {
      const KeepBuffers nested;  // the outer one still keeps after it
    }
    EXPECT_TRUE(keeping_buffers());
    rows_of(paint_all_red);
    EXPECT_EQ(rows_of(one_blue_square), fresh_square);
    png_of(dir / "other.png", 0x5a);
    EXPECT_EQ(png_of(dir / "again.png", 0), fresh_png);
  }
  EXPECT_FALSE(keeping_buffers());
  rows_of(paint_all_red);
  EXPECT_EQ(rows_of(one_blue_square), fresh_square);
}

}  // namespace
}  // namespace vesiq::plot
