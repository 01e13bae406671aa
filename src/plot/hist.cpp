// Layered histograms and their density curves.

#include "plot/hist.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "plot/axes.hpp"
#include "plot/invalid_value.hpp"
#include "plot/marks.hpp"
#include "plot/renderer.hpp"
#include "plot/ticker.hpp"
#include "stats/histogram.hpp"
#include "stats/kde_curve.hpp"

namespace vesiq::plot {
namespace {

// More bins than this is a bin width far too small for the data, not a figure.
constexpr std::size_t kMaxBins = 10'000'000;
// Point count requested from stats::kde_curve for every density curve.
constexpr std::size_t kCurvePoints = 200;

}  // namespace

// All layers share one set of edges, so each layer's heights must hold at most edges.size() - 1
// entries for bar_box to stay in range. Axes::hist builds them that way. The bars' artist is
// created with 1, and the curve LineArtists with 2.
HistArtist::HistArtist(std::vector<double> edges, std::vector<HistLayer> layers, Color edge_color, double edge_width,
                       std::vector<std::string> labels, ValueAxis value_axis)
    : Artist(1),
      edges_(std::move(edges)),
      layers_(std::move(layers)),
      edge_color_(edge_color),
      edge_width_(edge_width),
      labels_(std::move(labels)),
      value_axis_(value_axis) {}

// Maps both bin edges and the heights 0 and h through the transform, then swaps the roles when the
// values run along y. The min/max ordering keeps the box non-empty whichever way an axis is
// flipped. For example, along x, edges 10 and 20 at 100 and 150 pt with heights 0 and 5 at y 300
// and 250 give the box (100, 250)-(150, 300).
Box HistArtist::bar_box(const DataTransform& t, std::size_t i, double h) const {
  const bool along_x = value_axis_ == ValueAxis::x;
  const double va = along_x ? t.x(edges_[i]) : t.y(edges_[i]);
  const double vb = along_x ? t.x(edges_[i + 1]) : t.y(edges_[i + 1]);
  const double ha = along_x ? t.y(0) : t.x(0);
  const double hb = along_x ? t.y(h) : t.x(h);
  const double xa = along_x ? va : ha, xb = along_x ? vb : hb;
  const double ya = along_x ? ha : va, yb = along_x ? hb : vb;
  return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

// Takes the narrowest bin in display points. With edges 0, 10 and 11 at 5 pt per unit, the bins
// are 50 and 5 pt wide, so the outline is min(edge_width, 0.5). With fewer than two edges,
// narrowest stays infinite and edge_width is used. The outer max turns a negative edge width into
// 0, which means no outline.
double HistArtist::outline_width(const DataTransform& t) const {
  double narrowest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < edges_.size(); ++i) {
    const double extent = value_axis_ == ValueAxis::x ? t.x(edges_[i + 1]) - t.x(edges_[i])
                                                      : t.y(edges_[i + 1]) - t.y(edges_[i]);
    narrowest = std::min(narrowest, std::abs(extent));
  }
  return std::max(0.0, std::min(edge_width_, 0.1 * narrowest));
}

void HistArtist::add_bounds(DataBounds& bounds) const {
  // Without two edges there is no bin, and the artist adds nothing to the limits.
  if (edges_.size() < 2) return;
  const bool along_x = value_axis_ == ValueAxis::x;
  auto add_value = [&](double v) { along_x ? bounds.add_x(v) : bounds.add_y(v); };
  auto add_height = [&](double h) { along_x ? bounds.add_y(h) : bounds.add_x(h); };
  add_value(edges_.front());
  add_value(edges_.back());
  // The height axis always includes 0 (and marks it sticky), even when every height is 0.
  add_height(0);
  along_x ? bounds.add_sticky_y(0) : bounds.add_sticky_x(0);
  for (const HistLayer& layer : layers_)
    for (double h : layer.heights) add_height(h);
}

void HistArtist::draw(Renderer& renderer, const DataTransform& t) const {
  const double width = outline_width(t);
  const Stroke outline{edge_color_, width, Cap::butt, Join::miter};
  // Reverse order: the first layer ends up on top.
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    for (std::size_t i = 0; i < layer->heights.size(); ++i) {
      // The negated test also skips NaN heights, so empty bins draw neither a face nor an outline.
      if (!(layer->heights[i] > 0)) continue;
      const Box box = bar_box(t, i, layer->heights[i]);
      renderer.fill_rect(box, layer->color);
      if (width > 0) {
        // Five points with the first repeated, so the open polyline closes all four sides.
        const Point ring[5] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}, {box.x0, box.y0}};
        renderer.stroke_polyline(ring, outline);
      }
    }
  }
}

