// axes_demo OUTPUT_FOLDER [--dpi N]: draws figures of the axis features (a
// log-scaled axis under histogram-like bars, three stacked panels sharing x,
// a joint grid with a figure title, categories on a y axis), each in the
// light and the dark style, so that they can be looked at.

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "plot/plot.hpp"

namespace plot = vesiq::plot;
namespace fs = std::filesystem;

namespace {

// Seven colours. The panel and category figures index them by 0..2; the other figures use entries
// 4 and 0.
const std::vector<std::string> kPalette = {"#f6a971", "#a48ad3", "#e995eb", "#bade86",
                                           "#2c8aaf", "#624794", "#de757a"};

std::vector<double> lognormal(std::size_t n, double mu, double sigma, unsigned seed) {
  // A fixed seed per call means both styles, and every run, draw identical data. mu and sigma
  // belong to the logarithm, so std::log(80.0) gives a median near 80.
  std::mt19937 rng(seed);
  std::lognormal_distribution<double> d(mu, sigma);
  std::vector<double> v(n);
  for (double& x : v) x = d(rng);
  return v;
}

// 30 bins evenly spaced in log10 between the data's ends, drawn as bars.
void log_bars(plot::Axes& ax, const std::vector<double>& values, const plot::Color& colour, const std::string& label) {
  double lo = values.front(), hi = values.front();
  for (double v : values) lo = std::min(lo, v), hi = std::max(hi, v);
  const int bins = 30;
  const double l0 = std::log10(lo), l1 = std::log10(hi);
  std::vector<double> counts(bins, 0.0);
  for (double v : values) {
    // The bin is the value's fraction of the log span times 30. The largest value gives exactly
    // 30, and the clamp puts it in the last bin.
    int b = static_cast<int>((std::log10(v) - l0) / (l1 - l0) * bins);
    counts[static_cast<std::size_t>(std::clamp(b, 0, bins - 1))] += 1;
  }
  for (int b = 0; b < bins; ++b) {
    // Edges go back to linear values. For l0=1 and l1=3, bin 0 runs from 10 to about 11.66, so
    // widths grow with the bin and each bar needs its own call.
    const double e0 = std::pow(10.0, l0 + (l1 - l0) * b / bins), e1 = std::pow(10.0, l0 + (l1 - l0) * (b + 1) / bins);
    const std::vector<double> x = {(e0 + e1) / 2}, h = {counts[static_cast<std::size_t>(b)]};
    // Only the first bar of a series gets the series name; the other 29 get "_".
    ax.bars(x, h, {.width = e1 - e0, .color = colour, .edge_color = ax.style().patch_edge, .alpha = 0.5,
                   .label = b == 0 ? label : "_"});
  }
}

void log_histogram(const fs::path& out, double dpi, const plot::Style& style) {
  plot::Figure fig({.width_in = 8, .height_in = 3, .dpi = dpi, .style = &style});
  plot::Axes& ax = fig.add_axes();
  ax.set_xscale(plot::ScaleType::log);
  // Both series go on the same axes before the legend is made, so the legend sees both.
  log_bars(ax, lognormal(4000, std::log(80.0), 0.5, 1), plot::Color(kPalette[4]), "S1");
  log_bars(ax, lognormal(3000, std::log(150.0), 0.4, 2), plot::Color(kPalette[0]), "S2");
  ax.set_xlabel("Diameter (nm)");
  ax.set_ylabel("Count");
  ax.set_spines({.right = false, .top = false});
  ax.legend({.title = "Sample Name"});
  fig.tight_layout(2.2);
  fig.save(out);
}

void stacked_panels(const fs::path& out, double dpi, const plot::Style& style) {
  plot::Figure fig({.width_in = 8, .height_in = 6.6, .dpi = dpi, .style = &style});
  // Panel i draws its own series, with seed 10+i and median 60+40i: 60, 100 and 140 nm.
  std::vector<plot::Axes*> panels = fig.panel_column({.panels = 3, .spines = {.right = false, .top = false}});
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const std::vector<double> v = lognormal(2000, std::log(60.0 + 40.0 * i), 0.35, 10 + unsigned(i));
    log_bars(*panels[i], v, plot::Color(kPalette[i]), "Sample " + std::to_string(i + 1));
    panels[i]->set_xscale(plot::ScaleType::log);
    panels[i]->set_ylabel("Count");
    panels[i]->set_xlabel("Diameter (nm)");
    panels[i]->legend({.title = "Sample Name"});
  }
  fig.tight_layout(2.2);
  fig.save(out);
}

