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

#include "plot_test_util.hpp"

namespace vesiq::plot {
namespace {

using testing::png_chunks;
using testing::read_file;
using testing::ScratchDir;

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
    const std::string head = svg.substr(start, svg.find('>', start) - start);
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
  const Box crop = fig.content_box().padded(7.2);
  const std::string svg = read_file(path);
  auto attribute = [&](const std::string& name) {
    const std::size_t at = svg.find(name + "=\"");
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
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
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
  EXPECT_THROW(Figure({.width_in = 0.001, .height_in = 5, .dpi = 100}), std::invalid_argument);  // no pixel
  try {
    Figure({.width_in = 500.0 / 3, .height_in = 5, .dpi = 300});  // 50,000 pixels wide
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("50000 x 1500 pixels"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vesiq::plot
