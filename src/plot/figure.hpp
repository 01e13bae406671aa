#pragma once
// A figure: a canvas in inches at a resolution, holding one or more axes
// placed on a grid, saved as PNG or SVG from the same drawing code.
//
//   plot::Figure fig({.width_in = 8, .height_in = 5, .dpi = 300});
//   plot::Axes& ax = fig.add_axes();
//   … marks …
//   fig.tight_layout();
//   fig.save(folder / "chart.png", {.crop = true});
//
// The style (light or dark) is taken from the process-wide switch when the
// figure is created. Several panels: set_grid({.rows = 3, .height_ratios =
// {1, 1, 2}}) and add_axes({.row = i}); shared axes between panels and joint
// grids with marginal panels are built on this grid.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plot/axes.hpp"
#include "plot/style.hpp"

namespace vesiq::plot {

struct FigureOptions {
  double width_in = 6.4;
  double height_in = 4.8;
  double dpi = 100;
  std::optional<Color> facecolor = {};  // default: the style's figure face
};

struct Grid {
  int rows = 1, cols = 1;
  std::vector<double> height_ratios = {};  // one per row; empty: equal
  std::vector<double> width_ratios = {};   // one per column; empty: equal
};

struct GridCell {
  int row = 0, col = 0;
  int row_span = 1, col_span = 1;
};

// Where the grid sits, in fractions of the figure (bottom-up), and the gaps
// between panels as fractions of the average panel size.
struct SubplotParams {
  double left = 0.125, right = 0.9, bottom = 0.11, top = 0.88;
  double wspace = 0.2, hspace = 0.2;
};

struct SaveOptions {
  // Crop to the drawn content (everything drawn, also outside the figure)
  // plus `pad_in` inches on every side; otherwise the whole figure.
  bool crop = false;
  double pad_in = 0.1;
};

struct PixelSize {
  int width = 0, height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A rendered figure: 8-bit RGBA, rows top to bottom, not premultiplied.
struct RasterImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba = {};
  Color pixel(int x, int y) const;
};

class Figure {
 public:
  // Throws std::invalid_argument for a non-positive size or resolution and
  // for a figure larger than the renderer can hold (32767 pixels a side).
  explicit Figure(FigureOptions options = {});
  Figure(Figure&&) noexcept;
  Figure& operator=(Figure&&) noexcept;
  ~Figure();

  Axes& add_axes(GridCell cell = {});
  Axes& axes(std::size_t index = 0);
  std::size_t axes_count() const { return panels_.size(); }

  void set_grid(Grid grid);
  void set_subplot_params(SubplotParams params);
  const SubplotParams& subplot_params() const { return params_; }
  // The figure title, centred at the top.
  void set_title(std::string text);

  // Shrinks the grid so that tick labels, axis labels, titles and legends fit
  // inside the figure, with `pad` times the font size around and between
  // panels. Uses the decorations as they are now.
  void tight_layout(double pad = 1.08);

  // By extension: ".png" or ".svg". Written to a temporary file and renamed.
  void save(const std::filesystem::path& path, const SaveOptions& options = {}) const;
  void save_png(const std::filesystem::path& path, const SaveOptions& options = {}) const;
  void save_svg(const std::filesystem::path& path, const SaveOptions& options = {}) const;
  RasterImage render(const SaveOptions& options = {}) const;

  double width_in() const { return width_in_; }
  double height_in() const { return height_in_; }
  double dpi() const { return dpi_; }
  PixelSize pixel_size(const SaveOptions& options = {}) const;
  // Display points (from the figure's top-left corner, y down).
  Box canvas_box() const { return {0, 0, width_in_ * 72, height_in_ * 72}; }
  Box content_box() const;  // everything drawn, unpadded
  std::vector<AxesLayout> layouts() const;
  const Style& style() const { return *style_; }
  Style& style() { return *style_; }
  Color facecolor() const { return facecolor_; }

 private:
  struct Panel {
    std::unique_ptr<Axes> axes;
    GridCell cell;
  };
  Box cell_box(const GridCell& cell) const;
  PlacedText title_text() const;
  Box output_box(const SaveOptions& options) const;
  void draw(cairo_t* cr, double pixels_per_point, const Box& view) const;

  std::unique_ptr<Style> style_;
  double width_in_, height_in_, dpi_;
  Color facecolor_;
  Grid grid_;
  SubplotParams params_;
  std::vector<Panel> panels_ = {};
  std::string title_ = {};
};

// The largest raster side in pixels.
inline constexpr int kMaxPixels = 32767;

// Throws std::invalid_argument when a figure of this size has no pixel or
// more than kMaxPixels on a side at `dpi`.
void check_raster_size(double width_in, double height_in, double dpi);

}  // namespace vesiq::plot
