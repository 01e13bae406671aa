#pragma once
// What every custom figure takes from the analysis run it draws from: the
// classified cluster table and the run's output settings (where and how its
// files are written, the sample order, the populations and the palettes).
// Each figure's request holds one as its `run`, beside the choices of its own
// window.
//
//   const CustomRun run{.data = clusters, .output = {.folder = folder, .populations = pops}};
//   hists({.run = run, .plotting_Stat = "Diameter (nm)"});
//   violin({.run = run, .plotting_Stat = "Diameter (nm)", .log_scale = true});
//
// A CustomRun refers to the table, which must outlive the requests built from
// it, and holds its own copy of the settings (a few short lists).

#include "figures/output_settings.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

struct CustomRun {
  const table::Table& data;  // the classified cluster table, read only
  OutputSettings output = {};  // the run's folder, resolution, colours, order, populations
};

}  // namespace vesiq::figures
