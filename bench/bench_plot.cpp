// bench_plot: the benchmark figure (8 x 5 in, 300 dpi, 20 categories, stacked
// bars with error bars and a legend, tight layout, cropped save) built and
// written as PNG and as SVG, end to end per file. Compare with
// bench/plot_matplotlib.py (bench/plot_compare.sh runs both side by side).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "plot_bench_chart.hpp"

namespace {

std::filesystem::path out_path(const char* ext) {
  return std::filesystem::temp_directory_path() /
         ("vesiq_bench_plot_" + std::to_string(::getpid()) + "." + ext);
}

void BM_BarChartPng(benchmark::State& state) {
  const auto path = out_path("png");
  for (auto _ : state) {
    vesiq::plot::Figure fig = vesiq::bench::bench_chart(8, 5, 300);
    fig.save(path, {.crop = true});
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_BarChartPng)->Unit(benchmark::kMillisecond);

void BM_BarChartSvg(benchmark::State& state) {
  const auto path = out_path("svg");
  for (auto _ : state) {
    vesiq::plot::Figure fig = vesiq::bench::bench_chart(8, 5, 300);
    fig.save(path, {.crop = true});
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_BarChartSvg)->Unit(benchmark::kMillisecond);

// The parts: building and laying out the figure, drawing it into pixels.
void BM_BarChartLayout(benchmark::State& state) {
  for (auto _ : state) {
    vesiq::plot::Figure fig = vesiq::bench::bench_chart(8, 5, 300);
    benchmark::DoNotOptimize(fig.content_box());
  }
}
BENCHMARK(BM_BarChartLayout)->Unit(benchmark::kMillisecond);

void BM_BarChartRender(benchmark::State& state) {
  const vesiq::plot::Figure fig = vesiq::bench::bench_chart(8, 5, 300);
  for (auto _ : state) benchmark::DoNotOptimize(fig.render({.crop = true}));
}
BENCHMARK(BM_BarChartRender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
