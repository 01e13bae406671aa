// Figure: grid placement, tight layout, drawing and saving.

#include "plot/figure.hpp"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>

#include "base/atomic_file.hpp"
#include "plot/png_writer.hpp"
#include "plot/raster_strips.hpp"
#include "plot/renderer.hpp"
#include "plot/ticker.hpp"
#include "base/diagnostics.hpp"

namespace vesiq::plot {
namespace {

// Used for resolutions as well as inches in the error messages below.
std::string inches(double v) { return format_number(v); }

// Pixel count of a length; a hair of tolerance absorbs rounding such as
// 1.1 * 300 = 330.00000000000006.
long pixels(double inches_, double dpi) { return static_cast<long>(std::floor(inches_ * dpi + 1e-9)); }

// The largest whole resolution at which a figure of the given size fits in
// kMaxPixels a side (0 when not even 1 dpi fits).
long largest_dpi(double width_in, double height_in) {
  // Starts from the bound for the longer side, e.g. 10 x 5 in gives floor(65535 / 10) = 6553 dpi
  // (65530 pixels), then steps down while the 1e-9 tolerance in pixels() still pushes a side past
  // kMaxPixels; a side longer than kMaxPixels inches gives 0 at once.
  long dpi = static_cast<long>(std::floor(kMaxPixels / std::max(width_in, height_in)));
  while (dpi > 0 && (pixels(width_in, static_cast<double>(dpi)) > kMaxPixels ||
                     pixels(height_in, static_cast<double>(dpi)) > kMaxPixels))
    --dpi;
  return dpi;
}


// Rejects negative starts, spans below 1 and cells that run past the last row or column, e.g. row
// 2 with row_span 2 in a 3-row grid (2 + 2 > 3).
void check_cell(const Grid& g, const GridCell& c) {
  if (c.row < 0 || c.col < 0 || c.row_span < 1 || c.col_span < 1 || c.row + c.row_span > g.rows ||
      c.col + c.col_span > g.cols)
    throw std::invalid_argument("grid cell (row " + std::to_string(c.row) + ", column " + std::to_string(c.col) +
                                ") lies outside the " + std::to_string(g.rows) + " x " + std::to_string(g.cols) +
                                " grid");
}

// Positions of rows (or columns) from the start edge, as fractions.
std::vector<std::pair<double, double>> tracks(int n, double start, double end, double space,
                                              const std::vector<double>& ratios) {
  // The average cell size is chosen so that n cells plus n - 1 gaps of `space` cells fill the
  // range exactly; the ratios then redistribute n cells' worth of size among the tracks.
  const double total = end - start;
  const double cell = total / (n + space * (n - 1));
  const double sep = space * cell;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += ratios.empty() ? 1.0 : ratios[static_cast<std::size_t>(i)];
  // Scales the ratios to sum to cell * n. Example: n = 2 over 0.1..0.9 with space 0.2 and ratios
  // {1, 3}: cell = 0.8 / 2.2 ≈ 0.364, sep ≈ 0.073, norm ≈ 0.182, giving tracks 0.1..0.282 and
  // 0.355..0.9. A zero ratio gives a track of no size, but its gaps stay.
  const double norm = cell * n / sum;
  std::vector<std::pair<double, double>> out;
  double pos = start;
  for (int i = 0; i < n; ++i) {
    // ratios must hold n entries when not empty and sum to more than zero; set_grid checks both
    // before a grid is stored.
    const double size = (ratios.empty() ? 1.0 : ratios[static_cast<std::size_t>(i)]) * norm;
    out.push_back({pos, pos + size});
    pos += size + sep;
  }
  return out;
}

std::string lower_extension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  // The cast to unsigned char keeps std::tolower defined for bytes above 127; ".PNG" becomes
  // ".png", so save() accepts either case.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Cairo's write callback for the SVG stream: the closure is the stream given at surface creation.
// A short write returns CAIRO_STATUS_WRITE_ERROR, which cairo then keeps in the surface status
// that write_svg checks after finishing.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
  auto* f = static_cast<std::FILE*>(closure);
  return std::fwrite(data, 1, length, f) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Owns a cairo surface and destroys it on scope exit, also when an exception is thrown; copying is
// deleted because two copies would destroy the same surface twice.
struct Surface {
  cairo_surface_t* s;
  explicit Surface(cairo_surface_t* surface) : s(surface) {}
  ~Surface() { cairo_surface_destroy(s); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

// Owns the cairo context created on a surface, with the same scope-bound destruction and no
// copies.
struct Context {
  cairo_t* cr;
  explicit Context(cairo_surface_t* s) : cr(cairo_create(s)) {}
  ~Context() { cairo_destroy(cr); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

}  // namespace

Color RasterImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) throw std::out_of_range("pixel outside the image");
  // Pixels are stored row-major with four bytes each: in a 10-pixel-wide image, (3, 2) starts at
  // (2 * 10 + 3) * 4 = 92.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  return {rgba[i] / 255.0, rgba[i + 1] / 255.0, rgba[i + 2] / 255.0, rgba[i + 3] / 255.0};
}

// The style lives behind a unique_ptr because each Axes keeps style_.get(); moving the Figure
// moves only the pointer, so that address stays valid. facecolor_ reads style_, which is declared,
// and so initialised, before it.
Figure::Figure(FigureOptions o)
    : style_(std::make_unique<Style>(o.style ? *o.style : light_style())),
      width_in_(o.width_in),
      height_in_(o.height_in),
      dpi_(o.dpi),
      facecolor_(o.facecolor.value_or(style_->figure_face)) {
  // Written as !(v > 0) so that NaN fails too; isfinite rejects infinities.
  if (!(width_in_ > 0) || !(height_in_ > 0) || !std::isfinite(width_in_) || !std::isfinite(height_in_))
    throw std::invalid_argument("figure size must be positive, got " + inches(width_in_) + " x " +
                                inches(height_in_) + " in");
  if (!(dpi_ > 0) || !std::isfinite(dpi_))
    throw std::invalid_argument("figure resolution must be positive, got " + inches(dpi_) + " dpi");
  // Checks the uncropped size early; a cropped output can differ, so raster_plan checks again at
  // save time.
  check_raster_size(width_in_, height_in_, dpi_);
}

Figure::Figure(Figure&&) noexcept = default;
Figure& Figure::operator=(Figure&&) noexcept = default;
Figure::~Figure() = default;

Axes& Figure::add_axes(GridCell cell) {
  check_cell(grid_, cell);
  // Each Axes is heap-held, so the returned reference survives panels_ reallocating when more axes
  // are added.
  panels_.push_back({std::make_unique<Axes>(style_.get()), cell});
  return *panels_.back().axes;
}

Axes& Figure::axes(std::size_t index) {
  if (index >= panels_.size())
    throw std::out_of_range("figure has " + std::to_string(panels_.size()) + " axes, no axes " +
                            std::to_string(index));
  return *panels_[index].axes;
}

// Delegates to the non-const overload, which only reads.
const Axes& Figure::axes(std::size_t index) const { return const_cast<Figure*>(this)->axes(index); }

void Figure::set_grid(Grid grid) {
  if (grid.rows < 1 || grid.cols < 1) throw std::invalid_argument("a grid needs at least one row and one column");
  auto check_ratios = [](const std::vector<double>& r, int n, const char* what) {
    if (r.empty()) return;
    if (static_cast<int>(r.size()) != n)
      throw std::invalid_argument(std::string("grid ") + what + " ratios: " + std::to_string(r.size()) +
                                  " given for " + std::to_string(n));
    double sum = 0;
    for (double v : r) {
      // !(v >= 0) rejects NaN along with negatives.
      if (!(v >= 0) || !std::isfinite(v))
        throw std::invalid_argument(std::string("grid ") + what + " ratios must be zero or positive");
      sum += v;
    }
    if (!(sum > 0)) throw std::invalid_argument(std::string("grid ") + what + " ratios must not all be zero");
  };
  check_ratios(grid.height_ratios, grid.rows, "height");
  check_ratios(grid.width_ratios, grid.cols, "width");
  // Every existing panel is checked against the new grid before it replaces the old one, so a
  // throw leaves the figure unchanged.
  for (const Panel& p : panels_) check_cell(grid, p.cell);
  grid_ = std::move(grid);
}

std::vector<Axes*> Figure::panel_column(PanelColumnOptions o) {
  if (!panels_.empty()) throw std::logic_error("panel_column: the figure already has axes");
  if (o.panels < 1) throw std::invalid_argument("panel_column: a column needs at least one panel");
  // o.panels is a size_t; the grid takes it as an int row count.
  set_grid({.rows = static_cast<int>(o.panels), .cols = 1, .height_ratios = o.height_ratios});
  std::vector<Axes*> out;
  for (std::size_t i = 0; i < o.panels; ++i) {
    Axes& ax = add_axes({.row = static_cast<int>(i)});
    ax.set_spines(o.spines);
    // The first panel shares its x axis with each later one.
    if (o.share_x && !out.empty()) out.front()->share_x(ax);
    out.push_back(&ax);
  }
  if (o.share_x) {
    // Hides x tick labels and x labels on every panel but the last, the bottom one.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      out[i]->xaxis().set_tick_labels_visible(false);
      out[i]->xaxis().set_label_visible(false);
    }
  }
  return out;
}

JointAxes Figure::joint_grid(JointGridOptions o) {
  if (!panels_.empty()) throw std::logic_error("joint_grid: the figure already has axes");
  if (o.ratio < 1) throw std::invalid_argument("joint_grid: the ratio must be at least 1");
  if (!(o.space >= 0) || !std::isfinite(o.space)) throw std::invalid_argument("joint_grid: the space must not be negative");
  // With the default ratio 5 the grid is 6 x 6: the joint panel covers rows 1–5 and columns 0–4,
  // the top marginal row 0 and columns 0–4, the right marginal rows 1–5 and column 5; cell (0, 5)
  // stays empty.
  const int n = o.ratio + 1;
  set_grid({.rows = n, .cols = n});
  Axes& joint = add_axes({.row = 1, .col = 0, .row_span = o.ratio, .col_span = o.ratio});
  Axes& top = add_axes({.row = 0, .col = 0, .row_span = 1, .col_span = o.ratio});
  Axes& right = add_axes({.row = 1, .col = o.ratio, .row_span = o.ratio, .col_span = 1});
  joint.share_x(top);
  joint.share_y(right);
  joint.set_spines({.left = true, .bottom = true, .right = false, .top = false});
  top.set_spines({.left = false, .bottom = true, .right = false, .top = false});
  right.set_spines({.left = true, .bottom = false, .right = false, .top = false});
  // Marginals: the shared axis keeps its tick marks without labels; the
  // value axis shows nothing.
  top.xaxis().set_tick_labels_visible(false);
  right.yaxis().set_tick_labels_visible(false);
  // The marginals' value axes: the top panel's y axis and the right panel's x axis.
  for (Axis* value_axis : {&top.yaxis(), &right.xaxis()}) {
    value_axis->set_ticks_visible(false);
    value_axis->set_tick_labels_visible(false);
  }
  for (Axes* marginal : {&top, &right}) {
    marginal->xaxis().set_label_visible(false);
    marginal->yaxis().set_label_visible(false);
  }
  // The labels are set before tight_layout so that the layout measures them.
  joint.set_xlabel(std::move(o.xlabel));
  joint.set_ylabel(std::move(o.ylabel));
  tight_layout(o.pad);
  // Replaces the gaps tight_layout computed with the requested `space`, keeping only its margins.
  params_.hspace = params_.wspace = o.space;
  return {joint, top, right};
}

void Figure::set_subplot_params(SubplotParams params) { params_ = params; }
void Figure::set_title(std::string text) { title_ = std::move(text); }

Box Figure::cell_box(const GridCell& c) const {
  // Figure size in points, 72 per inch.
  const double W = width_in_ * 72, H = height_in_ * 72;
  // Rows run from the top down.
  const auto rows = tracks(grid_.rows, 1 - params_.top, 1 - params_.bottom, params_.hspace, grid_.height_ratios);
  const auto cols = tracks(grid_.cols, params_.left, params_.right, params_.wspace, grid_.width_ratios);
  const double x0 = cols[static_cast<std::size_t>(c.col)].first;
  const double x1 = cols[static_cast<std::size_t>(c.col + c.col_span - 1)].second;
  const double y0 = rows[static_cast<std::size_t>(c.row)].first;
  const double y1 = rows[static_cast<std::size_t>(c.row + c.row_span - 1)].second;
  return {x0 * W, y0 * H, x1 * W, y1 * H};
}

PlacedText Figure::title_text() const {
  const TextStyle st{style_->title_size, style_->text_color, style_->font_family};
  // Anchored by its top edge at 2% of the height from the top of the canvas, centred horizontally.
  return place_text(title_, st, {width_in_ * 72 / 2, height_in_ * 72 * 0.02}, HAlign::center, VAlign::top);
}

std::vector<AxesLayout> Figure::layouts() const {
  std::vector<AxesLayout> out;
  out.reserve(panels_.size());
  for (const Panel& p : panels_) {
    Box cell = cell_box(p.cell);
    // A panel narrowed for its legend loses that many points from its cell's right edge before
    // Axes::layout places its plot area.
    cell.x1 -= p.right_inset;
    out.push_back(p.axes->layout(cell));
  }
  return out;
}

void Figure::tight_layout(TightLayoutOptions options) {
  // A second pass runs only when the first was applied, legend_room_per_panel is set and some
  // panel was narrowed.
  if (!tight_layout_pass(options) || !options.legend_room_per_panel) return;
  // Where a legend beside its panel goes depends on the layout: with the
  // panels' final heights it may reach down to the tick labels and have to
  // move right of them. Measured once more on the layout now, the panels
  // that give up room for their legends give up enough.
  const bool narrowed = std::any_of(panels_.begin(), panels_.end(), [](const Panel& p) { return p.right_inset > 0; });
  if (narrowed) tight_layout_pass(options);
}

bool Figure::tight_layout_pass(const TightLayoutOptions& options) {
  if (panels_.empty()) return false;
  const double pad = options.pad;
  const double W = width_in_ * 72, H = height_in_ * 72;
  const double pad_pt = pad * style_->font_size;
  const std::size_t rows = static_cast<std::size_t>(grid_.rows), cols = static_cast<std::size_t>(grid_.cols);
  // Overhangs beyond the plot areas, as figure fractions, per grid line.
  std::vector<std::vector<double>> hspaces(rows, std::vector<double>(cols + 1, 0.0));
  // hspaces[r][k] collects overhang at vertical grid line k (0 to cols) in row r; vspaces[r][k]
  // collects overhang at horizontal line r in column k. An inner line gets the right overhang of
  // the panel before it plus the left overhang of the panel after it, so the sum is the gap that
  // line needs.
  std::vector<std::vector<double>> vspaces(rows + 1, std::vector<double>(cols, 0.0));
  // Measured on whole cells; the panels narrowed for their legends by an
  // earlier layout get their insets anew below.
  std::vector<double> old_insets;
  for (Panel& p : panels_) {
    old_insets.push_back(p.right_inset);
    // Insets are zeroed so measurement uses whole cells; keep_old_insets restores them whenever
    // the pass gives up.
    p.right_inset = 0;
  }
  const auto keep_old_insets = [&] {
    for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i].right_inset = old_insets[i];
  };
  // With legend_room_per_panel: how far each panel of the right-most column
  // reaches right of its plot area with its legend, in points (0 for the others).
  std::vector<double> legend_reach(panels_.size(), 0.0);
  const std::vector<AxesLayout> layouts_now = layouts();
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const AxesLayout& L = layouts_now[i];
    const Box tb = L.tight_box(true, *style_, panels_[i].axes->spines());
    const Box& ab = L.area;
    const GridCell& c = panels_[i].cell;
    double right_reach = tb.x1 - ab.x1;
    // Only panels touching the grid's right edge with a legend qualify: their legend reach is
    // recorded, and the margin is measured without the legend.
    if (options.legend_room_per_panel && L.legend && c.col + c.col_span == grid_.cols) {
      AxesLayout without_legend = L;
      without_legend.legend.reset();
      legend_reach[i] = right_reach;
      right_reach = without_legend.tight_box(true, *style_, panels_[i].axes->spines()).x1 - ab.x1;
    }
    // A panel spanning several rows adds its left and right overhang to the lines of each row it
    // covers.
    for (int r = c.row; r < c.row + c.row_span; ++r) {
      hspaces[static_cast<std::size_t>(r)][static_cast<std::size_t>(c.col)] += (ab.x0 - tb.x0) / W;
      hspaces[static_cast<std::size_t>(r)][static_cast<std::size_t>(c.col + c.col_span)] += right_reach / W;
    }
    for (int k = c.col; k < c.col + c.col_span; ++k) {
      vspaces[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(k)] += (ab.y0 - tb.y0) / H;
      vspaces[static_cast<std::size_t>(c.row + c.row_span)][static_cast<std::size_t>(k)] += (tb.y1 - ab.y1) / H;
    }
  }
  auto column_max = [](const std::vector<std::vector<double>>& m, std::size_t col) {
    // Starts far below any real value so the first row always sets the maximum.
    double v = -1e300;
    for (const auto& row : m) v = std::max(v, row[col]);
    return v;
  };
  auto row_max = [](const std::vector<double>& row) { return *std::max_element(row.begin(), row.end()); };

