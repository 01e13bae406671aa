// hists_gallery RESULTS_FOLDER OUTPUT_FOLDER [--dpi N] [--svg]: draws every layout of the
// custom histogram from a results folder holding a sample_name.csv (such as examples/), in
// both color modes, so that the figures can be looked at.
//
//   build/tools/hists_gallery examples /tmp/hists --dpi 100
//
// The classified cluster table is written beside the figures (OUTPUT_FOLDER/clusters.csv), so
// that the same figures can be drawn by another plotting stack for comparison.
//
// Channels are named CD81, CD63 and CD9. Output: OUTPUT_FOLDER/<mode>/<layout>/ holds the
// figures; each written PNG path is printed with its scale.

#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "data/load_results.hpp"
#include "data/preprocess.hpp"
#include "figures/hists.hpp"
#include "table/csv_writer.hpp"
#include "table/table.hpp"

namespace fs = std::filesystem;
using namespace vesiq;

namespace {

struct Layout {
  std::string name;
  std::string split = "None";
  figures::HistStat stat = figures::HistStat::count;
  bool log_scale = false;
  double bin_size = 10;
  std::optional<std::array<double, 2>> axes = std::array<double, 2>{0, 100};
  figures::OrderList order = std::nullopt;
  bool lanes_as_samples = false;  // one sample per lane: more than seven samples
  bool legend = true;
};

// The table with every lane its own sample.
table::Table lanes_as_samples(const table::Table& clusters) {
  table::Table t = clusters;
  t.set(table::Column::text("Sample Name", t.col("Lane").texts().to_vector()));
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: hists_gallery RESULTS_FOLDER OUTPUT_FOLDER [--dpi N] [--svg]\n";
    return 2;
  }
  int dpi = 100;
  bool svg = false;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--svg") {
      svg = true;
    } else if (a == "--dpi" && i + 1 < argc) {
      const std::string v = argv[++i];
      std::from_chars(v.data(), v.data() + v.size(), dpi);
    } else {
      std::cerr << "hists_gallery: unknown option '" << a << "'\n";
      return 2;
    }
  }
  try {
    data::LoadedResults loaded =
        data::load_results({.folder = argv[1], .channel0 = "CD81", .channel1 = "CD63", .channel2 = "CD9"});
    const data::PreProcessResult r = data::preProcess(loaded.clusters, loaded.prefill, loaded.channels);
    const table::Table per_lane = lanes_as_samples(r.data);
    fs::create_directories(argv[2]);
    table::write_csv(r.data, fs::path(argv[2]) / "clusters.csv");

    const std::vector<Layout> layouts = {
        {.name = "none_combined"},
        {.name = "none_one_sample", .order = std::vector<std::string>{"Plasma"}},
        {.name = "none_many_samples", .lanes_as_samples = true},
        {.name = "biotype_percent", .split = "Biotype", .stat = figures::HistStat::percentage},
        {.name = "chip", .split = "Chip #", .legend = false},
        {.name = "lane", .split = "Lane", .bin_size = 5},
        {.name = "fov_auto", .split = "FOV", .axes = std::nullopt},
        {.name = "positivity", .split = "CD81 Positivity", .stat = figures::HistStat::percentage},
        {.name = "none_log_auto", .log_scale = true, .axes = std::nullopt},
        {.name = "biotype_log", .split = "Biotype", .log_scale = true},
        {.name = "circularity_none", .split = "None", .bin_size = 0.02, .axes = std::nullopt},
    };
    for (data::ColorMode mode : {data::ColorMode::white, data::ColorMode::black}) {
      for (const Layout& l : layouts) {
        const fs::path folder = fs::path(argv[2]) / std::string(data::color_mode_text(mode)) / l.name;
        fs::create_directories(folder);
        const std::optional<figures::HistResult> out = figures::hists({
            .run = {.data = l.lanes_as_samples ? per_lane : r.data,
                    .output = {.folder = folder.string(),
                               .resolution_dpi = dpi,
                               .color_mode = mode,
                               .svg = svg,
                               .populations = r.populations,
                               .order = l.order,
                               .palettes = loaded.palettes}},
            .plotting_Stat = l.name.starts_with("circularity") ? "Circularity" : "Diameter (nm)",
            .stat_Type = l.stat,
            .split = figures::parse_split(l.split),
            .log_scale = l.log_scale,
            .bin_size = l.bin_size,
            .axes = l.axes,
            .legend = l.legend,
        });
        if (out) std::cout << out->png << "  scale " << out->scale << '\n';
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "hists_gallery: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
