#include "figures/cluster_count.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "figures/colours.hpp"
#include "figures/figure_data.hpp"
#include "figures/figure_error.hpp"
#include "figures/figure_size.hpp"
#include "figures/sample_stats.hpp"
#include "plot/axes.hpp"
#include "stats/distinct.hpp"
#include "stats/number_format.hpp"

namespace vesiq::figures {

namespace {

// The automatic top leaves 5 % of the value range above the highest point,
// which cuts that point in half when the values lie close together (a single
// sample, similar fields of view). Raises the top just enough to show it whole.
void keep_points_whole(plot::Figure& fig, plot::Axes& ax, const std::vector<double>& values, double diameter) {
  double highest = -std::numeric_limits<double>::infinity();
  for (double v : values) highest = std::max(highest, v);
  if (!(highest > 0) || !std::isfinite(highest)) return;
  const double top = ax.ylim().max;
  const double height = fig.layouts().at(0).area.height();  // points
  const double room = diameter / 2 + 1;                       // radius and the anti-aliased rim
  if (!(height > 2 * room) || (top - highest) / top * height >= room) return;
  ax.set_ylim(0, highest / (1 - room / height));
  fig.tight_layout();
}

// With points low, middle and high in a narrow plot (one sample), every place
// the legend may take inside the plot covers some of them. Raises the top
// until the band above the highest point holds the legend, where the
// best-location search then finds it a free place.
void make_room_for_legend(plot::Figure& fig, plot::Axes& ax, const std::vector<double>& values, double diameter) {
  double highest = -std::numeric_limits<double>::infinity();
  for (double v : values) highest = std::max(highest, v);
  if (!(highest > 0) || !std::isfinite(highest)) return;
  const double pad = ax.style().legend_border_axes_pad * ax.style().legend_font_size;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const plot::AxesLayout layout = fig.layouts().at(0);
    if (!layout.legend || layout.legend->covered == 0) return;
    const double height = layout.area.height();
    // Legend, the pads above and below it, the point's radius and its rim.
    const double band = layout.legend->frame.height() + 2 * pad + diameter / 2 + 1;
    if (!(height > 2 * band)) return;
    ax.set_ylim(0, std::max(ax.ylim().max, highest / (1 - band / height)) * (1 + 1e-3 * attempt));
    fig.tight_layout();
  }
}

// The numbers drawn, row by row, as the figure's data table.
class DrawnCounts {
public:
  DrawnCounts(const table::Table& means, bool on) : on_(on) {
    if (on_ && means.has("dataset")) datasets_ = cell_texts(means.col("dataset"));
  }
  void mean(const std::string& sample, double mean, double sd) {
    if (!on_) return;
    add(sample, "mean", std::nullopt, std::nullopt, mean, sd);
  }
  void point(const std::string& sample, std::size_t row, double chip, double evs) {
    if (!on_) return;
    add(sample, "point", row < datasets_.size() ? datasets_[row] : std::nullopt, stats::format_number(chip), evs,
        std::numeric_limits<double>::quiet_NaN());
  }
  table::Table table() {
    std::vector<table::Column> columns;
    columns.push_back(table::Column::text(sample_name_column, std::move(sample_)));
    columns.push_back(table::Column::text("Mark", std::move(mark_)));
    columns.push_back(table::Column::text("dataset", std::move(dataset_), std::move(dataset_missing_)));
    columns.push_back(table::Column::text("Chip #", std::move(chip_), std::move(chip_missing_)));
    columns.push_back(table::Column::real("EVs", std::move(evs_)));
    columns.push_back(table::Column::real("SD", std::move(sd_)));
    return table::Table(std::move(columns));
  }

private:
  void add(const std::string& sample, const char* mark, const std::optional<std::string>& dataset,
           const std::optional<std::string>& chip, double evs, double sd) {
    sample_.push_back(sample);
    mark_.push_back(mark);
    dataset_.push_back(dataset.value_or(""));
    dataset_missing_.push_back(!dataset);
    chip_.push_back(chip.value_or(""));
    chip_missing_.push_back(!chip);
    evs_.push_back(evs);
    sd_.push_back(sd);
  }
  bool on_;
  std::vector<std::optional<std::string>> datasets_;
  std::vector<std::string> sample_, mark_, dataset_, chip_;
  table::Mask dataset_missing_, chip_missing_;
  std::vector<double> evs_, sd_;
};

}  // namespace

