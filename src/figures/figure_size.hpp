#pragma once
// Size and sample-label layout of the standard figures, in inches.
//
//   StandardLayout l = standard_layout(StandardFigure::biotype_distribution, 4, lanelens);
//   l.width_in    // 1.5 * 4 + 5 = 11
//   l.height_in   // 8 when the longest sample name has more than 15 characters, else 5
//   l.rotation    // 90 or 45 degrees for the sample names under the x axis
//
// `lanelens` holds the lengths in characters of the distinct sample names; only
// its largest value counts (an empty list counts as short names).

#include <cstddef>
#include <span>

namespace vesiq::figures {

enum class StandardFigure { cluster_counts, biotype_distribution, marker_positivity };

struct StandardLayout {
  double width_in = 0;
  double height_in = 0;
  double rotation = 0;
};

// Longest name above this many characters: tall figure, vertical names.
inline constexpr std::size_t long_name_limit = 15;

bool has_long_names(std::span<const std::size_t> lanelens);

StandardLayout standard_layout(StandardFigure figure, std::size_t samples, std::span<const std::size_t> lanelens);

// The highest resolution at which every run's figures can still be made: the
// smallest side any standard figure has, at the largest raster side.
int max_standard_dpi();

}  // namespace vesiq::figures
