#pragma once
// Layered histograms: the values of a panel binned on common edges, one layer
// of bars per hue level, overlapping, the first level on top. Only bin counts
// are kept, never one artist per value, so millions of values are cheap.
//
//   ax.hist(diameters, {.bin_width = 10, .stat = plot::HistStat::percent,
//                       .hue = biotype_codes, .levels = biotypes, .density_curves = true});

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/artist.hpp"
#include "plot/density.hpp"
#include "plot/hue.hpp"

namespace vesiq::plot {

enum class HistStat {
  count,    // values per bin
  percent,  // 100 x values per bin / all values of the panel (all layers, drawn or not)
};

struct HistOptions {
  // Bins: edges min, min + w, … from the smallest to past the largest value
  // of the panel (all values, also those of layers not drawn) …
  double bin_width = 0;  // must be > 0 unless log_bins
  // … or `log_bin_count` bins evenly spaced in log10 from the smallest to the
  // largest positive value (values <= 0 are left out altogether).
  bool log_bins = false;
  std::size_t log_bin_count = 30;
  HistStat stat = HistStat::count;

  // Layers: a hue level per value (negative: counted, not drawn) …
  std::span<const int> hue = {};
  std::span<const HueLevel> levels = {};
  // … or, without hue, one layer in this colour (default: the next colour of
  // the style's cycle) named `label`.
  std::optional<Color> color = {};
  std::string label = {};

  double alpha = 0.5;                    // opacity of the bar faces and outlines
  std::optional<Color> edge_color = {};  // default: the style's patch edge colour
  // Outline width: this, but at most a tenth of the narrowest bin (in points).
  double edge_width = 1.0;

  // A density curve per layer: its KDE over the layer's own range (200
  // points), scaled to the area of the layer's bars, in the opaque layer colour.
  bool density_curves = false;
  double curve_width = 1.5;

  // Which axis carries the values; the bars grow along the other one (y:
  // sideways bars, as in the right-hand marginal panel of a joint plot).
  ValueAxis value_axis = ValueAxis::x;
};

struct HistLayer {
  Color color;              // face colour (opacity applied)
  std::vector<double> heights = {};  // one per bin, in the statistic's unit
  std::size_t count = 0;    // values in the layer
  std::vector<Point> curve = {};  // density curve (data units); empty when none
};

class HistArtist final : public Artist {
 public:
  HistArtist(std::vector<double> edges, std::vector<HistLayer> layers, Color edge_color, double edge_width,
             std::vector<std::string> labels, ValueAxis value_axis = ValueAxis::x);

  const std::vector<double>& edges() const { return edges_; }
  const std::vector<HistLayer>& layers() const { return layers_; }
  // The outline width used on a plot area: min(edge width, 0.1 x narrowest bin in points).
  double outline_width(const DataTransform& t) const;
  // One rectangle per layer (also layers without values), in hue order.
  std::vector<LegendEntry> legend_entries() const;

  void add_bounds(DataBounds& bounds) const override;
  void draw(Renderer& renderer, const DataTransform& t) const override;
  void add_obstacles(const DataTransform& t, Obstacles& out) const override;
  std::optional<LegendEntry> legend_entry() const override;
  bool listed_last() const override { return true; }

 private:
  // The display box of bin i of a bar of height h.
  Box bar_box(const DataTransform& t, std::size_t i, double h) const;
  std::vector<double> edges_;
  std::vector<HistLayer> layers_;
  Color edge_color_;
  double edge_width_;
  std::vector<std::string> labels_;
  ValueAxis value_axis_;
};

}  // namespace vesiq::plot
