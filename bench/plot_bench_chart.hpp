#pragma once
// The benchmark figure, shared by bench_plot and plot_gallery: an 8 x 5 inch
// bar chart of 20 categories, three stacked series with error bars at the
// segment tops, rotated category labels and a legend anchored beside the plot.
// bench/plot_matplotlib.py draws the same figure with matplotlib.

#include <cmath>
#include <string>
#include <vector>

#include "plot/plot.hpp"

namespace vesiq::bench {

struct BenchSeries {
  std::string name;
  std::string color;
  std::vector<double> mean, sd;
};

inline std::vector<std::string> bench_categories(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back("Sample " + std::to_string(i));
  return names;
}

// Deterministic values; the Python script uses the same formulas.
inline std::vector<BenchSeries> bench_series(int n) {
  std::vector<BenchSeries> out = {{"A + B", "#de757a", {}, {}}, {"B", "#624794", {}, {}}, {"A", "#2c8aaf", {}, {}}};
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < n; ++i) {
      out[k].mean.push_back(20 + 10 * k + 8 * std::sin(0.7 * i + k) + 5 * std::cos(1.9 * i));
      out[k].sd.push_back(2 + 1.5 * std::abs(std::cos(1.1 * i + 0.5 * k)));
    }
  }
  return out;
}

inline plot::Figure bench_chart(double width_in, double height_in, double dpi, int n = 20,
                                const plot::Style* style = nullptr) {
  plot::Figure fig({.width_in = width_in, .height_in = height_in, .dpi = dpi, .style = style});
  plot::Axes& ax = fig.add_axes();
  const std::vector<std::string> names = bench_categories(n);
  std::vector<double> x(n), running(n, 0.0), tops(n);
  for (int i = 0; i < n; ++i) x[i] = i;
  const plot::Color contrast = fig.style().line_color;
  for (const BenchSeries& s : bench_series(n)) {
    ax.bars(x, s.mean, {.width = 0.5, .bottom = running, .color = s.color, .label = s.name});
    for (int i = 0; i < n; ++i) tops[i] = running[i] + s.mean[i];
    ax.error_bars(x, tops, s.sd, {.color = contrast, .line_width = 1, .cap_size = 5});
    running = tops;
  }
  ax.set_x_categories(names);
  ax.set_xtick_rotation(45);
  ax.set_ylabel("Number of Clusters");
  ax.legend({.anchor = plot::Point{1.1, 1.05}, .reverse = true});
  fig.tight_layout();
  return fig;
}

}  // namespace vesiq::bench
