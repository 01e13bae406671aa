/*
 * Draws the marker positivity bar chart and stages it with its numbers. marker_positivity_figure
 * makes one bar call and one error-bar call per channel, and can fill a DrawnBars table with each
 * sample's mean and standard deviation. mergedHists chooses the file name from the measure, draws
 * the figure with that table, and stages the figure before its data under the same folder and
 * name.
 */
#include "figures/merged_hists.hpp"

#include <vector>

#include "figures/colours.hpp"
#include "figures/figure_data.hpp"
#include "figures/figure_error.hpp"
#include "figures/figure_size.hpp"
#include "figures/fit_layout.hpp"
#include "figures/output_files.hpp"
#include "figures/sample_stats.hpp"
#include "plot/axes.hpp"

namespace vesiq::figures {

namespace {
// Both the bar width and the step between channels, so the bars of neighbouring channels in a
// sample group touch.
constexpr double kBarWidth = 0.3;
}

plot::Figure marker_positivity_figure(const OutputSettings& settings, const MarkerRequest& request,
                                      table::Table* drawn) {
  const table::Table& means = request.means;
  const data::ChannelMap& channels = request.channels;
  const std::vector<std::string> colours = marker_colours(channels.size(), settings.palettes.sample);
  const std::vector<std::string> samples = sample_order(means, settings.order);
  // Fails before any layout or drawing when the table has no sample.
  if (samples.empty()) throw FigureError("the marker positivity figure has no sample to show");
  const std::size_t n = samples.size();
  const StandardLayout size = standard_layout(StandardFigure::marker_positivity, n, request.lanelens);
  const auto rows = sample_rows(means, samples);

  const plot::Style style = figure_style(settings.color_mode);
  plot::Figure fig({.width_in = size.width_in,
                    .height_in = size.height_in,
                    .dpi = double(settings.resolution_dpi),
                    .style = &style});
  plot::Axes& ax = fig.add_axes();
  const plot::Color contrast(contrast_colour(settings.color_mode));

  // One bar call per channel: the legend gets one entry per channel, and every
  // bar of a channel has that channel's colour.
  DrawnBars record(drawn != nullptr);
  // One buffer for every channel, rewritten on each pass of the loop below.
  std::vector<double> x(n);
  for (std::size_t k = 0; k < channels.size(); ++k) {
    const std::string column = channels[k].name + (request.measure == Measure::percentages ? " Merge %" : " Merge");
    const SampleStats st = sample_stats(means, column, rows);
    // Channel k of sample s sits at s + 0.3k; sample 2, channel 1 gives 2.3.
    for (std::size_t s = 0; s < n; ++s) x[s] = static_cast<double>(s) + kBarWidth * static_cast<double>(k);
    ax.bars(x, st.mean, {.width = kBarWidth, .color = colours[k], .label = channels[k].name});
    ax.error_bars(x, st.mean, st.std, {.color = contrast, .line_width = 1, .cap_size = 5});
    // Rows are added sample by sample within each channel, so the table lists the channels in
    // channel-map order.
    for (std::size_t s = 0; s < n; ++s) record.add(samples[s], channels[k].name, st.mean[s], st.std[s], 0);
  }
  // The table is built only for a caller that passed `drawn`; the record was created knowing
  // whether it would be needed.
  if (drawn) *drawn = record.table("Channel");

  std::vector<double> ticks(n);
  // Each tick sits under channel 1's bar: sample 2 gets 2.3, the middle of a three-channel group.
  for (std::size_t s = 0; s < n; ++s) ticks[s] = static_cast<double>(s) + kBarWidth;
  ax.set_xticks(ticks, samples);
  ax.set_xtick_rotation(size.rotation);
  ax.set_ylabel(request.measure == Measure::percentages ? "Percentage of Clusters" : "Number of Clusters");
  // The anchor lies past the top right of the axes, so the legend falls outside the plot; reverse
  // lists the channels from last to first.
  ax.legend({.anchor = plot::Point{1.1, 1.05}, .reverse = true});
  fit_tight_layout(fig);  // saved whole: the legend right of the plot must fit in
  return fig;
}

void mergedHists(StagedFiles& out, const OutputSettings& settings, const MarkerRequest& request) {
  // Counts take the plain name; every other measure takes the normalized one.
  const char* name = request.measure == Measure::counts ? marker_positivity_name : normalized_marker_positivity_name;
  table::Table drawn;
  const plot::Figure fig = marker_positivity_figure(settings, request, &drawn);
  out.add_figure(fig, settings.folder, name, settings.svg, {});
  out.add_data(std::move(drawn), settings.folder, name);
}

}  // namespace vesiq::figures