// Every non-empty bar of every layer becomes a box, including bars hidden under another layer. The
// legend's badness counts each overlapping box.
void HistArtist::add_obstacles(const DataTransform& t, Obstacles& out) const {
  for (const HistLayer& layer : layers_)
    for (std::size_t i = 0; i < layer.heights.size(); ++i) {
      if (!(layer.heights[i] > 0)) continue;
      out.boxes.push_back(bar_box(t, i, layer.heights[i]));
    }
}

std::vector<LegendEntry> HistArtist::legend_entries() const {
  std::vector<LegendEntry> out;
  // Layers and labels are paired by index up to the shorter list. The handles use the configured
  // edge_width, not the narrowed outline_width.
  for (std::size_t i = 0; i < layers_.size() && i < labels_.size(); ++i)
    out.push_back({labels_[i], LegendHandle::patch(layers_[i].color, edge_color_, edge_width_)});
  return out;
}

std::optional<LegendEntry> HistArtist::legend_entry() const {
  // Only a one-layer histogram with an accepted label gets an automatic entry. Hue histograms give
  // none here; their rows come from legend_entries().
  if (layers_.size() != 1 || labels_.empty() || !is_legend_label(labels_.front())) return std::nullopt;
  return legend_entries().front();
}

HistArtist& Axes::hist(std::span<const double> values, const HistOptions& o) {
  require_opacity("hist", o.alpha);
  // Checked only for linear bins. NaN and infinite widths fail the isfinite test as well.
  if (!o.log_bins && !(o.bin_width > 0 && std::isfinite(o.bin_width)))
    throw InvalidValueError("hist: bin width " + format_number(o.bin_width) + " is not greater than 0");
  if (o.log_bins && o.log_bin_count == 0) throw InvalidValueError("hist: at least one log bin is needed");

  // Hue layers are used when either codes or levels are given. With levels but no codes, layer_of
  // puts every value in layer 0.
  const bool by_hue = !o.hue.empty() || !o.levels.empty();
  std::vector<Color> colors = by_hue ? hue_colors("hist", o.hue, values.size(), o.levels)
                                     : std::vector<Color>{resolve(o.color)};
  std::vector<std::string> labels;
  if (by_hue)
    for (const HueLevel& level : o.levels) labels.push_back(level.label);
  else
    labels.push_back(o.label);

  // Non-finite values never count. With log bins, values of 0 or below are also kept out of the
  // range, the total, the bins and the curves.
  auto usable = [&](double v) { return std::isfinite(v) && (!o.log_bins || v > 0); };
  auto layer_of = [&](std::size_t i) { return o.hue.empty() ? 0 : o.hue[i]; };

  // Common bins from all values of the panel, drawn or not.
  Interval range;
  std::size_t total = 0;
  // The range and the total include values with negative hue codes, so the bins and the percent
  // base are the same whatever is drawn.
  for (double v : values)
    if (usable(v)) {
      range.add(v);
      ++total;
    }
  std::vector<double> edges;
  if (total > 0) {
    if (o.log_bins) {
      edges = stats::log_bin_edges(range.min, range.max, o.log_bin_count);
    } else {
      const std::size_t n = stats::edge_count_by_width(range.min, range.max, o.bin_width);
      // Checked on the edge count before any edge vector is built, so a tiny width fails fast
      // instead of allocating.
      if (n > kMaxBins)
        throw InvalidValueError("hist: bin width " + format_number(o.bin_width) + " gives " + std::to_string(n - 1) +
                                " bins for values from " + format_number(range.min) + " to " +
                                format_number(range.max));
      edges = stats::bin_edges_by_width(range.min, range.max, o.bin_width);
    }
  }

  // When total is 0, no value is usable, so the loop below never reaches bin_index with empty
  // edges.
  const std::size_t bins = edges.empty() ? 0 : edges.size() - 1;
  std::vector<HistLayer> layers(colors.size());
  std::vector<std::vector<double>> counts(colors.size(), std::vector<double>(bins, 0.0));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int layer = layer_of(i);
    // Negative codes were already counted in total but join no layer.
    if (layer < 0 || !usable(values[i])) continue;
    const std::ptrdiff_t bin = stats::bin_index(edges, values[i]);
    if (bin < 0) continue;
    counts[layer][bin] += 1;
    ++layers[layer].count;
  }
  // For example, with 400 usable values and percent, each value adds 0.25, and a layer of 100
  // values sums to 25.
  const double scale = o.stat == HistStat::percent && total > 0 ? 100.0 / static_cast<double>(total) : 1.0;
  for (std::size_t k = 0; k < layers.size(); ++k) {
    // The bars use the colour faded by alpha, while their curves below use the unfaded colors[k].
    layers[k].color = colors[k].faded(o.alpha);
    layers[k].heights = std::move(counts[k]);
    for (double& h : layers[k].heights) h *= scale;
  }

  if (o.density_curves && bins > 0) {
    // The curve of a layer has the area of its bars: bin width (in the space
    // the bins are even in) x the layer's values in the statistic's unit.
    const double bin_width = o.log_bins ? std::log10(edges[1]) - std::log10(edges[0]) : o.bin_width;
    std::vector<double> own;
    for (std::size_t k = 0; k < layers.size(); ++k) {
      // A layer with fewer than two values gets no curve. One is also skipped when kde_curve
      // returns nothing.
      if (layers[k].count < 2) continue;
      own.clear();
      own.reserve(layers[k].count);
      for (std::size_t i = 0; i < values.size(); ++i)
        if (layer_of(i) == static_cast<int>(k) && usable(values[i]))
          own.push_back(o.log_bins ? std::log10(values[i]) : values[i]);
      const auto curve = stats::kde_curve(own, 0.0, kCurvePoints);
      if (!curve) continue;
      // For example, 50 values, scale 1 and width 10 give 500. A unit-area density times 500 gives
      // the curve the same area as the layer's bars.
      const double area = static_cast<double>(layers[k].count) * scale * bin_width;
      for (std::size_t j = 0; j < curve->x.size(); ++j) {
        // Curve abscissas return from log10 to data values for log bins.
        const double value = o.log_bins ? std::pow(10.0, curve->x[j]) : curve->x[j];
        const double height = curve->density[j] * area;
        layers[k].curve.push_back(o.value_axis == ValueAxis::x ? Point{value, height} : Point{height, value});
      }
    }
  }

  const Color edge = o.edge_color.value_or(style_->patch_edge).faded(o.alpha);
  HistArtist& artist = static_cast<HistArtist&>(
      add(std::make_unique<HistArtist>(edges, std::move(layers), edge, o.edge_width, std::move(labels), o.value_axis)));
  // Curves above all bars, the first layer's on top.
  for (std::size_t k = colors.size(); k-- > 0;) {
    // layers was moved into the artist, so the curves are read back through artist.layers().
    const std::vector<Point>& curve = artist.layers()[k].curve;
    if (curve.empty()) continue;
    add(std::make_unique<LineArtist>(std::vector<std::vector<Point>>{curve},
                                     Stroke{colors[k], o.curve_width, Cap::projecting, Join::round}, std::string(), 2));
  }
  return artist;
}

}  // namespace vesiq::plot
