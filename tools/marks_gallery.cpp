// marks_gallery OUTPUT_FOLDER [--big N]: one page per statistical mark
// (layered histograms with density curves, dodged violins, a joint plot with
// filled marginal densities and trend lines, a density heatmap on viridis),
// each in the light and the dark style, as PNG, for looking at them.
//   --big N           only bins N generated values into a histogram (memory
//                     check); prints the time taken.
//   --big-scatter N   only draws N generated points as a hue scatter.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "plot/colormap.hpp"
#include "plot/plot.hpp"
#include "stats/gaussian_kde.hpp"

namespace plot = vesiq::plot;
namespace fs = std::filesystem;

namespace {

// Builds seeded, synthetic samples and draws one page per plot mark for the light style and then
// the dark style. Each sample keeps diameters, circularities and hue indices as parallel vectors
// of equal length. A hue index points into kBiotypes, and -1 marks a point outside the hue order.
// The --big and --big-scatter modes skip the gallery and instead time one large histogram render
// or one large scatter save.
const std::vector<plot::HueLevel> kBiotypes = {
    {"CD81", plot::Color("#f6a971")}, {"CD63", plot::Color("#a48ad3")}, {"CD9", plot::Color("#bade86")}};

struct Sample {
  std::string name;
  std::vector<double> diameter, circularity;
  std::vector<int> hue;  // -1: a cluster outside the hue order
};

// The same seed always produces the same samples, so the pages can be compared between runs.
std::vector<Sample> make_samples(int count, int size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Sample> out;
  for (int s = 0; s < count; ++s) {
    Sample sample{"Sample " + std::to_string(s + 1), {}, {}, {}};
    for (int i = 0; i < size; ++i) {
      // h is -1, 0, 1 or 2; -1 produces points outside the three hue levels.
      const int h = static_cast<int>(rng() % 4) - 1;
      // The median diameter is 60 + 25(h + 1) + 10s nm; for h = 0 in the second sample (s = 1)
      // that is 95 nm.
      std::lognormal_distribution<double> d(std::log(60.0 + 25 * (h + 1) + 10 * s), 0.3);
      std::normal_distribution<double> c(0.55 + 0.1 * h, 0.08);
      const double dia = d(rng);
      sample.diameter.push_back(dia);
      // Circularity rises by 0.001 for each nm above 80, which gives the trend lines a slope, and
      // is kept within [0.05, 1].
      sample.circularity.push_back(std::clamp(c(rng) + 0.001 * (dia - 80), 0.05, 1.0));
      sample.hue.push_back(h);
    }
    out.push_back(std::move(sample));
  }
  return out;
}

void histograms(const fs::path& out, const std::vector<Sample>& samples, const plot::Style& style) {
  const int n = static_cast<int>(samples.size());
  // The page is 2.2 inches tall per sample, with one grid row each.
  plot::Figure fig({.width_in = 8, .height_in = 2.2 * n, .dpi = 100, .style = &style});
  fig.set_grid({.rows = n});
  for (int i = 0; i < n; ++i) {
    plot::Axes& ax = fig.add_axes({.row = i});
    const plot::HistArtist& h =
        ax.hist(samples[i].diameter, {.bin_width = 10, .stat = plot::HistStat::percent, .hue = samples[i].hue,
                                      .levels = kBiotypes, .density_curves = true});
    ax.set_title(samples[i].name);
    ax.set_ylabel("Percent");
    ax.set_xlabel("Diameter (nm)");
    ax.legend(h.legend_entries(), {.title = "Biotype"});
  }
  fig.tight_layout(2.2);
  fig.save(out);
}

void violins(const fs::path& out, const std::vector<Sample>& samples, const plot::Style& style) {
  const int n = static_cast<int>(samples.size());
  // For three samples this is 5.5 inches tall.
  plot::Figure fig({.width_in = 8, .height_in = 1.0 * n * 1.5 + 1, .dpi = 100, .style = &style});
  plot::Axes& ax = fig.add_axes();
  std::vector<double> values;
  std::vector<int> row, hue;
  // The values are flattened into parallel arrays: row[i] is the sample index of values[i], and
  // hue[i] is its level.
  for (int s = 0; s < n; ++s)
    for (std::size_t i = 0; i < samples[s].diameter.size(); ++i) {
      values.push_back(samples[s].diameter[i]);
      row.push_back(s);
      hue.push_back(samples[s].hue[i]);
    }
  // A row with a single CD9 value and no CD63 at all.
  values.push_back(120);
  row.push_back(n);
  hue.push_back(2);
  for (double v : {70.0, 80.0, 95.0, 60.0, 88.0}) {
    values.push_back(v);
    row.push_back(n);
    hue.push_back(0);
  }
  const plot::ViolinArtist& v = ax.violins(values, {.row = row, .hue = hue, .levels = kBiotypes});
  std::vector<double> ticks;
  std::vector<std::string> names;
  for (int s = 0; s <= n; ++s) {
    ticks.push_back(s);
    names.push_back(s < n ? samples[s].name : "Sparse");
  }
  ax.set_yticks(ticks, names);
  // Half a row of margin at each end; with inversion, the first sample is drawn at the top.
  ax.set_ylim(-0.5, n + 0.5);
  ax.set_y_inverted(true);
  ax.set_ylabel("Sample Name");
  ax.set_xlabel("Diameter (nm)");
  ax.legend(v.legend_entries(), {.title = "Biotype", .loc = plot::Loc::upper_left, .anchor = plot::Point{1, 1}});
  fig.tight_layout(2.2);
  fig.save(out);
}

// Mean of y in `bins` equal bins of x, with the standard error of the mean.
void trend(const std::vector<double>& x, const std::vector<double>& y, int bins, std::vector<double>& cx,
           std::vector<double>& my, std::vector<double>& sem) {
  // x must be non-empty and must hold at least two distinct values, because the bin width divides
  // by hi - lo.
  double lo = *std::min_element(x.begin(), x.end()), hi = *std::max_element(x.begin(), x.end());
  std::vector<double> sum(bins, 0), sum2(bins, 0), cnt(bins, 0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The maximum maps to index bins, so it is clamped into the last bin. With lo = 50, hi = 150
    // and 10 bins, x = 73 goes to bin 2 and x = 150 to bin 9.
    const int b = std::min(bins - 1, static_cast<int>((x[i] - lo) / (hi - lo) * bins));
    sum[b] += y[i];
    sum2[b] += y[i] * y[i];
    cnt[b] += 1;
  }
  for (int b = 0; b < bins; ++b) {
    // Results are appended to cx, my and sem, so callers pass empty vectors. Bin 0's centre in the
    // example above is 55.
    cx.push_back(lo + (b + 0.5) * (hi - lo) / bins);
    const double m = cnt[b] > 0 ? sum[b] / cnt[b] : NAN;
    my.push_back(m);
    // This is the sample variance with the n - 1 divisor. Empty bins get a NaN mean, and bins with
    // a single point get a NaN spread.
    const double var = cnt[b] > 1 ? (sum2[b] - cnt[b] * m * m) / (cnt[b] - 1) : NAN;
    // max(var, 0) stops a slightly negative variance, left by rounding in sum2 - n m², from
    // reaching sqrt.
    sem.push_back(cnt[b] > 1 ? std::sqrt(std::max(var, 0.0) / cnt[b]) : NAN);
  }
}

void joint(const fs::path& out, const Sample& s, const plot::Style& style) {
  plot::Figure fig({.width_in = 5, .height_in = 5, .dpi = 100, .style = &style});
  fig.set_grid({.rows = 6, .cols = 6});
  // On the 6 x 6 grid, the scatter fills rows 1 to 5 and columns 0 to 4. The top marginal takes
  // row 0 above it and the right marginal takes column 5 beside it.
  plot::Axes& main = fig.add_axes({.row = 1, .col = 0, .row_span = 5, .col_span = 5});
  plot::Axes& top = fig.add_axes({.row = 0, .col = 0, .row_span = 1, .col_span = 5});
  plot::Axes& right = fig.add_axes({.row = 1, .col = 5, .row_span = 5, .col_span = 1});
  main.scatter(s.diameter, s.circularity,
               {.hue = s.hue, .levels = kBiotypes, .alpha = 0.6, .edge_color = plot::Color{1, 1, 1}, .edge_width = 0.48});
  // One trend line is drawn per hue level. Points with hue -1 appear in the scatter but in no
  // trend line.
  for (std::size_t k = 0; k < kBiotypes.size(); ++k) {
    std::vector<double> x, y, cx, my, sem;
    for (std::size_t i = 0; i < s.hue.size(); ++i)
      if (s.hue[i] == static_cast<int>(k)) {
        x.push_back(s.diameter[i]);
        y.push_back(s.circularity[i]);
      }
    trend(x, y, 10, cx, my, sem);
    main.trend_line(cx, my, sem, {.color = kBiotypes[k].color});
  }
  top.kde(s.diameter, {.hue = s.hue, .levels = kBiotypes});
  right.kde(s.circularity, {.hue = s.hue, .levels = kBiotypes, .value_axis = plot::ValueAxis::y});
  std::vector<plot::LegendEntry> entries;
  for (const auto& level : kBiotypes)
    entries.push_back({level.label, plot::LegendHandle::marker(level.color->faded(0.6), 6, plot::Color{1, 1, 1, 0.6}, 0.48)});
  main.legend(entries, {.title = "Biotype"});
  main.set_xlabel("Diameter (nm)");
  main.set_ylabel("Circularity (Mean +/- SEM)");
  main.set_spines({.left = true, .bottom = true, .right = false, .top = false});
  // Shared axes by hand: the scatter panel and its marginals take the union
  // of their automatic ranges (the wide density grids widen the scatter panel).
  const plot::ViewLimits mx = main.xlim(), my = main.ylim(), tx = top.xlim(), ry = right.ylim();
  const double x0 = std::min(mx.min, tx.min), x1 = std::max(mx.max, tx.max);
  const double y0 = std::min(my.min, ry.min), y1 = std::max(my.max, ry.max);
  main.set_xlim(x0, x1);
  main.set_ylim(y0, y1);
  top.set_xlim(x0, x1);
  right.set_ylim(y0, y1);
  top.set_xticks({});
  top.set_yticks({});
  right.set_xticks({});
  right.set_yticks({});
  top.set_spines({.left = false, .bottom = true, .right = false, .top = false});
  right.set_spines({.left = true, .bottom = false, .right = false, .top = false});
  fig.set_title(s.name);
  fig.tight_layout();
  fig.save(out);
}

void heatmap(const fs::path& out, const Sample& s, const plot::Style& style) {
  plot::Figure fig({.width_in = 5, .height_in = 5, .dpi = 100, .style = &style});
  plot::Axes& ax = fig.add_axes();
  const vesiq::stats::GaussianKde2d kde(s.diameter, s.circularity);
  // Density is evaluated at each point, in the order of the points, so density[i] colours point i.
  const std::vector<double> density = kde.evaluate_at_data();
  const std::vector<plot::Color> colors = plot::viridis().map(density);
  ax.scatter(s.diameter, s.circularity, {.colors = colors, .alpha = 0.8, .edge_color = plot::Color{1, 1, 1}, .edge_width = 0.48});
  ax.legend(plot::colormap_legend_entries(density, plot::viridis(), {.alpha = 0.8}), {});
  ax.set_title(s.name);
  ax.set_xlabel("Diameter (nm)");
  ax.set_ylabel("Circularity");
  fig.tight_layout();
  fig.save(out);
}

void big_histogram(std::size_t n) {
  std::mt19937_64 rng(3);
  std::lognormal_distribution<double> d(std::log(80.0), 0.4);
  std::vector<double> values(n);
  std::vector<int> hue(n);
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = d(rng);
    // The hue cycles -1, 0, 1, 2 by index, so a quarter of the values fall outside the levels.
    hue[i] = static_cast<int>(i % 4) - 1;
  }
  // The timing covers only building and rendering the figure, not generating the data. Nothing is
  // saved.
  const auto start = std::chrono::steady_clock::now();
  plot::Figure fig({.width_in = 8, .height_in = 2.2, .dpi = 100});
  plot::Axes& ax = fig.add_axes();
  ax.hist(values, {.bin_width = 5, .stat = plot::HistStat::percent, .hue = hue, .levels = kBiotypes});
  fig.render();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "histogram of " << n << " values (bins and render): " << s << " seconds\n";
}

