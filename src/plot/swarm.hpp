#pragma once
// Swarm layout: the points of one category spread sideways so that they do not
// overlap, centred on the category. The layout is done in display points when
// the figure is drawn, so it follows the final size of the plot area.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/marks.hpp"

namespace vesiq::plot {

struct SwarmOptions {
  std::optional<Color> color = {};          // default: the next colour of the style's cycle
  std::span<const Color> colors = {};  // one per point; overrides `color`
  double size = 5;                     // marker diameter, points
  double alpha = 1;
  std::optional<Color> edge_color = {};     // default: the face colour
  double edge_width = 0;               // points
  double width = 0.8;                  // category units the swarm may fill
  std::string label = {};
  double zorder = 3;
};

// Sideways offsets (display points, negative = left) for points whose
// positions along the value axis are `values` (display points, any order) and
// whose radius is `radius`. Points are placed from the lowest value up, each at
// the free position closest to the centre line touching its neighbours (with 5 %
// air), so that no two circles overlap.
std::vector<double> beeswarm_offsets(std::span<const double> values, double radius);

// Markers at category positions (x) and values (y), laid out as swarms.
class SwarmArtist final : public ScatterArtist {
 public:
  SwarmArtist(std::vector<Marker> markers, double diameter, double edge_width, double width, std::string label,
              double zorder);
  // Marker centres after the swarm layout; points that would leave their
  // category's width are clamped to its edge.
  std::vector<Point> positions(const DataTransform& t) const override;
  bool moves_markers() const override { return true; }

 private:
  double width_;
  mutable bool warned_ = false;
};

}  // namespace vesiq::plot
