#pragma once
// What every figure of a run shares: where and how its files are written, the
// populations, the sample order and the palettes. The run fills it once
// (RunInputs::output, the populations after classification); each figure
// routine takes it beside its own request.
//
//   figures::OutputSettings out{.folder = "/data/run1", .resolution_dpi = 150};
//   figures::StagedFiles files;
//   figures::clusterCount(files, out, {.means = means, .lanelens = lens});
//   files.commit();

#include <string>

#include "data/color_mode.hpp"
#include "data/palettes.hpp"
#include "data/populations.hpp"
#include "figures/sample_order.hpp"

namespace vesiq::figures {

struct OutputSettings {
  // The results folder: every file goes to folder + "/" + name.
  std::string folder = {};
  // "Resolution (DPI)" of every figure file.
  int resolution_dpi = 300;
  // Black: dark figures with white marks; white: light figures with black marks.
  data::ColorMode color_mode = data::ColorMode::black;
  // An SVG copy beside every PNG, written first.
  bool svg = false;
  // The populations of the classification (none before it).
  data::PopulationMap populations = {};
  // The samples in the user's plotting order, or none (natural order).
  OrderList order = std::nullopt;
  // Sample palette and trendline palette.
  data::Palettes palettes = {};
};

}  // namespace vesiq::figures