plot::Figure cluster_count_figure(const OutputSettings& settings, const ClusterCountRequest& request,
                                  table::Table* drawn) {
  const table::Table& means = request.means;
  const std::vector<std::string> samples = sample_order(means, settings.order);
  if (samples.empty()) throw FigureError("the cluster counts figure has no sample to show");
  const std::size_t n = samples.size();
  const StandardLayout size = standard_layout(StandardFigure::cluster_counts, n, request.lanelens);

  // Chip colours, ascending chip numbers cycling through the sample palette.
  const std::vector<double> chip = means.col("Chip #").numbers();
  const std::vector<double> chips = stats::distinct_sorted(chip);
  const std::vector<std::string> chip_colours = cycled_colours(chips.size(), settings.palettes.sample);
  std::map<double, plot::Color> colour_of;
  for (std::size_t i = 0; i < chips.size(); ++i) colour_of.emplace(chips[i], plot::Color(chip_colours[i]));

  const std::vector<double> evs = means.col("EVs").numbers();
  const std::vector<std::vector<std::size_t>> rows = sample_rows(means, samples);
  const SampleStats st = sample_stats(means, "EVs", rows);

  const plot::Style style = figure_style(settings.color_mode);
  plot::Figure fig({.width_in = size.width_in,
                    .height_in = size.height_in,
                    .dpi = double(settings.resolution_dpi),
                    .style = &style});
  plot::Axes& ax = fig.add_axes();
  const plot::Color contrast(contrast_colour(settings.color_mode));

  // One swarm over all samples; points of a dataset without a chip number are left out.
  std::vector<double> px, py;
  std::vector<plot::Color> pc;
  DrawnCounts record(means, drawn != nullptr);
  for (std::size_t s = 0; s < n; ++s) {
    record.mean(samples[s], st.mean[s], st.std[s]);
    for (std::size_t r : rows[s]) {
      auto it = colour_of.find(chip[r]);
      if (it == colour_of.end()) continue;
      px.push_back(static_cast<double>(s));
      py.push_back(evs[r]);
      pc.push_back(it->second);
      record.point(samples[s], r, chip[r], evs[r]);
    }
  }
  if (drawn) *drawn = record.table();
  ax.swarm(px, py, {.colors = pc, .size = 5, .edge_width = 0, .zorder = 3});

  std::vector<plot::Segment> mean_lines;
  std::vector<double> centres(n);
  for (std::size_t s = 0; s < n; ++s) {
    const double x = static_cast<double>(s);
    centres[s] = x;
    mean_lines.push_back({x - 0.1, st.mean[s], x + 0.1, st.mean[s]});
  }
  ax.segments(mean_lines, {.color = contrast, .width = 2, .zorder = 10});

  std::vector<plot::LegendEntry> entries;
  for (std::size_t i = 0; i < chips.size(); ++i) {
    entries.push_back({stats::format_number(chips[i]), plot::LegendHandle::marker(colour_of.at(chips[i]), 5)});
  }
  ax.legend(std::move(entries), {.title = "Chip"});

  ax.set_ylabel("EVs/FOV");
  ax.set_x_categories(samples, {.half_unit_limits = true});
  ax.set_xtick_rotation(size.rotation);

  // The top is what the points and mean lines need; error bars do not move it.
  ax.set_ylim(0, ax.ylim().max);
  ax.error_bars(centres, st.mean, st.std, {.color = contrast, .line_width = 1, .cap_size = 5});

  fig.tight_layout();
  keep_points_whole(fig, ax, py, 5);
  make_room_for_legend(fig, ax, py, 5);
  return fig;
}

void clusterCount(StagedFiles& out, const OutputSettings& settings, const ClusterCountRequest& request) {
  table::Table drawn;
  const plot::Figure fig = cluster_count_figure(settings, request, &drawn);
  out.add_figure(fig, settings.folder, cluster_counts_name, settings.svg, {});
  out.add_data(std::move(drawn), settings.folder, cluster_counts_name);
}

}  // namespace vesiq::figures
