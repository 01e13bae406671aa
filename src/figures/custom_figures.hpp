#pragma once
// The three custom figures, drawn on request from the classified cluster
// table through the plot parameter windows, and what they share.
//
//   scatters   scatters.hpp   one joint plot or density heatmap per sample
//   violin     violin.hpp     horizontal violins per sample, optionally split
//   hists      hists.hpp      stacked histogram panels per sample, layered by a split
//
// Shared: split.hpp (the split parameter, parsed once from its text),
// grouping.hpp (split values, hue orders, split, sample and lane colours,
// trend-line colours, the positive-value filter), custom_layout.hpp (sizes,
// panels, `scale`), custom_names.hpp (file names, limits, console messages),
// and stats/binned_means.hpp (trend-line bins). Sample order and palette rules
// are those of the standard figures (sample_order.hpp, colours.hpp).

#include "figures/custom_layout.hpp"
#include "figures/custom_names.hpp"
#include "figures/grouping.hpp"
#include "figures/hists.hpp"
#include "figures/scatters.hpp"
#include "figures/split.hpp"
#include "figures/violin.hpp"
