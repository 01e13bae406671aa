#pragma once
// Legends: a framed box of entries (a handle showing the mark, then its
// label), optionally titled, placed at a named location inside the plot area,
// at the automatically chosen best one, or anchored to a point given in plot
// area fractions (which may lie outside the plot area).

#include <optional>
#include <string>
#include <vector>

#include "plot/artist.hpp"
#include "plot/style.hpp"
#include "plot/text.hpp"

namespace vesiq::plot {

class Renderer;

enum class Loc {
  best,
  upper_right,
  upper_left,
  lower_left,
  lower_right,
  right,
  center_left,
  center_right,
  lower_center,
  upper_center,
  center
};

struct LegendOptions {
  std::string title = {};
  Loc loc = Loc::best;
  // Anchor point in plot-area fractions (0,0 bottom-left, 1,1 top-right).
  // With it, `loc` names the legend corner that sits at the point (moved
  // inwards by the border pad); with Loc::best the corner is chosen.
  std::optional<Point> anchor = {};
  // Automatic entries only: list the last-drawn mark first.
  bool reverse = false;
  bool frame = true;
};

// A legend laid out at its final place, in display points.
struct LegendLayout {
  Box frame;
  Loc loc = Loc::best;  // the location used (never `best`)
  // How many marks the legend covers where it was placed (always 0 unless
  // every place the best-location search tried covers something).
  int covered = 0;
  // A best-placed legend taller than the plot area goes beside it, to the
  // right, with its top level with the area's top.
  bool outside = false;
  PlacedText title;
  struct Row {
    Box handle;  // the handle box: 2 em wide, 0.7 em high, bottom on the label baseline
    PlacedText label;
  };
  std::vector<Row> rows = {};

  // The same legend moved by (dx, dy) points.
  LegendLayout moved(double dx, double dy) const;
};

class Legend {
 public:
  Legend(std::vector<LegendEntry> entries, LegendOptions options);

  const std::vector<LegendEntry>& entries() const { return entries_; }
  const LegendOptions& options() const { return options_; }

  // Places the legend for a plot area; `obstacles` feed the best-location search.
  LegendLayout layout(const Box& area, const Obstacles& obstacles, const Style& style) const;
  void draw(Renderer& renderer, const LegendLayout& layout, const Style& style) const;

 private:
  std::vector<LegendEntry> entries_ = {};
  LegendOptions options_;
};

}  // namespace vesiq::plot
