#pragma once
// Tight layout for figures saved whole, with a legend anchored outside the
// plot area.
//
// One tight-layout pass measures the legend where it stands before the pass.
// A legend anchored in plot-area fractions (the bar charts' (1.1, 1.05)) moves
// with the plot area, so after a pass that widens the area it can reach past
// the figure's edge and be cut off in the saved file. Repeating the pass until
// the plot area stops moving fits it inside.

#include "plot/figure.hpp"

namespace vesiq::figures {

void fit_tight_layout(plot::Figure& figure);

}  // namespace vesiq::figures
