/*
 * Turns the text the user picked into a Split: exact, case-sensitive equality with one of the six
 * fixed names first, then any text containing " Positivity" as a positivity split, the text kept
 * as given; any other text throws a FigureError.
 */
#include "figures/split.hpp"

#include "figures/figure_error.hpp"

namespace vesiq::figures {

Split parse_split(std::string_view text) {
  static constexpr struct {
    std::string_view text;
    SplitKind kind;
  } named[] = {{"None", SplitKind::none}, {"None - Heatmap", SplitKind::none_heatmap}, {"Biotype", SplitKind::biotype},
               {"Chip #", SplitKind::chip}, {"Lane", SplitKind::lane},                {"FOV", SplitKind::fov}};
  for (const auto& n : named)
    if (text == n.text) return {n.kind, std::string(text)};
  // Reached only after the fixed names fail, so "CD81 Positivity" becomes a positivity split whose
  // column is that text.
  if (text.find(" Positivity") != std::string_view::npos) return {SplitKind::positivity, std::string(text)};
  throw FigureError("unknown split parameter '" + std::string(text) +
                    "' (choose None, None - Heatmap, Biotype, Chip #, Lane, FOV or a channel's "
                    "\"{channel} Positivity\")");
}

}  // namespace vesiq::figures