  // Margins are the largest overhang on each outer line, never below zero, plus the pad as a
  // fraction: pad 1.08 at font size 10 is 10.8 pt, which on an 8 in (576 pt) figure is 0.01875 of
  // the width.
  const double left = std::max(column_max(hspaces, 0), 0.0) + pad_pt / W;
  const double right = std::max(column_max(hspaces, cols), 0.0) + pad_pt / W;
  double top = std::max(row_max(vspaces[0]), 0.0) + pad_pt / H;
  const double bottom = std::max(row_max(vspaces[rows]), 0.0) + pad_pt / H;
  // The title takes its own height plus one more pad at the top.
  if (!title_.empty()) top += title_text().box.height() / H + pad_pt / H;
  // If the margins alone fill the figure there is nothing to shrink; the pass warns and leaves
  // params_ and the insets as they were.
  if (left + right >= 1 || top + bottom >= 1) {
    base::warn("tight layout not applied: the labels and legends leave no room for the plot area");
    keep_old_insets();
    return false;
  }
  SubplotParams p = params_;
  p.left = left;
  p.right = 1 - right;
  p.bottom = bottom;
  p.top = 1 - top;
  if (cols > 1 && !options.keep_gaps) {
    double gap = -1e300;
    for (const auto& row : hspaces)
      for (std::size_t k = 1; k < cols; ++k) gap = std::max(gap, row[k]);
    gap += pad_pt / W;
    // Average panel width once margins and inner gaps are taken; wspace is a fraction of that, as
    // tracks() expects. Example: left 0.1, right 0.05, gap 0.05, two columns give panel 0.4 and
    // wspace 0.125.
    const double panel = (1 - right - left - gap * (cols - 1)) / cols;
    if (panel < 0) {
      base::warn("tight layout not applied: the panels leave no room between them");
      keep_old_insets();
      return false;
    }
    p.wspace = gap / panel;
  }
  if (rows > 1 && !options.keep_gaps) {
    double gap = -1e300;
    for (std::size_t r = 1; r < rows; ++r) gap = std::max(gap, row_max(vspaces[r]));
    gap += pad_pt / H;
    const double panel = (1 - top - bottom - gap * (rows - 1)) / rows;
    if (panel < 0) {
      base::warn("tight layout not applied: the panels leave no room between them");
      keep_old_insets();
      return false;
    }
    p.hspace = gap / panel;
  }
  // The room right of the right-most column that its texts other than
  // legends need (tight layout keeps pad_pt more), and per panel what its
  // legend needs beyond that.
  const double room = std::max(column_max(hspaces, cols), 0.0) * W;
  const SubplotParams old_params = params_;
  // The new params are set first so that cell_box below measures cells in the new layout; they are
  // rolled back with the insets if a legend leaves no room.
  params_ = p;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    // Example: legend reach 90 pt against 30 pt of room narrows that panel by 60 pt; a legend
    // within the room gives 0.
    const double inset = std::max(legend_reach[i] - room, 0.0);
    if (inset > 0 && inset >= cell_box(panels_[i].cell).width()) {
      base::warn("tight layout not applied: a legend leaves no room for the plot area beside it");
      params_ = old_params;
      keep_old_insets();
      return false;
    }
    panels_[i].right_inset = inset;
  }
  return true;
}

