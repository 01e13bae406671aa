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
// The style (light or dark) is the one given in the options, copied when the
// figure is created; the light one when none is given. Several panels:
// set_grid({.rows = 3, .height_ratios = {1, 1, 2}}) and add_axes({.row = i}),
// or the ready-made arrangements:
//
//   std::vector<plot::Axes*> rows = fig.panel_column({.panels = 3, .height_ratios = {1, 0, 2}});
//   plot::JointAxes j = fig.joint_grid({.xlabel = "Diameter (nm)", .ylabel = "Circularity"});

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plot/axes.hpp"
#include "plot/raster_strips.hpp"
#include "plot/style.hpp"

namespace vesiq::base {
class AtomicFile;
}

namespace vesiq::plot {

struct FigureOptions {
  double width_in = 6.4;
  double height_in = 4.8;
  double dpi = 100;
  std::optional<Color> facecolor = {};  // default: the style's figure face
  // The look of the figure, copied when it is created; default: the light
  // style.
  const Style* style = nullptr;
};

struct Grid {
  int rows = 1, cols = 1;
  std::vector<double> height_ratios = {};  // one per row; empty: equal
  std::vector<double> width_ratios = {};   // one per column; empty: equal
};

// A column of panels, one above the other.
struct PanelColumnOptions {
  std::size_t panels = 1;
  std::vector<double> height_ratios = {};  // one per panel (zero allowed); empty: equal
  // One x view for all panels; tick labels and x label only on the bottom one.
  bool share_x = true;
  Spines spines = {};  // frame lines drawn on every panel
};

// A scatter panel with marginal panels on top and on the right.
struct JointGridOptions {
  int ratio = 5;       // the scatter panel spans `ratio` cells of the grid, each marginal one
  double space = 0.2;  // gaps between cells, in cells
  std::string xlabel = {}, ylabel = {};
  double pad = 1.08;   // of the tight layout done when the grid is made
};

struct JointAxes {
  Axes& joint;
  Axes& top;    // shares the x axis of `joint`
  Axes& right;  // shares the y axis of `joint`
};

struct TightLayoutOptions {
  double pad = 1.08;  // around and between panels, in multiples of the font size
  // Keep the gaps between panels (hspace, wspace) as they are; only the
  // margins around the grid change.
  bool keep_gaps = false;
  // A legend beside a panel of the right-most column takes its room from
  // that panel alone: the right margin fits the column's other texts, and a
  // panel whose legend reaches further is narrowed by the difference, the
  // others keeping their width. For panels that share no axis.
  bool legend_room_per_panel = false;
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
  // Raster output is rendered in strips of at most this much memory.
  StripLimits strips = {};
  // zlib level of the PNG's pixel data (0..9): the same pixels either way;
  // lower levels write larger files faster.
  int png_compression = 6;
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
  // for a figure larger than a PNG file can hold (kMaxPixels a side); the
  // message names the size and the largest resolution that fits.
  explicit Figure(FigureOptions options = {});
  Figure(Figure&&) noexcept;
  Figure& operator=(Figure&&) noexcept;
  ~Figure();

  Axes& add_axes(GridCell cell = {});
  Axes& axes(std::size_t index = 0);
  const Axes& axes(std::size_t index = 0) const;
  std::size_t axes_count() const { return panels_.size(); }

  // Height and width ratios may be zero (a panel of no height) but not
  // negative, and not all zero.
  void set_grid(Grid grid);
  // Makes the figure a column of panels (it must have no axes yet).
  std::vector<Axes*> panel_column(PanelColumnOptions options);
  // Makes the figure a joint grid (it must have no axes yet): a (ratio + 1)
  // square grid with the scatter panel bottom-left, frames only on its left and
  // bottom; the marginal panels show only their shared axis' frame line and
  // tick marks. Laid out tightly at once (with the axis labels given), then
  // the gaps are reset to `space`.
  JointAxes joint_grid(JointGridOptions options = {});
  void set_subplot_params(SubplotParams params);
  const SubplotParams& subplot_params() const { return params_; }
  // The figure title, centred at the top (its top at 0.98 of the height);
  // tight layout keeps the panels below it.
  void set_title(std::string text);
  PlacedText title_layout() const { return title_text(); }

  // Shrinks the grid so that tick labels, axis labels, titles and legends fit
  // inside the figure, with `pad` times the font size around and between
  // panels. Uses the decorations as they are now.
  void tight_layout(double pad = 1.08) { tight_layout(TightLayoutOptions{.pad = pad}); }
  void tight_layout(TightLayoutOptions options);

  // By extension: ".png" or ".svg". Written to a temporary file and renamed.
  // PNG rows are rendered strip by strip and streamed to the file, so memory
  // stays bounded by options.strips whatever the figure's size.
  void save(const std::filesystem::path& path, const SaveOptions& options = {}) const;
  void save_png(const std::filesystem::path& path, const SaveOptions& options = {}) const;
  void save_svg(const std::filesystem::path& path, const SaveOptions& options = {}) const;
  // As save_png and save_svg, into a file that the caller commits (or lets
  // go, which removes it): a figure rendered ahead of its turn stays out of
  // sight until then.
  void write_png(base::AtomicFile& file, const SaveOptions& options = {}) const;
  void write_svg(base::AtomicFile& file, const SaveOptions& options = {}) const;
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
    double right_inset = 0;  // points the plot area leaves of its cell on the right (tight layout)
  };
  Box cell_box(const GridCell& cell) const;
  // One measuring and setting of the tight layout; false when not applied.
  bool tight_layout_pass(const TightLayoutOptions& options);
  PlacedText title_text() const;
  Box output_box(const SaveOptions& options) const;
  Box output_box(const SaveOptions& options, const std::vector<AxesLayout>& layouts) const;
  Box content_box_of(const std::vector<AxesLayout>& layouts) const;
  PixelSize pixel_size_of(const Box& output) const;
  struct RasterPlan;
  RasterPlan raster_plan(const SaveOptions& options) const;
  std::unique_ptr<StripRaster> strips(const RasterPlan& plan, const SaveOptions& options) const;
  // Draws with the panels laid out as given (one AxesLayout per panel).
  void draw(cairo_t* cr, double pixels_per_point, const Box& view, const std::vector<AxesLayout>& layouts) const;

  std::unique_ptr<Style> style_;
  double width_in_, height_in_, dpi_;
  Color facecolor_;
  Grid grid_;
  SubplotParams params_;
  std::vector<Panel> panels_ = {};
  std::string title_ = {};
};

// The largest raster side in pixels. Beyond Cairo's own limit (32767) the
// picture is rendered in strips and tiles (raster_strips.hpp).
inline constexpr int kMaxPixels = 65535;

// Throws std::invalid_argument when a figure of this size has no pixel or
// more than kMaxPixels on a side at `dpi`.
void check_raster_size(double width_in, double height_in, double dpi);

}  // namespace vesiq::plot
