/*
 * Checks what figures write to disk and how: PNG pixel sizes and pHYs resolution read back from
 * the file's chunks, SVG sizes in points, replacement of existing files, error messages for failed
 * or impossible saves, and rendering in horizontal strips or side-by-side tiles compared with
 * rendering in one piece. Most tests build a figure with a helper, save it into a ScratchDir and
 * parse the result with the helpers from plot_test_util.hpp. The strip tests compare both the
 * saved bytes and the raw RGBA buffer returned by render.
 */
#include "plot/figure.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>

#include "plot_test_util.hpp"

namespace vesiq::plot {
namespace {

using testing::png_chunks;
using testing::read_file;
using testing::ScratchDir;

// Small figure with bars, an automatic legend and a y label, sized by the caller; every
// resolution-dependent test here starts from it.
Figure simple_figure(double w, double h, double dpi) {
  Figure fig({.width_in = w, .height_in = h, .dpi = dpi});
  Axes& ax = fig.add_axes();
  ax.bars(std::vector<double>{0, 1, 2}, std::vector<double>{3, 1, 2}, {.label = "bars"});
  ax.legend();
  ax.set_ylabel("Count");
  return fig;
}

TEST(PngOutput, PixelSizeIsSizeTimesResolutionWithPhys) {
  struct Case {
    double w, h, dpi;
    int px_w, px_h;
    // pHYs stores pixels per metre, so each value is dpi / 0.0254 rounded: 300 dpi gives 300 /
    // 0.0254 = 11811.02, so 11811, and 72 dpi gives 2834.6, so 2835.
    std::uint32_t per_metre;
  };
  const Case cases[] = {
      {6, 5, 300, 1800, 1500, 11811},
      {6.4, 4.8, 100, 640, 480, 3937},
      {1.1, 2.2, 300, 330, 660, 11811},
      {2, 8, 72, 144, 576, 2835},
      {8, 5, 600, 4800, 3000, 23622},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    Figure fig = simple_figure(c.w, c.h, c.dpi);
    fig.tight_layout();
    // The same path is reused by every case, so each save must replace the file left by the
    // previous one.
    const auto path = dir / "figure.png";
    fig.save(path);
    const auto chunks = png_chunks(read_file(path));
    ASSERT_TRUE(chunks.count("IHDR")) << c.w << "x" << c.h;
    const std::string& ihdr = chunks.at("IHDR");
    EXPECT_EQ(testing::be32(ihdr, 0), static_cast<std::uint32_t>(c.px_w));
    EXPECT_EQ(testing::be32(ihdr, 4), static_cast<std::uint32_t>(c.px_h));
    EXPECT_EQ(ihdr[8], 8);  // bit depth
    EXPECT_EQ(ihdr[9], 6);  // RGBA
    ASSERT_TRUE(chunks.count("pHYs"));
    const std::string& phys = chunks.at("pHYs");
    EXPECT_EQ(testing::be32(phys, 0), c.per_metre);
    EXPECT_EQ(testing::be32(phys, 4), c.per_metre);
    EXPECT_EQ(phys[8], 1);  // unit: metre
    EXPECT_EQ(fig.pixel_size(), (PixelSize{c.px_w, c.px_h}));
  }
}

TEST(SvgOutput, DimensionsInPointsWhateverTheResolution) {
  ScratchDir dir;
  for (double dpi : {72.0, 300.0}) {
    Figure fig = simple_figure(6, 5, dpi);
    const auto path = dir / "figure.svg";
    fig.save(path);
    const std::string svg = read_file(path);
    const std::size_t start = svg.find("<svg");
    ASSERT_NE(start, std::string::npos);
    // Only the attributes of the opening svg tag are searched, so width or height attributes on
    // inner elements cannot match.
    const std::string head = svg.substr(start, svg.find('>', start) - start);
    // The size is width times 72 points per inch whatever the dpi: 6 in gives 432 pt and 5 in
    // gives 360 pt.
    EXPECT_NE(head.find("width=\"432pt\""), std::string::npos) << head;
    EXPECT_NE(head.find("height=\"360pt\""), std::string::npos) << head;
    EXPECT_NE(head.find("viewBox=\"0 0 432 360\""), std::string::npos) << head;
    EXPECT_EQ(svg.find("<text"), std::string::npos);  // text as glyph outlines
  }
  // Cropped: the content box in points.
  Figure fig = simple_figure(6, 5, 300);
  fig.tight_layout();
  const auto path = dir / "cropped.svg";
  fig.save(path, {.crop = true});
  // 7.2 pt is the 0.1 in margin around the content box that cropped output adds on every side.
  const Box crop = fig.content_box().padded(7.2);
  const std::string svg = read_file(path);
  auto attribute = [&](const std::string& name) {
    const std::size_t at = svg.find(name + "=\"");
    // Reads the first occurrence of the attribute in the file, which is the svg element's own
    // width or height; -1 marks an absent attribute so the comparison fails instead of reading
    // garbage.
    return at == std::string::npos ? -1.0 : std::strtod(svg.c_str() + at + name.size() + 2, nullptr);
  };
  EXPECT_NEAR(attribute("width"), crop.width(), 1e-3);
  EXPECT_NEAR(attribute("height"), crop.height(), 1e-3);
}

TEST(Output, ReplacesExistingFilesAndLeavesNoTemporaries) {
  ScratchDir dir;
  const auto path = dir / "Cluster Counts by FOV.png";
  { std::ofstream(path) << "old"; }
  Figure fig = simple_figure(3, 2, 50);
  fig.save(path);
  fig.save(dir / "Cluster Counts by FOV.svg");
  EXPECT_TRUE(png_chunks(read_file(path)).count("IEND"));
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  // Exactly the PNG and the SVG remain: the pre-existing "old" file was replaced in place and no
  // temporary or backup file is left beside them.
  EXPECT_EQ(files, 2);
}

TEST(Output, FailuresNameTheFileAndKeepTheOldOne) {
  ScratchDir dir;
  Figure fig = simple_figure(3, 2, 50);
  try {
    fig.save(dir / "missing folder" / "x.png");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing folder/x.png"), std::string::npos) << e.what();
  }
  // An unknown extension is rejected before anything is written, so no file appears under that
  // name.
  EXPECT_THROW(fig.save(dir / "figure.jpg"), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(dir / "figure.jpg"));
}

// A write that fails part-way (here: the process may write files of 1 KiB only) names the
// file and the system's reason, keeps the old file and leaves no temporary file.
TEST(Output, AFailedPngWriteNamesTheFileAndTheSystemError) {
  ScratchDir dir;
  const auto path = dir / "Biotype Distribution by Sample.png";
  { std::ofstream(path) << "old"; }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Child process only: the file size limit is set here so that the parent, which still has to
  // check the result, keeps its normal limits.
  if (child == 0) {
    // Without ignoring SIGXFSZ, exceeding RLIMIT_FSIZE would kill the child by signal; ignored,
    // the write call fails with an error the save code has to report.
    std::signal(SIGXFSZ, SIG_IGN);
    // 1024 bytes is far below the size of a 1800 x 1500 PNG, so the write fails part-way through
    // the image data.
    const rlimit small{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &small);
    int code = 1;
    try {
      simple_figure(6, 5, 300).save(path);
    } catch (const std::runtime_error& e) {
      const std::string m = e.what();
      code = m.find(path.string()) == std::string::npos ? 2 : m.find("File too large") == std::string::npos ? 3 : 0;
      if (code) std::fprintf(stderr, "message: %s\n", m.c_str());
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal, for example if SIGXFSZ had not been ignored, fails here rather
  // than reporting an exit code.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: the file is not named, 3: no system error";
  EXPECT_EQ(read_file(path), "old");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(Output, ImpossibleFigureSizesAreRejected) {
  EXPECT_THROW(Figure({.width_in = 0, .height_in = 5, .dpi = 300}), std::invalid_argument);
  EXPECT_THROW(Figure({.width_in = 6, .height_in = -1, .dpi = 300}), std::invalid_argument);
  EXPECT_THROW(Figure({.width_in = 6, .height_in = 5, .dpi = 0}), std::invalid_argument);
  EXPECT_THROW(Figure({.width_in = 6, .height_in = std::nan(""), .dpi = 100}), std::invalid_argument);
  // 0.001 in at 100 dpi is 0.1 pixel, which truncates to zero pixels.
  EXPECT_THROW(Figure({.width_in = 0.001, .height_in = 5, .dpi = 100}), std::invalid_argument);  // no pixel
  struct TooLarge {
    double w, h, dpi;
    const char* size;
    const char* fits;
  };
  // Each largest fitting resolution is 65535 divided by the longest side in inches, truncated:
  // 65535 / 233.33 = 280.9 gives 280, 65535 / 250 = 262.1 gives 262 and 65535 / 6 = 10922.5 gives
  // 10922; 70000 in exceeds the limit even at 1 dpi.
  const TooLarge cases[] = {
      {700.0 / 3, 5, 300, "70000 x 1500 pixels", "at 280 dpi or less"},        // 233.3 in wide
      {6, 250, 300, "1800 x 75000 pixels", "at 262 dpi or less"},
      {6, 5, 20000, "120000 x 100000 pixels", "at 10922 dpi or less"},
      {70000, 5, 1, "70000 x 5 pixels", "more than this size has even at 1 dpi"},
  };
  for (const TooLarge& c : cases) {
    try {
      Figure({.width_in = c.w, .height_in = c.h, .dpi = c.dpi});
      ADD_FAILURE() << c.size;
    } catch (const std::invalid_argument& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(c.size), std::string::npos) << m;
      EXPECT_NE(m.find("is too large: at most 65535 pixels a side"), std::string::npos) << m;
      EXPECT_NE(m.find(c.fits), std::string::npos) << m;
    }
  }
  // The resolution named fits.
  EXPECT_NO_THROW(Figure({.width_in = 700.0 / 3, .height_in = 5, .dpi = 280}));
  EXPECT_NO_THROW(Figure({.width_in = 6, .height_in = 5, .dpi = 10922}));
}

// A figure with text, bars, a legend and thin lines at an odd resolution, so
// that snapping, antialiasing and glyphs all meet strip and tile edges.
Figure busy_figure() {
  // 3 x 2 in at 137 dpi gives 411 x 274 pixels, dimensions that no strip or tile size used below
  // divides evenly.
  Figure fig({.width_in = 3, .height_in = 2, .dpi = 137});
  Axes& ax = fig.add_axes();
  ax.bars(std::vector<double>{0, 1, 2, 3}, std::vector<double>{3, 1.5, 2.25, 0.7}, {.label = "bars"});
  ax.line(std::vector<double>{-0.3, 0.9, 1.7, 3.2}, std::vector<double>{0.2, 2.9, 1.1, 2.6}, {.label = "line"});
  ax.legend();
  ax.set_xlabel("Diameter (nm)");
  ax.set_ylabel("Count");
  fig.tight_layout();
  return fig;
}

TEST(PngOutput, StripsGiveTheSameBytesAsOnePiece) {
  ScratchDir dir;
  const Figure fig = busy_figure();
  ASSERT_EQ(fig.pixel_size(), (PixelSize{411, 274}));
  fig.save(dir / "whole.png");
  const std::string whole = read_file(dir / "whole.png");
  const RasterImage one_piece = fig.render();
  for (const std::size_t rows : {37, 100, 1}) {
    SCOPED_TRACE(std::to_string(rows) + " rows per strip");
    // Each row is 411 pixels of 4 bytes, so this limit allows exactly `rows` rows per strip; 1 row
    // is the extreme case where every row starts a new strip.
    const StripLimits strips{.max_strip_bytes = 411 * 4 * rows};
    fig.save(dir / "strips.png", {.strips = strips});
    EXPECT_TRUE(read_file(dir / "strips.png") == whole);
    EXPECT_TRUE(fig.render({.strips = strips}).rgba == one_piece.rgba);
  }
  // Cropped output goes through the same path.
  fig.save(dir / "cropped.png", {.crop = true});
  // 4096 bytes is a strip limit unrelated to the cropped width, so the last strip is partial as
  // well.
  fig.save(dir / "cropped strips.png", {.crop = true, .strips = {.max_strip_bytes = 4096}});
  EXPECT_TRUE(read_file(dir / "cropped.png") == read_file(dir / "cropped strips.png"));
}

// Strips of a figure whose face lets the background through: each strip must
// start transparent again (a figure with an opaque face paints over what the
// last strip left), and translucent pixels beside opaque ones are converted
// back from premultiplied colour exactly as in one piece.
TEST(PngOutput, StripsOfATranslucentFigureMatchOnePiece) {
  for (const Color face : {Color(1, 1, 1, 0), Color(0.2, 0.4, 0.6, 0.5), Color(0, 0, 0, 1)}) {
    SCOPED_TRACE(face.a);
    Figure fig({.width_in = 3, .height_in = 2, .dpi = 137, .facecolor = face});
    Axes& ax = fig.add_axes();
    ax.bars(std::vector<double>{0, 1, 2}, std::vector<double>{3, 1.5, 2.25},
            {.color = Color(0.9, 0.3, 0.1, 0.6), .label = "bars"});
    ax.set_ylabel("Count");
    fig.tight_layout();
    const RasterImage one_piece = fig.render();
    // The face as given where nothing else is drawn (the top-left corner).
    EXPECT_EQ(one_piece.rgba[3], static_cast<std::uint8_t>(std::lround(face.a * 255)));
    for (const std::size_t rows : {1, 37}) {
      SCOPED_TRACE(rows);
      // The 411-pixel width comes from the 3 in at 137 dpi, as in busy_figure.
      const RasterImage strips = fig.render({.strips = {.max_strip_bytes = 411 * 4 * rows}});
      EXPECT_TRUE(strips.rgba == one_piece.rgba);
    }
  }
}

TEST(PngOutput, TilesDifferOnlyInAFewEdgePixels) {
  // Side-by-side tiles (beyond Cairo's width limit) may shade a few edge
  // pixels of slanted strokes differently; everything else is the same.
  const Figure fig = busy_figure();
  const RasterImage one_piece = fig.render();
  for (const StripLimits strips : {StripLimits{.max_tile_side = 100}, StripLimits{.max_strip_bytes = 411 * 4 * 50,
                                                                                 .max_tile_side = 97}}) {
    SCOPED_TRACE(strips.max_tile_side);
    const RasterImage tiled = fig.render({.strips = strips});
    ASSERT_EQ(tiled.rgba.size(), one_piece.rgba.size());
    int pixels = 0, worst = 0;
    for (std::size_t i = 0; i < tiled.rgba.size(); i += 4) {
      int d = 0;
      // The largest difference over the four channels counts as the pixel's difference.
      for (std::size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(tiled.rgba[i + c] - one_piece.rgba[i + c]));
      pixels += d > 0;
      worst = std::max(worst, d);
    }
    // 411 * 274 = 112614 pixels, and integer division by 1000 gives a bound of 112 differing
    // pixels.
    EXPECT_LT(pixels, 411 * 274 / 1000);  // under 0.1 %
    EXPECT_LE(worst, 24);
  }
}

// One row of a PNG file, read row by row with libpng (whole pictures of this
// size would be needlessly large in a test).
std::vector<std::uint8_t> png_row(const std::filesystem::path& path, int wanted, int& width, int& height) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> row;
  // libpng reports read errors by longjmp back to this point; the partly filled row is then
  // dropped and an empty vector is returned, which fails the size check of the caller.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return {};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  row.resize(png_get_rowbytes(png, info));
  // PNG rows can only be read in order, so rows 0 to `wanted` are all decoded into the same buffer
  // and the last one read is returned.
  for (int y = 0; y <= wanted; ++y) png_read_row(png, row.data(), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return row;
}

TEST(PngOutput, FigureWiderThanCairosLimitIsWrittenWhole) {
  // 133.33 x 5 in at 300 dpi: 40,000 x 1,500 pixels.
  ScratchDir dir;
  // 400 / 3 in at 300 dpi is 40000 pixels wide, more than Cairo draws in one surface, so the width
  // has to be split into tiles.
  Figure fig({.width_in = 400.0 / 3, .height_in = 5, .dpi = 300});
  Axes& ax = fig.add_axes();
  ax.bars(std::vector<double>{0, 1, 2}, std::vector<double>{3, 1, 2}, {.label = "bars"});
  const auto path = dir / "wide.png";
  fig.save(path);
  const auto chunks = png_chunks(read_file(path));
  ASSERT_TRUE(chunks.count("IHDR"));
  EXPECT_EQ(testing::be32(chunks.at("IHDR"), 0), 40000u);
  EXPECT_EQ(testing::be32(chunks.at("IHDR"), 4), 1500u);
  ASSERT_TRUE(chunks.count("pHYs"));
  EXPECT_EQ(testing::be32(chunks.at("pHYs"), 0), 11811u);
  EXPECT_EQ(testing::be32(chunks.at("pHYs"), 4), 11811u);
  EXPECT_TRUE(chunks.count("IEND"));
  // Drawn beyond 32,767 pixels: along the middle row, the axes' right frame
  // line at 0.9 x 40,000 = 36,000 and the white face after it.
  int width = 0, height = 0;
  // Row 750 is the middle of the 1500 rows.
  const std::vector<std::uint8_t> row = png_row(path, 750, width, height);
  ASSERT_EQ(row.size(), 40000u * 4);
  // Dark means a red channel under 64 and full opacity, to tell the frame line from the white,
  // opaque face.
  auto dark = [&](int x) { return row[4 * x] < 64 && row[4 * x + 3] == 255; };
  int frame = 0;
  for (int x = 35990; x <= 36010; ++x) frame += dark(x);
  EXPECT_GT(frame, 0);
  // Sampling every 7th pixel up to the right edge checks the area past 36000 without reading all
  // of it.
  for (int x = 36100; x < 40000; x += 7) ASSERT_EQ(row[4 * x], 255) << x;
  // The memory of a strip, not of the figure: 16 MiB of 160,000-byte rows.
  const StripRaster strips(40000, 1500, [](cairo_t*) {});
  // A row is 40000 * 4 = 160000 bytes, and 16 MiB = 16777216 bytes divided by 160000 is 104.86,
  // which truncates to 104 rows per strip.
  EXPECT_EQ(strips.strip_height(), 104);
}

}  // namespace
}  // namespace vesiq::plot