Box Figure::content_box() const { return content_box_of(layouts()); }

Box Figure::content_box_of(const std::vector<AxesLayout>& ls) const {
  Box b;
  // The union starts from a default Box and takes in every panel's tight box and the title.
  for (std::size_t i = 0; i < ls.size(); ++i) b = b.united(ls[i].tight_box(false, *style_, panels_[i].axes->spines()));
  b = b.united(title_text().box);
  return b;
}

Box Figure::output_box(const SaveOptions& options) const { return output_box(options, layouts()); }

Box Figure::output_box(const SaveOptions& options, const std::vector<AxesLayout>& layouts) const {
  if (!options.crop) return canvas_box();
  Box b = content_box_of(layouts);
  // With nothing drawn, the crop falls back to the full canvas before padding.
  if (b.empty()) b = canvas_box();
  // The pad is given in inches and converted to points.
  return b.padded(options.pad_in * 72);
}

PixelSize Figure::pixel_size(const SaveOptions& options) const { return pixel_size_of(output_box(options)); }

PixelSize Figure::pixel_size_of(const Box& b) const {
  // Points to inches, then floored to whole pixels at the figure's resolution.
  return {static_cast<int>(pixels(b.width() / 72, dpi_)), static_cast<int>(pixels(b.height() / 72, dpi_))};
}