void joint(const fs::path& out, double dpi, const plot::Style& style) {
  plot::Figure fig({.width_in = 5, .height_in = 5, .dpi = dpi, .style = &style});
  plot::JointAxes j = fig.joint_grid({.xlabel = "Diameter (nm)", .ylabel = "Circularity"});
  std::mt19937 rng(3);
  // Seed 3 and 400 points: diameters around 120±30, circularities around 0.7±0.08.
  std::normal_distribution<double> d(120, 30), c(0.7, 0.08);
  std::vector<double> x(400), y(400);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = d(rng), y[i] = c(rng);
  j.joint.scatter(x, y, {.color = plot::Color(kPalette[4]), .alpha = 0.6, .edge_color = plot::Color("white"),
                         .edge_width = 0.48, .label = "S1"});
  j.joint.legend({.title = "Sample Name"});
  // Marginal histograms from 0 on their value axes.
  auto hist = [&](plot::Axes& ax, const std::vector<double>& v, bool horizontal) {
    double lo = v[0], hi = v[0];
    for (double e : v) lo = std::min(lo, e), hi = std::max(hi, e);
    const int bins = 20;
    std::vector<double> counts(bins, 0.0), centres(bins);
    // The bin is floor(fraction × 20), capped at 19 so the maximum falls in the last bin. Bin b is
    // centred at lo + (b+0.5) bin widths.
    for (double e : v) counts[std::min<std::size_t>(bins - 1, std::size_t((e - lo) / (hi - lo) * bins))] += 1;
    for (int b = 0; b < bins; ++b) centres[std::size_t(b)] = lo + (hi - lo) * (b + 0.5) / bins;
    if (!horizontal) {
      ax.bars(centres, counts, {.width = (hi - lo) / bins, .color = plot::Color(kPalette[4]), .alpha = 0.75});
    } else {
      // Horizontal bars as line segments would do; a scatter of bin tops keeps it simple here.
      ax.scatter(counts, centres, {.color = plot::Color(kPalette[4]), .size = 4});
    }
  };
  // The top margin counts diameters on its y axis. The right margin takes counts as x and values
  // as y, so its values line up with the joint plot's y axis.
  hist(j.top, x, false);
  hist(j.right, y, true);
  fig.set_title("Sample 1");
  fig.tight_layout({.keep_gaps = true});
  fig.save(out);
}

// Views whose log ticks differ: one decade (labelled minors), no decade
// (linear minors), a single minor in view, many decades.
void log_ticks(const fs::path& out, double dpi, const plot::Style& style) {
  plot::Figure fig({.width_in = 6, .height_in = 5, .dpi = dpi, .style = &style});
  const std::vector<std::pair<double, double>> views = {{30, 300}, {120, 180}, {9.5, 25}, {1e-3, 1e6}};
  // share_x is off so each panel keeps its own x limits.
  std::vector<plot::Axes*> panels = fig.panel_column({.panels = views.size(), .share_x = false});
  for (std::size_t i = 0; i < views.size(); ++i) {
    plot::Axes& ax = *panels[i];
    ax.set_xscale(plot::ScaleType::log);
    ax.set_xlim(views[i].first, views[i].second);
    // With no y ticks, only the log x ticks under test show.
    ax.set_yticks(std::vector<double>{});
    // Points at 1.1 × the lower end and the upper end / 1.1 stay inside each view.
    ax.scatter(std::vector<double>{views[i].first * 1.1, views[i].second / 1.1}, std::vector<double>{0.5, 0.5});
  }
  fig.tight_layout();
  fig.save(out);
}

void categories(const fs::path& out, double dpi, const plot::Style& style) {
  plot::Figure fig({.width_in = 6, .height_in = 3, .dpi = dpi, .style = &style});
  plot::Axes& ax = fig.add_axes();
  const std::vector<std::string> names = {"First sample", "Second", "Third"};
  // Points of sample i are given y = i, the index of its name in names.
  ax.set_y_categories(names, {.half_unit_limits = true});
  ax.set_xscale(plot::ScaleType::log);
  for (int i = 0; i < 3; ++i) {
    // Medians near 50, 100 and 150, each series with its own seed.
    const std::vector<double> v = lognormal(60, std::log(50.0 * (i + 1)), 0.6, 20 + unsigned(i));
    std::vector<double> yy(v.size(), double(i));
    ax.scatter(v, yy, {.color = plot::Color(kPalette[std::size_t(i)]), .size = 5, .alpha = 0.7});
  }
  ax.set_xlabel("Diameter (nm)");
  fig.tight_layout();
  fig.save(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: axes_demo OUTPUT_FOLDER [--dpi N]\n";
    return 2;
  }
  const fs::path folder = argv[1];
  double dpi = 100;
  // Only "--dpi" followed by a value is read, so a trailing "--dpi" and any other argument are
  // ignored. If the value does not parse, from_chars leaves dpi at 100.
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--dpi") {
      const std::string v = argv[i + 1];
      std::from_chars(v.data(), v.data() + v.size(), dpi);
    }
  }
  fs::create_directories(folder);
  // Light first, then dark. Every figure uses the same file stem plus a style suffix, and the five
  // paths are printed after each style.
  for (const bool dark : {false, true}) {
    const plot::Style style = dark ? plot::dark_style() : plot::light_style();
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    log_histogram(folder / ("log_histogram" + suffix), dpi, style);
    stacked_panels(folder / ("stacked_panels" + suffix), dpi, style);
    joint(folder / ("joint_grid" + suffix), dpi, style);
    categories(folder / ("categories" + suffix), dpi, style);
    log_ticks(folder / ("log_ticks" + suffix), dpi, style);
    // These stems must match the ones the five calls above write.
    for (const char* name : {"log_histogram", "stacked_panels", "joint_grid", "categories", "log_ticks"})
      std::cout << (folder / (std::string(name) + suffix)).string() << "\n";
  }
  return 0;
}