void big_scatter(std::size_t n, const fs::path& out) {
  std::mt19937_64 rng(5);
  std::normal_distribution<double> d(0, 1);
  std::vector<double> x(n), y(n);
  std::vector<int> hue(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = d(rng);
    y[i] = 0.5 * x[i] + d(rng);
    hue[i] = static_cast<int>(i % 4) - 1;
  }
  // Unlike big_histogram, this timing includes writing the PNG.
  const auto start = std::chrono::steady_clock::now();
  plot::Figure fig({.width_in = 5, .height_in = 5, .dpi = 100});
  plot::Axes& ax = fig.add_axes();
  ax.scatter(x, y, {.hue = hue, .levels = kBiotypes, .alpha = 0.5, .edge_color = plot::Color{1, 1, 1}, .edge_width = 0.48});
  fig.save(out);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "scatter of " << n << " points (markers and PNG): " << s << " seconds\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: marks_gallery OUTPUT_FOLDER [--big N | --big-scatter N]\n";
    return 2;
  }
  const fs::path folder = argv[1];
  // The folder is created even for --big, which writes no file.
  fs::create_directories(folder);
  // The options are recognised only directly after OUTPUT_FOLDER; any other argument there falls
  // through to the full gallery.
  if (argc >= 4 && std::string(argv[2]) == "--big") {
    big_histogram(std::stoull(argv[3]));
    return 0;
  }
  if (argc >= 4 && std::string(argv[2]) == "--big-scatter") {
    big_scatter(std::stoull(argv[3]), folder / "big_scatter.png");
    return 0;
  }
  // Three samples of 1500 points each, with seed 11. The joint page uses the first sample and the
  // heatmap uses the second.
  const std::vector<Sample> samples = make_samples(3, 1500, 11);
  for (bool dark : {false, true}) {
    const plot::Style style = dark ? plot::dark_style() : plot::light_style();
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    histograms(folder / ("hist" + suffix), samples, style);
    violins(folder / ("violin" + suffix), samples, style);
    joint(folder / ("joint" + suffix), samples[0], style);
    heatmap(folder / ("heatmap" + suffix), samples[1], style);
    std::cout << "wrote " << (folder / ("*" + suffix)).string() << "\n";
  }
  return 0;
}
