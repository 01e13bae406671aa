#include "figures/stacked_hists.hpp"

#include <vector>

#include "figures/colours.hpp"
#include "figures/figure_data.hpp"
#include "figures/figure_error.hpp"
#include "figures/figure_size.hpp"
#include "figures/norm_columns.hpp"
#include "figures/sample_stats.hpp"
#include "plot/axes.hpp"
#include "plot/style.hpp"

namespace vesiq::figures {

plot::Figure biotype_distribution_figure(const table::Table& means, Measure measure,
                                         std::span<const std::size_t> lanelens, int resolution_dpi,
                                         const data::PopulationMap& populations, data::ColorMode color_mode,
                                         const OrderList& order, const data::Palettes& palettes,
                                         table::Table* drawn) {
  const std::vector<std::string> colours = biotype_colours(populations.size(), palettes.sample);
  const std::vector<std::string> samples = sample_order(means, order);
  if (samples.empty()) throw FigureError("the biotype distribution figure has no sample to show");
  const std::size_t n = samples.size();
  const StandardLayout size = standard_layout(StandardFigure::biotype_distribution, n, lanelens);
  const auto rows = sample_rows(means, samples);

  const plot::Style style = figure_style(color_mode);
  plot::Figure fig(
      {.width_in = size.width_in, .height_in = size.height_in, .dpi = double(resolution_dpi), .style = &style});
  plot::Axes& ax = fig.add_axes();
  const plot::Color contrast(contrast_colour(color_mode));

  DrawnBars record(drawn != nullptr);
  std::vector<double> x(n), running(n, 0.0);
  for (std::size_t s = 0; s < n; ++s) x[s] = static_cast<double>(s);
  // The last population first, at the bottom of the stack.
  for (std::size_t i = populations.size(); i-- > 0;) {
    const data::Population& p = populations[i];
    const std::string column = measure == Measure::percentages ? norm_column(p.name) : p.name;
    const SampleStats st = sample_stats(means, column, rows);
    ax.bars(x, st.mean, {.width = 0.5, .bottom = running, .color = colours[i], .label = p.name});
    for (std::size_t s = 0; s < n; ++s) record.add(samples[s], p.name, st.mean[s], st.std[s], running[s]);
    for (std::size_t s = 0; s < n; ++s) running[s] += st.mean[s];
    ax.error_bars(x, running, st.std, {.color = contrast, .line_width = 1, .cap_size = 5});
  }

  if (drawn) *drawn = record.table("Population");
  ax.set_x_categories(samples);
  ax.legend({.anchor = plot::Point{1.1, 1.05}, .reverse = true});
  if (measure == Measure::counts) {
    ax.set_ylabel("Number of Clusters");
    ax.set_xtick_rotation(size.rotation);
    fig.tight_layout();
  } else {
    // This version is fitted with level names and turned afterwards; the
    // cropped save still takes the turned names whole.
    ax.set_ylabel("Percentage of Clusters");
    fig.tight_layout();
    ax.set_xtick_rotation(size.rotation);
  }
  return fig;
}

void stage_biotype_distribution(StagedFiles& out, const table::Table& data_mean_by_dataset, Measure measure,
                                const std::string& path, std::span<const std::size_t> lanelens, int resolution_dpi,
                                const data::PopulationMap& populations, data::ColorMode color_mode, bool svg,
                                const OrderList& order, const data::Palettes& palettes) {
  const char* name = measure == Measure::counts ? biotype_distribution_name : normalized_biotype_distribution_name;
  table::Table drawn;
  const plot::Figure fig = biotype_distribution_figure(data_mean_by_dataset, measure, lanelens, resolution_dpi,
                                                       populations, color_mode, order, palettes, &drawn);
  out.add_figure(fig, path, name, svg, {.crop = true});
  out.add_data(std::move(drawn), path, name);
}

std::string stackedHists(table::Table& data_mean_by_dataset, const std::string& path,
                         std::span<const std::size_t> lanelens, int resolution_dpi,
                         const data::PopulationMap& populations, data::ColorMode color_mode, bool svg,
                         const OrderList& order, const data::Palettes& palettes) {
  StagedFiles files;
  files.commit_after([&] {
    stage_biotype_distribution(files, data_mean_by_dataset, Measure::counts, path, lanelens, resolution_dpi,
                               populations, color_mode, svg, order, palettes);
  });
  add_norm_columns(data_mean_by_dataset, populations);
  return files.commit_after([&] {
    stage_biotype_distribution(files, data_mean_by_dataset, Measure::percentages, path, lanelens, resolution_dpi,
                               populations, color_mode, svg, order, palettes);
  });
}

}  // namespace vesiq::figures
