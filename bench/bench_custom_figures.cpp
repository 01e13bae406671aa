// bench_custom_figures FOLDER [REPEAT [NAME...]]: the custom figures drawn
// straight through their request structs on a results folder (every lane its
// own sample, channels CD81, CD63, CD9), as a headless run would draw them.
// Loads and classifies the folder once (not counted), then prints one line per
// figure, "<name> <ms>" (median of REPEAT runs, request to files written).
// The figures, all 300 dpi, PNG, automatic limits:
//   scatter   Circularity against Diameter (nm), "None" (a joint plot per sample)
//   heatmap   the same, "None - Heatmap" (a density heatmap per sample)
//   violin    Diameter (nm), "None"
//   hist      Diameter (nm), "None", bin size 10
// bench/custom_figures.sh runs it beside bench/custom_figures.py (seaborn).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "data/load_results.hpp"
#include "data/preprocess.hpp"
#include "data/sample_table.hpp"
#include "figures/custom_figures.hpp"

namespace fs = std::filesystem;
using namespace vesiq;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: bench_custom_figures FOLDER [REPEAT [NAME...]]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  const std::vector<std::string> only(argv + std::min(argc, 3), argv + argc);
  try {
    const auto t0 = std::chrono::steady_clock::now();
    data::LoadedResults loaded =
        data::load_results({.folder = folder, .channel0 = "CD81", .channel1 = "CD63", .channel2 = "CD9"});
    const std::vector<data::LaneEntry> entries = data::prefilled_entries(loaded.lanes, loaded.prefill);
    const table::Table samples = data::make_sample_table(entries, true);
    const data::PreProcessResult classified = data::preProcess(loaded.clusters, samples, loaded.channels);
    loaded.clusters = table::Table();
    std::cerr << "loaded and classified " << classified.data.rows() << " clusters in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() << " s\n";

    const table::Table& data = classified.data;
    const data::PopulationMap& pops = classified.populations;
    const data::Palettes& palettes = loaded.palettes;
    const figures::CustomRun run{.data = data, .output = {.folder = folder, .populations = pops, .palettes = palettes}};
    auto scatter = [&](const char* split) {
      figures::scatters({.run = run,
                         .xAx = "Diameter (nm)",
                         .split = figures::parse_split(split),
                         .yAx = "Circularity",
                         .axes = std::nullopt});
    };
    const std::pair<const char*, std::function<void()>> runs[] = {
        {"scatter", [&] { scatter("None"); }},
        {"heatmap", [&] { scatter("None - Heatmap"); }},
        {"violin",
         [&] {
           figures::violin({.run = run,
                            .plotting_Stat = "Diameter (nm)",
                            .split = figures::parse_split("None")});
         }},
        {"hist",
         [&] {
           figures::hists({.run = run,
                           .plotting_Stat = "Diameter (nm)",
                           .split = figures::parse_split("None"),
                           .bin_size = 10,
                           .axes = std::nullopt});
         }},
    };
    for (const auto& [name, draw] : runs) {
      if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
      std::vector<double> ms;
      for (int r = 0; r < repeat; ++r) {
        const auto start = std::chrono::steady_clock::now();
        draw();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
      std::sort(ms.begin(), ms.end());
      std::cout << name << " " << ms[ms.size() / 2] << std::endl;
    }
  } catch (const std::exception& e) {
    std::cerr << "bench_custom_figures: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