void Figure::draw(cairo_t* cr, double ppp, const Box& view, const std::vector<AxesLayout>& layouts) const {
  cairo_set_source_rgba(cr, facecolor_.r, facecolor_.g, facecolor_.b, facecolor_.a);
  // The face is painted before any transform, filling the whole surface, including a cropped
  // view's area outside the canvas.
  cairo_paint(cr);
  cairo_save(cr);
  // For raster output ppp is dpi / 72, scaling points to pixels; SVG passes 0 and draws in points
  // unscaled.
  if (ppp > 0) cairo_scale(cr, ppp, ppp);
  // Shifts the view's corner to the surface origin so a crop starts at pixel 0.
  cairo_translate(cr, -view.x0, -view.y0);
  Renderer renderer(cr, ppp);
  for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i].axes->draw(renderer, layouts[i]);
  renderer.draw_text(title_text());
  cairo_restore(cr);
}

void check_raster_size(double width_in, double height_in, double dpi) {
  // Example: 6.4 x 4.8 in at 100 dpi gives 640 x 480 pixels.
  const long w = pixels(width_in, dpi), h = pixels(height_in, dpi);
  if (w < 1 || h < 1)
    throw std::invalid_argument("figure of " + inches(width_in) + " x " + inches(height_in) + " in at " +
                                inches(dpi) + " dpi has no pixels");
  if (w > kMaxPixels || h > kMaxPixels) {
    const long fits = largest_dpi(width_in, height_in);
    throw std::invalid_argument(
        "figure of " + std::to_string(w) + " x " + std::to_string(h) + " pixels (" + inches(width_in) + " x " +
        inches(height_in) + " in at " + inches(dpi) + " dpi) is too large: at most " + std::to_string(kMaxPixels) +
        " pixels a side" +
        (fits > 0 ? ", which this size reaches at " + std::to_string(fits) + " dpi or less"
                  : ", more than this size has even at 1 dpi"));
  }
}

