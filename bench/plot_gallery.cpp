// plot_gallery OUTPUT_FOLDER: writes example figures of every mark, each in
// the light and the dark style, as PNG (and the benchmark chart also as SVG).
// bench/plot_matplotlib.py --gallery FOLDER draws the same figures with
// matplotlib, for looking at both side by side.

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "plot/plot.hpp"
#include "plot_bench_chart.hpp"

namespace plot = vesiq::plot;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kPalette = {"#f6a971", "#a48ad3", "#e995eb", "#bade86",
                                           "#2c8aaf", "#624794", "#de757a"};

// Stacked bars with error bars at the segment tops, legend anchored outside
// at (1.1, 1.05) listing the last-drawn series first, saved cropped.
void stacked(const fs::path& out, const plot::Style& style) {
  const int n = 5;
  plot::Figure fig({.width_in = 1.5 * n + 5, .height_in = 5, .dpi = 100, .style = &style});
  plot::Axes& ax = fig.add_axes();
  std::vector<double> x(n), running(n, 0.0), tops(n);
  for (int i = 0; i < n; ++i) x[i] = i;
  const std::vector<std::string> pops = {"CD81", "CD63", "CD81 + CD63"};
  const plot::Color contrast = fig.style().line_color;
  for (int c = 0; c < 3; ++c) {
    const int p = 2 - c;  // populations in reverse order, colours from the end of the palette
    std::vector<double> mean(n), sd(n);
    for (int i = 0; i < n; ++i) {
      mean[i] = 30 + 12 * p + 9 * std::sin(1.3 * i + p);
      sd[i] = 3 + 2 * std::abs(std::cos(0.9 * i + p));
    }
    ax.bars(x, mean, {.width = 0.5, .bottom = running, .color = kPalette[6 - c], .label = pops[p]});
    for (int i = 0; i < n; ++i) tops[i] = running[i] + mean[i];
    ax.error_bars(x, tops, sd, {.color = contrast, .line_width = 1, .cap_size = 5});
    running = tops;
  }
  ax.set_x_categories(vesiq::bench::bench_categories(n));
  ax.set_xtick_rotation(45);
  ax.set_ylabel("Number of Clusters");
  ax.legend({.anchor = plot::Point{1.1, 1.05}, .reverse = true});
  fig.tight_layout();
  fig.save(out, {.crop = true});
}

// Grouped bars: one bar per channel in each group, ticks under the middle bar,
// names rotated by 90 degrees, the whole figure saved.
void grouped(const fs::path& out, const plot::Style& style) {
  const int n = 4;
  const std::vector<std::string> names = {"Plasma sample one", "Plasma sample two", "Urine sample three",
                                          "Control"};
  const std::vector<std::string> channels = {"CD81", "CD63", "CD9"};
  plot::Figure fig({.width_in = 1.5 * n + 3, .height_in = 8, .dpi = 100, .style = &style});
  plot::Axes& ax = fig.add_axes();
  const plot::Color contrast = fig.style().line_color;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> x(n), mean(n), sd(n);
    for (int s = 0; s < n; ++s) {
      x[s] = s + 0.3 * k;
      mean[s] = 40 + 15 * std::sin(0.8 * s + 1.7 * k) + 10 * k;
      sd[s] = 4 + 3 * std::abs(std::sin(1.1 * s + k));
    }
    ax.bars(x, mean, {.width = 0.3, .color = kPalette[k], .label = channels[k]});
    ax.error_bars(x, mean, sd, {.color = contrast, .line_width = 1, .cap_size = 5});
  }
  std::vector<double> ticks(n);
  for (int s = 0; s < n; ++s) ticks[s] = s + 0.3;
  ax.set_xticks(ticks, names);
  ax.set_xtick_rotation(90);
  ax.set_ylabel("Percentage of Clusters");
  ax.legend({.anchor = plot::Point{1.1, 1.05}, .reverse = true});
  fig.tight_layout();
  fig.save(out);
}

