/*
 * Draws one biotype distribution figure and stages it with its numbers.
 * biotype_distribution_figure orders the samples, sizes the figure from their count and name
 * lengths, then stacks one bar series per population with an error bar at each new top, recording
 * every segment when `drawn` is given. stackedHists picks the file name by measure, builds the
 * figure with a record and stages the figure, then its table, in a StagedFiles for a later commit.
 */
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

plot::Figure biotype_distribution_figure(const OutputSettings& settings, const BiotypeRequest& request,
                                         table::Table* drawn) {
  const table::Table& means = request.means;
  const Measure measure = request.measure;
  const data::PopulationMap& populations = settings.populations;
  const std::vector<std::string> colours = biotype_colours(populations.size(), settings.palettes.sample);
  const std::vector<std::string> samples = sample_order(means, settings.order);
  // Checked before sizing, so standard_layout and the bar loop never see zero samples.
  if (samples.empty()) throw FigureError("the biotype distribution figure has no sample to show");
  const std::size_t n = samples.size();
  const StandardLayout size = standard_layout(StandardFigure::biotype_distribution, n, request.lanelens);
  // The table rows of each sample, found once and reused by every population's sample_stats call.
  const auto rows = sample_rows(means, samples);

  const plot::Style style = figure_style(settings.color_mode);
  plot::Figure fig({.width_in = size.width_in,
                    .height_in = size.height_in,
                    .dpi = double(settings.resolution_dpi),
                    .style = &style});
  plot::Axes& ax = fig.add_axes();
  const plot::Color contrast(contrast_colour(settings.color_mode));

  // Told whether the caller wants the drawn table at all.
  DrawnBars record(drawn != nullptr);
  std::vector<double> x(n), running(n, 0.0);
  for (std::size_t s = 0; s < n; ++s) x[s] = static_cast<double>(s);
  // The last population first, at the bottom of the stack.
  for (std::size_t i = populations.size(); i-- > 0;) {
    // The unnumbered loop uses i-- > 0 to count down without unsigned wrap-around: three
    // populations visit 2, 1, 0; an empty map draws nothing.
    const data::Population& p = populations[i];
    // Percentages read the population's " Norm" column, counts the population's own column.
    const std::string column = measure == Measure::percentages ? norm_column(p.name) : p.name;
    const SampleStats st = sample_stats(means, column, rows);
    // Each segment starts at `running`, the sum of the segments already drawn for that sample.
    ax.bars(x, st.mean, {.width = 0.5, .bottom = running, .color = colours[i], .label = p.name});
    // Recorded before `running` grows, so each row's bottom is where its segment starts.
    for (std::size_t s = 0; s < n; ++s) record.add(samples[s], p.name, st.mean[s], st.std[s], running[s]);
    for (std::size_t s = 0; s < n; ++s) running[s] += st.mean[s];
    // The whisker sits at the segment's new top: means 4 then 3 put the second whisker at 7,
    // spanning that segment's own standard deviation.
    ax.error_bars(x, running, st.std, {.color = contrast, .line_width = 1, .cap_size = 5});
  }

  if (drawn) *drawn = record.table("Population");
  ax.set_x_categories(samples);
  // Reversed because drawing went from the last population up; the legend thus reads in
  // population-map order from the top.
  ax.legend({.anchor = plot::Point{1.1, 1.05}, .reverse = true});
  if (measure == Measure::counts) {
    ax.set_ylabel("Number of Clusters");
    // Rotated before the layout, so tight_layout leaves room for the turned labels.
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

void stackedHists(StagedFiles& out, const OutputSettings& settings, const BiotypeRequest& request) {
  const char* name =
      request.measure == Measure::counts ? biotype_distribution_name : normalized_biotype_distribution_name;
  table::Table drawn;
  const plot::Figure fig = biotype_distribution_figure(settings, request, &drawn);
  // Cropping keeps the legend anchored outside the axes (at 1.1 across) inside the saved file.
  out.add_figure(fig, settings.folder, name, settings.svg, {.crop = true});
  out.add_data(std::move(drawn), settings.folder, name);
}

}  // namespace vesiq::figures