// The figure laid out once for a raster output: the panels' layouts, the part
// of the canvas shown and its size in pixels.
struct Figure::RasterPlan {
  std::vector<AxesLayout> layouts;
  Box view;
  PixelSize size;
};

Figure::RasterPlan Figure::raster_plan(const SaveOptions& options) const {
  // The layouts are computed once and used both for the crop box and for drawing, so the two
  // agree.
  RasterPlan plan{layouts(), {}, {}};
  plan.view = output_box(options, plan.layouts);
  // A crop can exceed the canvas when content reaches outside the figure, so the size is checked
  // again here.
  check_raster_size(plan.view.width() / 72, plan.view.height() / 72, dpi_);
  plan.size = pixel_size_of(plan.view);
  return plan;
}

// Strips of the plan's picture. Each strip is drawn from the same layouts; the
// figure's face, painted first, covers every pixel when it is opaque, so the
// strip memory need not be cleared between strips then.
std::unique_ptr<StripRaster> Figure::strips(const RasterPlan& plan, const SaveOptions& options) const {
  // The callback captures `plan` by reference, so the plan must outlive the returned raster; every
  // strip is drawn from the same layouts and view.
  auto raster = std::make_unique<StripRaster>(
      plan.size.width, plan.size.height, [this, &plan](cairo_t* cr) { draw(cr, dpi_ / 72, plan.view, plan.layouts); },
      options.strips);
  if (facecolor_.a >= 1) raster->draw_paints_every_pixel();
  return raster;
}

