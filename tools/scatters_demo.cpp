// scatters_demo RESULTS_FOLDER OUTPUT_FOLDER [--dpi N] [--x COLUMN] [--y COLUMN]: loads a
// results folder (channels CD81, CD63, CD9; sample names from its sample_name.csv), classifies
// it and draws the custom scatter plots of every split parameter into OUTPUT_FOLDER/<mode>/,
// for both color modes, so that they can be looked at:
//
//   <mode>/auto/     auto-scaled axes, legend and trend lines on
//   <mode>/manual/   manual limits, no legend, no trend lines
//   <mode>/same/     the same metric on both axes under "None - Heatmap" (no density)
//
// The written PNG paths are printed.

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "data/load_results.hpp"
#include "data/preprocess.hpp"
#include "data/sample_table.hpp"
#include "figures/scatters.hpp"

namespace fs = std::filesystem;
using namespace vesiq;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: scatters_demo RESULTS_FOLDER OUTPUT_FOLDER [--dpi N] [--x COLUMN] [--y COLUMN]\n";
    return 2;
  }
  int dpi = 150;
  std::string x = "Diameter (nm)", y = "Circularity";
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string opt = argv[i], value = argv[i + 1];
    if (opt == "--dpi") std::from_chars(value.data(), value.data() + value.size(), dpi);
    if (opt == "--x") x = value;
    if (opt == "--y") y = value;
  }
  try {
    data::LoadedResults loaded =
        data::load_results({.folder = argv[1], .channel0 = "CD81", .channel1 = "CD63", .channel2 = "CD9"});
    const table::Table samples =
        data::make_sample_table(data::prefilled_entries(loaded.lanes, loaded.prefill), false);
    const data::PreProcessResult r = data::preProcess(loaded.clusters, samples, loaded.channels);

    const std::vector<std::string> splits = {"None",  "None - Heatmap", "Biotype",           "Chip #",
                                             "Lane",  "FOV",            "CD81 Positivity"};
    for (data::ColorMode mode : {data::ColorMode::white, data::ColorMode::black}) {
      const std::string base = std::string(argv[2]) + "/" + std::string(data::color_mode_text(mode));
      for (const char* kind : {"auto", "manual", "same"}) fs::create_directories(base + "/" + kind);
      for (const std::string& split : splits) {
        for (bool manual : {false, true}) {
          const std::string png =
              figures::scatters({.run = {.data = r.data,
                                         .output = {.folder = base + (manual ? "/manual" : "/auto"),
                                                    .resolution_dpi = dpi,
                                                    .color_mode = mode,
                                                    .populations = r.populations,
                                                    .palettes = loaded.palettes}},
                                 .xAx = x,
                                 .split = figures::parse_split(split),
                                 .yAx = y,
                                 .axes = manual ? std::optional(std::array<double, 4>{0, 200, 0, 1}) : std::nullopt,
                                 .legend = !manual,
                                 .trendline = !manual});
          std::cout << png << '\n';
        }
      }
      std::cout << figures::scatters({.run = {.data = r.data,
                                              .output = {.folder = base + "/same",
                                                         .resolution_dpi = dpi,
                                                         .color_mode = mode,
                                                         .populations = r.populations,
                                                         .palettes = loaded.palettes}},
                                      .xAx = x,
                                      .split = figures::parse_split("None - Heatmap"),
                                      .yAx = x,
                                      .axes = std::nullopt})
                << '\n';
    }
  } catch (const std::exception& e) {
    std::cerr << "scatters_demo: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
