// violin_gallery RESULTS_FOLDER OUTPUT_FOLDER [--dpi N] [--svg]: loads a results
// folder (channels CD81, CD63, CD9; sample names from its sample_name.csv),
// classifies it and draws every layout of the custom violin plot in both color
// modes, so that they can be looked at.
//
//   violin_gallery examples /tmp/violins --dpi 100
//
// Output: OUTPUT_FOLDER/<mode>/<layout>/ holds one figure; the written PNG
// paths and the returned scales are printed.

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "data/load_results.hpp"
#include "data/preprocess.hpp"
#include "data/sample_table.hpp"
#include "figures/violin.hpp"

namespace fs = std::filesystem;
using namespace vesiq;

namespace {

// Loads a results folder, classifies its clusters and draws the violin plot once for each entry of
// kLayouts under each color mode. Each Layout sets the split, the log scale, whether only the
// first sample is plotted, and whether a legend is drawn. Figures go to
// OUTPUT_FOLDER/<White|Black>/<name>/. Loading, classifying and the first sample's name are
// computed once and shared by every figure. Any exception ends the run with exit code 1.
struct Layout {
  std::string name;  // the subfolder
  std::string split;
  bool log_scale = false;
  bool first_sample_only = false;
  bool legend = true;
};

// Entries are positional: name, split, log_scale, first_sample_only, legend. For example,
// {"chip_one_sample", "Chip #", false, true} leaves legend at true.
const Layout kLayouts[] = {
    {"none", "None"},
    {"none_log", "None", true},
    {"biotype", "Biotype"},
    {"positivity", "CD81 Positivity"},
    {"chip", "Chip #"},
    {"fov", "FOV"},
    {"lane", "Lane"},
    {"lane_log", "Lane", true},
    {"chip_one_sample", "Chip #", false, true},
    {"fov_one_sample", "FOV", false, true},
    {"lane_one_sample", "Lane", false, true},
    {"fov_no_legend", "FOV", false, false, false},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: violin_gallery RESULTS_FOLDER OUTPUT_FOLDER [--dpi N] [--svg]\n";
    return 2;
  }
  int dpi = 100;
  bool svg = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--svg") {
      svg = true;
    } else if (arg == "--dpi" && i + 1 < argc) {
      const std::string v = argv[++i];
      std::from_chars(v.data(), v.data() + v.size(), dpi);
    } else {
      std::cerr << "violin_gallery: unknown option " << arg << "\n";
      return 2;
    }
  }
  try {
    data::LoadedResults loaded =
        data::load_results({.folder = argv[1], .channel0 = "CD81", .channel1 = "CD63", .channel2 = "CD9"});
    const std::vector<data::LaneEntry> entries = data::prefilled_entries(loaded.lanes, loaded.prefill);
    const table::Table samples = data::make_sample_table(entries, false);
    const data::PreProcessResult classified = data::preProcess(loaded.clusters, samples, loaded.channels);
    // The first sample in the default order, with no order list given, is the only sample plotted
    // by the *_one_sample layouts.
    const std::string first_sample = figures::sample_order(classified.data, std::nullopt).front();

    // The folder names "White" and "Black" are fixed here, not taken from color_mode_text.
    for (const auto& [mode, mode_name] : {std::pair{data::ColorMode::white, "White"}, {data::ColorMode::black, "Black"}}) {
      for (const Layout& l : kLayouts) {
        const fs::path folder = fs::path(argv[2]) / mode_name / l.name;
        fs::create_directories(folder);
        const figures::Split split = figures::parse_split(l.split);
        const figures::OrderList order =
            l.first_sample_only ? figures::OrderList(std::vector<std::string>{first_sample}) : std::nullopt;
        const figures::ViolinResult r = figures::violin({.run = {.data = classified.data,
                                                                 .output = {.folder = folder.string(),
                                                                            .resolution_dpi = dpi,
                                                                            .color_mode = mode,
                                                                            .svg = svg,
                                                                            .populations = classified.populations,
                                                                            .order = order,
                                                                            .palettes = loaded.palettes}},
                                                         .plotting_Stat = "Diameter (nm)",
                                                         .split = split,
                                                         .log_scale = l.log_scale,
                                                         .legend = l.legend});
        std::cout << r.png << "  scale " << r.scale << "\n";
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "violin_gallery: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