RasterImage Figure::render(const SaveOptions& options) const {
  const RasterPlan plan = raster_plan(options);
  const PixelSize size = plan.size;
  RasterImage image;
  image.width = size.width;
  image.height = size.height;
  // Four bytes per pixel, width * height pixels.
  image.rgba.resize(static_cast<std::size_t>(size.width) * size.height * 4);
  const std::unique_ptr<StripRaster> raster = strips(plan, options);
  const std::size_t row_bytes = static_cast<std::size_t>(size.width) * 4;
  // Copies row by row from the strip raster into the contiguous buffer, top to bottom.
  for (int y = 0; y < size.height; ++y)
    std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * row_bytes, raster->row(y), row_bytes);
  return image;
}

void Figure::save_png(const std::filesystem::path& path, const SaveOptions& options) const {
  // The file is committed only after writing succeeded; an exception skips commit.
  base::AtomicFile file(path);
  write_png(file, options);
  file.commit();
}

void Figure::write_png(base::AtomicFile& file, const SaveOptions& options) const {
  const RasterPlan plan = raster_plan(options);
  const std::unique_ptr<StripRaster> raster = strips(plan, options);
  try {
    // Rows are pulled one at a time through copy_row and streamed into the encoder, so the full
    // image is never held at once.
    plot::write_png(
        file.stream(), plan.size.width, plan.size.height, [&](int y, std::uint8_t* row) { raster->copy_row(y, row); },
        PngSettings{dpi_, options.png_compression});
  } catch (const std::runtime_error& e) {
    // Only runtime errors are rewrapped, adding the target file name to the message.
    throw std::runtime_error("cannot write '" + file.target().string() + "': " + e.what());
  }
}

