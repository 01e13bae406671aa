// bench_stat_figures OUTPUT_FOLDER [REPEAT [NAME...]]: draws the four
// statistical figures of bench/stat_figures.py (or only those named) from the
// same generated points and saves them as PNG at 300 dpi; prints one line per
// figure, "<name> <ms>" (median of REPEAT runs, figure creation to file
// written, data generation not counted).
// bench/stat_figures.py --compare runs it beside the seaborn versions.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "plot/colormap.hpp"
#include "plot/plot.hpp"
#include "stats/gaussian_kde.hpp"

namespace plot = vesiq::plot;
namespace fs = std::filesystem;

namespace {

// Every figure is created at this resolution, so the saved PNGs are at 300 dpi.
constexpr double kDpi = 300;
// The i-th hue level takes the i-th color here, so the level order fixes which group gets which
// color.
const std::vector<std::string> kPalette = {"#f6a971", "#a48ad3", "#e995eb", "#bade86",
                                           "#2c8aaf", "#624794", "#de757a"};

// splitmix64 of (index + stream * 2^32), mapped to (0, 1): the numbers of stat_figures.py.
double uniform(std::uint64_t i, std::uint64_t stream) {
  // Shifting the stream by 32 bits keeps the inputs of different streams apart as long as the
  // index stays below 2^32, so streams 1 and 2 give two independent sequences over the same
  // indices.
  std::uint64_t z = (i + (stream << 32)) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 53 bits plus 0.5, times 2^-53, land strictly inside (0, 1): the smallest value is
  // 2^-54, never 0, so the log taken in points() stays finite.
  return (static_cast<double>(z >> 11) + 0.5) * 0x1p-53;
}

struct Points {
  std::vector<double> diameter, circularity;
};

Points points(std::size_t n) {
  Points p;
  for (std::size_t i = 0; i < n; ++i) {
    // Box-Muller turns the two uniforms of index i into two standard normals z1 and z2, so point i
    // is the same on every call and for every n.
    const double r = std::sqrt(-2.0 * std::log(uniform(i, 1))), a = 2 * M_PI * uniform(i, 2);
    const double z1 = r * std::cos(a), z2 = r * std::sin(a);
    // Log-normal diameters: z1 = 0 gives exp(4.3), about 73.7 nm, and one unit of z1 scales that
    // by exp(0.35), about 1.42.
    p.diameter.push_back(std::exp(4.3 + 0.35 * z1));
    // Circularity centres on 0.75 and rises slightly with the diameter through the shared z1; the
    // clamp keeps it within 0..1.
    p.circularity.push_back(std::clamp(0.75 + 0.08 * z2 + 0.05 * z1, 0.0, 1.0));
  }
  return p;
}

// Row k belongs to sample k % samples and group (k / samples) % groups, as in the Python frame.
int sample_of(std::size_t k, int samples) { return static_cast<int>(k % samples); }
// For example k = 13 with 8 samples and 2 groups: sample 13 % 8 = 5, group (13 / 8) % 2 = 1.
int group_of(std::size_t k, int samples, int groups) { return static_cast<int>((k / samples) % groups); }

std::vector<plot::HueLevel> levels(const std::vector<std::string>& names) {
  std::vector<plot::HueLevel> out;
  for (std::size_t i = 0; i < names.size(); ++i) out.push_back({names[i], plot::Color(kPalette[i])});
  return out;
}

void hist(const fs::path& out) {
  const Points p = points(20000);
  const auto lv = levels({"Negative", "Positive"});
  // The figure is 2.2 inches tall per panel, 17.6 inches for the eight panels stacked in one
  // column.
  plot::Figure fig({.width_in = 8, .height_in = 2.2 * 8, .dpi = kDpi});
  const std::vector<plot::Axes*> axes = fig.panel_column({.panels = 8, .share_x = false});
  for (int s = 0; s < 8; ++s) {
    std::vector<double> v;
    std::vector<int> hue;
    for (std::size_t k = 0; k < p.diameter.size(); ++k)
      if (sample_of(k, 8) == s) {
        v.push_back(p.diameter[k]);
        hue.push_back(group_of(k, 8, 2));
      }
    plot::Axes& ax = *axes[s];
    // Percent with a bin width of 10 nm and one density curve per group.
    const plot::HistArtist& h = ax.hist(v, {.bin_width = 10, .stat = plot::HistStat::percent, .hue = hue,
                                            .levels = lv, .density_curves = true});
    std::string title = "S";
    title += std::to_string(s + 1);
    ax.set_title(title);
    // The fixed x range keeps all eight panels on the same diameter scale even though share_x is
    // off.
    ax.set_xlim(0, 300);
    ax.set_xlabel("Diameter (nm)");
    ax.set_ylabel("Percent");
    ax.legend(h.legend_entries(), {.title = "Group"});
  }
  fig.tight_layout(2.2);
  fig.save(out);
}

void violin(const fs::path& out) {
  const Points p = points(20000);
  std::vector<int> row, hue;
  for (std::size_t k = 0; k < p.diameter.size(); ++k) {
    row.push_back(sample_of(k, 6));
    hue.push_back(group_of(k, 6, 2));
  }
  plot::Figure fig({.width_in = 8, .height_in = 12, .dpi = kDpi});
  plot::Axes& ax = fig.add_axes();
  // All points go in at once; row picks the violin (one per sample, 0..5) and hue splits each
  // violin into the two groups.
  const plot::ViolinArtist& v = ax.violins(p.diameter, {.row = row, .hue = hue, .levels = levels({"Negative", "Positive"})});
  std::vector<std::string> names;
  for (int s = 0; s < 6; ++s) names.push_back(std::string("S").append(std::to_string(s + 1)));
  // The category labels must follow the row numbers 0..5 in order, S1 for row 0 and so on.
  ax.set_y_categories(names, {.half_unit_limits = true});
  ax.set_ylabel("Sample Name");
  ax.set_xlabel("Diameter (nm)");
  ax.legend(v.legend_entries(), {.title = "Group", .loc = plot::Loc::upper_left, .anchor = plot::Point{1, 1}});
  fig.tight_layout(2.2);
  fig.save(out);
}

void joint(const fs::path& out) {
  const Points p = points(20000);
  std::vector<int> hue;
  // With one sample, group_of reduces to k % 3, so the points cycle through A, B and C.
  for (std::size_t k = 0; k < p.diameter.size(); ++k) hue.push_back(group_of(k, 1, 3));
  const auto lv = levels({"A", "B", "C"});
  plot::Figure fig({.width_in = 5, .height_in = 5, .dpi = kDpi});
  fig.set_title("S1");
  plot::JointAxes j = fig.joint_grid({.xlabel = "Diameter (nm)", .ylabel = "Circularity"});
  j.joint.scatter(p.diameter, p.circularity,
                  {.hue = hue, .levels = lv, .alpha = 0.5, .edge_color = plot::Color{1, 1, 1}, .edge_width = 0.48});
  j.top.kde(p.diameter, {.hue = hue, .levels = lv});
  j.right.kde(p.circularity, {.hue = hue, .levels = lv, .value_axis = plot::ValueAxis::y});
  std::vector<plot::LegendEntry> entries;
  for (const auto& level : lv)
    entries.push_back({level.label, plot::LegendHandle::marker(*level.color, 6, plot::Color{1, 1, 1}, 0.48)});
  j.joint.legend(entries, {.title = "Group"});
  fig.save(out);
}

void heatmap(const fs::path& out) {
  const Points p = points(20000);
  plot::Figure fig({.width_in = 5, .height_in = 5, .dpi = kDpi});
  plot::Axes& ax = fig.add_axes();
  const vesiq::stats::GaussianKde2d kde(p.diameter, p.circularity);
  std::vector<double> density = kde.evaluate_at_data();
  double sum = 0;
  for (double d : density) sum += d;
  // Dividing by the sum makes the densities shares of the whole that add up to 1; the colors and
  // the colorbar legend both take these normalized values.
  for (double& d : density) d /= sum;
  const std::vector<plot::Color> colors = plot::viridis().map(density);
  ax.scatter(p.diameter, p.circularity, {.colors = colors, .alpha = 0.5, .edge_color = plot::Color{1, 1, 1}, .edge_width = 0.48});
  ax.legend(plot::colormap_legend_entries(density, plot::viridis(), {.alpha = 0.5}), {});
  ax.set_title("S1");
  ax.set_xlabel("Diameter (nm)");
  ax.set_ylabel("Circularity");
  fig.tight_layout();
  fig.save(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: bench_stat_figures OUTPUT_FOLDER [REPEAT [NAME...]]\n";
    return 2;
  }
  const fs::path folder = argv[1];
  // REPEAT defaults to 3; anything that is not a positive number becomes 1.
  const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  // The folder is created before any timing, so that cost is not counted.
  fs::create_directories(folder);
  const std::pair<const char*, std::function<void(const fs::path&)>> figures[] = {
      {"hist", hist}, {"violin", violin}, {"joint", joint}, {"heatmap", heatmap}};
  // Names start at argv[3]; std::min keeps the range empty when only the folder is given.
  const std::vector<std::string> only(argv + std::min(argc, 3), argv + argc);
  for (const auto& [name, draw] : figures) {
    if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
    std::vector<double> ms;
    for (int r = 0; r < repeat; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      // Each repeat overwrites the same file, for example OUTPUT_FOLDER/hist_vesiq.png.
      draw(folder / (std::string(name) + "_vesiq.png"));
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // The middle of the sorted times; for an even REPEAT this is the upper of the two middle
    // values, for example index 2 of 4.
    std::cout << name << " " << ms[ms.size() / 2] << std::endl;
  }
}
