#pragma once
// Horizontal violins: per category row (0 at the top with an inverted y axis)
// and hue level, the Gaussian KDE of the values (Scott, grid of 100 points
// running two bandwidths past the data), mirrored around the slot's centre
// line, with an inner box (quartile box, whiskers to the furthest values
// within 1.5 IQR, a white dot at the median).
//
//   ax.violins(diameters, {.row = sample_codes, .hue = biotype_codes, .levels = biotypes});
//   ax.set_yticks(rows, sample_names); ax.set_ylim(-0.5, n - 0.5); ax.set_y_inverted(true);
//
// Widths: each slot is `width` category units (`width` / k with k dodged hue
// levels); a violin reaches the full slot at the largest density of its
// normalising group (ViolinArea), and the others of the group are scaled by
// that same density: every violin of a group so has the same area, whatever
// its number of values.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/artist.hpp"
#include "plot/hue.hpp"

namespace vesiq::plot {

// Which violins share the density that reaches the full slot width.
enum class ViolinArea {
  hue_level,  // all violins of one hue level, across the rows (all of them without hue)
  row,        // all violins of one category row (the levels dodged side by side in it)
  all,        // every violin of the call
};

struct ViolinOptions {
  std::span<const int> row = {};  // category row per value; negative: not drawn; empty: all in row 0
  std::span<const int> hue = {};  // hue level per value (negative: not drawn)
  std::span<const HueLevel> levels = {};
  std::optional<Color> color = {};  // without hue; default: the next colour of the cycle
  // Hue levels side by side within a row. Default: when some row holds more
  // than one level.
  std::optional<bool> dodge = {};
  double width = 0.8;        // category units per row
  double saturation = 0.75;  // fill = level colour desaturated by this
  double cut = 2;
  std::size_t grid_size = 100;
  bool log_values = false;  // estimate on log10 of the positive values, for a log value axis
  ViolinArea area = ViolinArea::hue_level;
  // Outline and whiskers; the quartile box is 3 x this, the median dot 2 x
  // this across (white, with a 1 pt edge in the line colour), and the legend
  // rectangles' outline half of it.
  double line_width = 1.5;
  std::optional<Color> line_color = {};  // default: 0.6 x the lowest lightness of the colours in use
  bool inner_box = true;
};

struct ViolinBox {
  double q1 = 0, median = 0, q3 = 0, whisker_low = 0, whisker_high = 0;
};

struct ViolinShape {
  int row = 0, level = 0;
  double center = 0;      // position on the category axis
  double slot_width = 0;  // category units
  std::vector<double> value = {};       // grid along the value axis (data units)
  std::vector<double> half_width = {};  // category units at each grid point
  std::vector<double> density = {};     // the estimate at each grid point (per unit of the estimate's axis)
  // All values equal (or a single one): no body, a line across the slot here.
  std::optional<double> single_value = {};
  ViolinBox box;
  Color fill;
};

class ViolinArtist final : public Artist {
 public:
  ViolinArtist(std::vector<ViolinShape> violins, Color line_color, double line_width, bool inner_box,
               std::vector<LegendEntry> entries);

  const std::vector<ViolinShape>& violins() const { return violins_; }
  Color line_color() const { return line_color_; }
  // One rectangle per hue level in the desaturated colour with the grey outline.
  const std::vector<LegendEntry>& legend_entries() const { return entries_; }

  void add_bounds(DataBounds& bounds) const override;
  void draw(Renderer& renderer, const DataTransform& t) const override;

 private:
  std::vector<ViolinShape> violins_;
  Color line_color_;
  double line_width_;
  bool inner_box_;
  std::vector<LegendEntry> entries_;
};

}  // namespace vesiq::plot