// Swarm per category coloured by a second key, mean lines above the points,
// y from 0 with the automatic top fixed before the error bars are drawn.
void swarm(const fs::path& out, const plot::Style& style) {
  const int n = 4;
  plot::Figure fig({.width_in = 1.5 * n, .height_in = 5, .dpi = 100, .style = &style});
  plot::Axes& ax = fig.add_axes();
  std::vector<double> x, y;
  std::vector<plot::Color> colors;
  std::vector<plot::Segment> means;
  std::vector<double> cx(n), mean(n), sd(n);
  for (int s = 0; s < n; ++s) {
    const int count = 8 + 3 * s;
    double sum = 0, sum2 = 0;
    for (int i = 0; i < count; ++i) {
      const double v = std::round(110 + 35 * s * std::sin(0.3 * s) + 30 * std::sin(2.1 * i + s) + 12 * std::cos(3.7 * i));
      x.push_back(s);
      y.push_back(v);
      colors.emplace_back(kPalette[i % 3]);
      sum += v;
      sum2 += v * v;
    }
    cx[s] = s;
    mean[s] = sum / count;
    sd[s] = std::sqrt(std::max(0.0, sum2 / count - mean[s] * mean[s]));
    means.push_back({s - 0.1, mean[s], s + 0.1, mean[s]});
  }
  const plot::Color contrast = fig.style().line_color;
  ax.swarm(x, y, {.colors = colors, .size = 5});
  ax.segments(means, {.color = contrast, .width = 2, .zorder = 10});
  ax.legend({{"1", plot::LegendHandle::marker(kPalette[0], 5)},
             {"2", plot::LegendHandle::marker(kPalette[1], 5)},
             {"3", plot::LegendHandle::marker(kPalette[2], 5)}},
            {.title = "Chip"});
  ax.set_x_categories(vesiq::bench::bench_categories(n), {.half_unit_limits = true});
  ax.set_xtick_rotation(45);
  ax.set_ylabel("EVs/FOV");
  ax.set_ylim(0, ax.ylim().max);
  ax.error_bars(cx, mean, sd, {.color = contrast, .line_width = 1, .cap_size = 5});
  fig.tight_layout();
  fig.save(out);
}

// Lines, segments and scatter points with z-order, per-point colours and opacity.
void lines(const fs::path& out, const plot::Style& style) {
  plot::Figure fig({.style = &style});
  plot::Axes& ax = fig.add_axes();
  std::vector<double> t, a, b;
  for (int i = 0; i <= 60; ++i) {
    t.push_back(i / 6.0);
    a.push_back(std::sin(i / 6.0));
    b.push_back(0.6 * std::cos(i / 4.0) - 0.2);
  }
  ax.line(t, a, {.label = "sin t"});
  ax.line(t, b, {.label = "0.6 cos(1.5 t) \u2212 0.2"});
  std::vector<double> px, py;
  std::vector<plot::Color> pc;
  for (int i = 0; i < 25; ++i) {
    px.push_back(0.4 * i);
    py.push_back(std::sin(0.4 * i) + 0.3 * std::cos(2.3 * i));
    pc.emplace_back(kPalette[i % kPalette.size()]);
  }
  ax.scatter(px, py, {.colors = pc, .size = 8, .alpha = 0.7, .label = "samples"});
  ax.segments(std::vector<plot::Segment>{{1, -1, 9, -1}}, {.color = "grey", .width = 3, .zorder = 0.5});
  ax.set_xlabel("Time (s)");
  ax.set_ylabel("Signal");
  ax.set_title("Lines, segments and points");
  ax.legend();
  fig.tight_layout();
  fig.save(out);
}

// Large and negative values: scientific scaling text and minus signs.
void ticks(const fs::path& out, const plot::Style& style) {
  plot::Figure fig({.width_in = 6.4, .height_in = 4.8, .dpi = 100, .style = &style});
  plot::Axes& ax = fig.add_axes();
  std::vector<double> x, y;
  for (int i = 0; i <= 40; ++i) {
    x.push_back(-2 + 0.1 * i);
    y.push_back(1.2e6 * std::exp(-0.5 * (-2 + 0.1 * i) * (-2 + 0.1 * i)) + 2e5);
  }
  ax.line(x, y, {.color = "#2c8aaf"});
  ax.bars(std::vector<double>{-1, 0, 1}, std::vector<double>{4e5, 9e5, 6e5}, {.width = 0.4, .color = "#f6a971", .alpha = 0.8});
  ax.set_xlabel("Offset");
  ax.set_ylabel("Count");
  fig.tight_layout();
  fig.save(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: plot_gallery OUTPUT_FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  try {
    fs::create_directories(folder);
    for (const bool dark : {false, true}) {
      const plot::Style style = dark ? plot::dark_style() : plot::light_style();
      const std::string suffix = dark ? "_dark" : "_light";
      stacked(folder / ("stacked" + suffix + ".png"), style);
      grouped(folder / ("grouped" + suffix + ".png"), style);
      swarm(folder / ("swarm" + suffix + ".png"), style);
      lines(folder / ("lines" + suffix + ".png"), style);
      ticks(folder / ("ticks" + suffix + ".png"), style);
      plot::Figure chart = vesiq::bench::bench_chart(8, 5, 100, 20, &style);
      chart.save(folder / ("bench_chart" + suffix + ".png"), {.crop = true});
      chart.save(folder / ("bench_chart" + suffix + ".svg"), {.crop = true});
    }
  } catch (const std::exception& e) {
    std::cerr << "plot_gallery: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
