#pragma once
// What every custom figure takes from the analysis run it draws from: the
// classified cluster table, where and how its files are written, the sample
// order, the populations and the palettes. Each figure's request holds one as
// its `run`, beside the choices of its own window.
//
//   const CustomRun run{.data = clusters, .path = folder, .populations = pops, .palettes = palettes};
//   hists({.run = run, .plotting_Stat = "Diameter (nm)"});
//   violin({.run = run, .plotting_Stat = "Diameter (nm)", .log_scale = true});
//
// A CustomRun refers to the table, the populations and the palettes: they
// must outlive the requests built from it.

#include <string>

#include "data/color_mode.hpp"
#include "data/palettes.hpp"
#include "data/populations.hpp"
#include "figures/sample_order.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

struct CustomRun {
  const table::Table& data;  // the classified cluster table, read only
  int resolution_dpi = 300;
  std::string path = {};  // the results folder
  data::ColorMode color_mode = data::ColorMode::black;
  bool svg = false;  // an SVG copy beside every PNG, written first
  const data::PopulationMap& populations;
  OrderList order = std::nullopt;
  const data::Palettes& palettes;  // sample palette and trendline palette
};

}  // namespace vesiq::figures