void Figure::save_svg(const std::filesystem::path& path, const SaveOptions& options) const {
  base::AtomicFile file(path);
  write_svg(file, options);
  file.commit();
}

void Figure::write_svg(base::AtomicFile& file, const SaveOptions& options) const {
  const std::vector<AxesLayout> ls = layouts();
  const Box view = output_box(options, ls);
  // The surface size is in points, the view's own units; SVG output is drawn in one piece, not in
  // strips.
  Surface surface(cairo_svg_surface_create_for_stream(write_to_file, file.stream(), view.width(), view.height()));
  cairo_svg_surface_set_document_unit(surface.s, CAIRO_SVG_UNIT_PT);
  {
    // The context lives in its own block so it is destroyed before the surface is finished.
    Context ctx(surface.s);
    draw(ctx.cr, 0, view, ls);
  }
  // Finishing flushes the remaining output through write_to_file; a write error shows only in the
  // status checked afterwards.
  cairo_surface_finish(surface.s);
  if (cairo_surface_status(surface.s) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write '" + file.target().string() + "': " +
                             cairo_status_to_string(cairo_surface_status(surface.s)));
}

void Figure::save(const std::filesystem::path& path, const SaveOptions& options) const {
  // The extension is matched case-insensitively; any other extension throws before a file is
  // opened.
  const std::string ext = lower_extension(path);
  if (ext == ".png")
    save_png(path, options);
  else if (ext == ".svg")
    save_svg(path, options);
  else
    throw std::invalid_argument("cannot save figure as '" + path.string() + "': use a .png or .svg file name");
}

}  // namespace vesiq::plot
