#pragma once
// One axis of a plot area: its scale and limits, its ticks (major and minor)
// with their labels, the axis label, and the side of the plot area it is
// drawn on. The x and y axes of an Axes are two of these; everything that
// differs between them follows from the side.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/geometry.hpp"
#include "plot/scale.hpp"
#include "plot/style.hpp"
#include "plot/text.hpp"

namespace vesiq::plot {

class DataTransform;
class Renderer;

enum class Side { left, right, top, bottom };

inline bool is_horizontal(Side s) { return s == Side::top || s == Side::bottom; }

// One end or both ends of an axis fixed; an unset end stays automatic.
struct Limits {
  std::optional<double> min = {}, max = {};
};

struct ViewLimits {
  double min = 0, max = 1;
};

struct CategoryOptions {
  // Fix the axis at -0.5 … n-0.5 (statistical category plots) instead of
  // keeping the automatic limits with their margins (plain bar charts).
  bool half_unit_limits = false;
};

struct TickLabelOptions {
  double rotation = 0;  // degrees, counter-clockwise
  // Alignment of the rotated label's bounds against its anchor; x tick labels
  // are centred under their tick by default, y tick labels right-aligned.
  std::optional<HAlign> ha = {};
};

// Everything an axis needs to draw itself at one place, in display points.
struct AxisLayout {
  Side side = Side::bottom;
  std::vector<double> ticks = {};        // display coordinate along the axis of each visible major tick
  std::vector<double> minor_ticks = {};  // the same for minor ticks
  std::vector<PlacedText> tick_labels = {};        // one per major tick; none when hidden
  std::vector<PlacedText> minor_tick_labels = {};  // one per minor tick (most empty); none when hidden
  PlacedText offset_text;
  PlacedText label;

  // The box of the ticks and texts outside the plot area `area`. `line`: the
  // frame line on this side is drawn. `for_layout`: only the label's extent
  // across the axis counts (as tight layout counts it).
  Box extent(const Box& area, const Style& style, bool line, bool for_layout) const;
};

class Axis {
 public:
  explicit Axis(Side side) : side_(side), scale_(make_linear_scale()) {}

  Side side() const { return side_; }
  // Moves the ticks, labels and axis label to another side of the same
  // direction (bottom/top for x, left/right for y).
  void set_side(Side side);

  const Scale& scale() const { return *scale_; }
  void set_scale(std::shared_ptr<const Scale> scale);
  std::shared_ptr<const Scale> shared_scale() const { return scale_; }

  // Ticks at fixed positions; labels default to formatted positions.
  void set_ticks(std::span<const double> positions, std::span<const std::string> labels = {});
  // One tick per name at 0, 1, 2, …; on a vertical axis the first name is at the top.
  void set_categories(std::span<const std::string> names, CategoryOptions options = {});
  void set_tick_label_options(TickLabelOptions options) { tick_label_options_ = options; }
  void set_tick_rotation(double degrees) { tick_label_options_.rotation = degrees; }
  void set_label(std::string text) { label_ = std::move(text); }
  const std::string& label() const { return label_; }

  void set_ticks_visible(bool on) { ticks_visible_ = on; }
  void set_tick_labels_visible(bool on) { tick_labels_visible_ = on; }
  void set_label_visible(bool on) { label_visible_ = on; }
  // Minor ticks are drawn when the scale has them (log axes) unless turned off.
  void set_minor_ticks_visible(bool on) { minor_visible_ = on; }
  bool ticks_visible() const { return ticks_visible_; }
  bool tick_labels_visible() const { return tick_labels_visible_; }
  bool label_visible() const { return label_visible_; }

  // Limits and direction (kept in step across shared axes by the Axes).
  Limits fixed = {};
  bool inverted = false;
  double margin = 0.05;

  // The limits shown for data spanning `data`, with the sticky values that
  // the automatic margins may not cross.
  ViewLimits view(const Interval& data, std::vector<double> sticky) const;

  AxisLayout layout(const Box& area, const DataTransform& transform, const Style& style) const;
  void draw(Renderer& renderer, const Box& area, const AxisLayout& layout, const Style& style) const;

 private:
  Side side_;
  std::shared_ptr<const Scale> scale_;
  std::optional<std::vector<double>> tick_positions_ = {};
  std::vector<std::string> tick_labels_ = {};
  TickLabelOptions tick_label_options_;
  std::string label_ = {};
  bool ticks_visible_ = true, tick_labels_visible_ = true, label_visible_ = true, minor_visible_ = true;
};

}  // namespace vesiq::plot
