// The custom histogram: one panel per sample, layered by the split, in one
// column of panels; without a split an extra panel overlays the samples.

#include "figures/hists.hpp"

#include "base/console.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <span>
#include <utility>
#include <vector>

#include "figures/colours.hpp"
#include "figures/custom_layout.hpp"
#include "figures/custom_names.hpp"
#include "figures/figure_data.hpp"
#include "figures/figure_error.hpp"
#include "figures/figure_kinds.hpp"
#include "figures/figure_manifest.hpp"
#include "figures/grouping.hpp"
#include "figures/output_files.hpp"
#include "plot/axes.hpp"
#include "plot/figure.hpp"
#include "plot/invalid_value.hpp"
#include "stats/histogram.hpp"
#include "stats/number_format.hpp"
#include "table/text_codes.hpp"
#include "base/diagnostics.hpp"

namespace vesiq::figures {


namespace {

// What the drawing works on: the sample order and global grouping of the
// table as received, then the rows left by the positive-value filter and the
// X limits.
struct Prepared {
  std::vector<std::string> samples;  // S panels, fixed before the filter
  Grouping grouping;                 // empty under "None" and "Lane"
  Rows rows;                         // after the positive-value filter
  std::vector<double> values;        // the plotting parameter of every row of the table (NaN: missing)
  Limit lower, upper;                // X limits, as the file name writes them
};

// One panel: its clusters, the layer each belongs to (-1: counted for bins
// and percentages, not drawn) and the layers in drawing and legend order.
struct Panel {
  std::vector<double> values;
  std::vector<int> layer;
  std::vector<plot::HueLevel> levels;
  std::string legend_title;
  std::string title;
  std::string name;  // the panel in the data table: its sample, or the combined panel's title
};

// The bars drawn, one row per panel, layer and bin: the bin's edges and the
// bar's height in the statistic's unit.
class DrawnHist {
public:
  void add(const Panel& panel, const plot::HistArtist& bars) {
    const std::vector<double>& edges = bars.edges();
    for (std::size_t l = 0; l < bars.layers().size(); ++l) {
      const std::vector<double>& heights = bars.layers()[l].heights;
      const std::string layer = l < panel.levels.size() ? panel.levels[l].label : std::string();
      for (std::size_t b = 0; b < heights.size() && b + 1 < edges.size(); ++b) {
        panel_.push_back(panel.name);
        layer_.push_back(layer);
        low_.push_back(edges[b]);
        high_.push_back(edges[b + 1]);
        height_.push_back(heights[b]);
      }
    }
  }
  table::Table table(HistStat stat) const {
    std::vector<table::Column> columns;
    columns.push_back(table::Column::text("Panel", panel_));
    columns.push_back(table::Column::text("Layer", layer_));
    columns.push_back(table::Column::real("Bin Low", low_));
    columns.push_back(table::Column::real("Bin High", high_));
    columns.push_back(table::Column::real(stat == HistStat::percentage ? "Percent" : "Count", height_));
    return table::Table(std::move(columns));
  }

private:
  std::vector<std::string> panel_, layer_;
  std::vector<double> low_, high_, height_;
};

void check_inputs(const HistRequest& r) {
  const table::Column* column = r.run.data.find(r.plotting_Stat);
  if (column == nullptr)
    throw FigureError("hists: the plotting parameter '" + r.plotting_Stat + "' is not a column of the cluster table");
  if (!column->is_number())
    throw FigureError("hists: the plotting parameter '" + r.plotting_Stat + "' holds text, not numbers");
  if (r.split.divides() && !r.run.data.has(r.split.column()))
    throw FigureError("hists: the split parameter '" + r.split.text + "' is not a column of the cluster table");
}

// The most bins one figure draws, over all its panels. A panel shows no more
// bins than it has pixels across (a few thousand), and each bar of each layer
// is a row of the figure's data table: far finer bins are a bin size meant
// for other data, which would take minutes and gigabytes to draw.
constexpr std::size_t max_figure_bins = 100'000;

// Refuses a bin size that gives a figure more than max_figure_bins bins,
// before anything is drawn: each panel's bins run from its smallest to its
// largest value (plot::Axes::hist). Log scales have 30 bins a panel; a bin
// size of 0 or less is the guard's.
void check_bin_total(const HistRequest& r, const Prepared& p) {
  if (r.log_scale || !(r.bin_size > 0) || !std::isfinite(r.bin_size)) return;
  std::size_t total = 0;
  const auto add_panel = [&](std::span<const std::size_t> rows) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t row : rows)
      if (const double v = p.values[row]; std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    if (!(lo <= hi)) return;
    total += stats::edge_count_by_width(lo, hi, r.bin_size) - 1;
    if (total <= max_figure_bins) return;
    const ColumnRange range = column_range(r.run.data.col(r.plotting_Stat), p.rows);
    throw FigureError("hists: a bin size of " + stats::format_number(r.bin_size) + " gives more than " +
                      stats::format_integer(max_figure_bins) +
                      " bins in this figure, the most it draws; choose a larger bin size for '" + r.plotting_Stat +
                      "' (values from " + format_limit(range.min) + " to " + format_limit(range.max) + ")");
  };
  for (const Rows& rows : rows_by_sample(r.run.data, p.rows, p.samples)) add_panel(rows);
  if (!r.split.divides() && hist_layout(r.split, p.samples.size()).combined_panel) add_panel(p.rows);
}

// Preparation: grouping and sample order from the table as received, the
// positive-value filter of a log scale, and the X limits.
Prepared prepare(const HistRequest& r) {
  check_inputs(r);
  Prepared p;
  p.grouping = global_grouping({.data = r.run.data,
                                .split = r.split,
                                .populations = r.run.output.populations,
                                .palettes = r.run.output.palettes,
                                .positivity = PositivityColours::first_occurrence});
  p.samples = sample_order(r.run.data, r.run.output.order);
  if (p.samples.empty()) throw FigureError("hists: the cluster table has no sample to show");

  const table::Column& column = r.run.data.col(r.plotting_Stat);
  p.rows = r.log_scale ? positive_rows(r.run.data, r.plotting_Stat) : all_rows(r.run.data);
  p.values = column.numbers();
  if (r.axes) {
    p.lower = (*r.axes)[0];
    p.upper = (*r.axes)[1];
  } else {
    const ColumnRange range = column_range(column, p.rows);
    p.lower = range.min;
    p.upper = range.max;
  }
  return p;
}

// The panel's levels from `hue_order` with their colours, and the values of
// `rows` each in the layer layer_of(row) tells (-1: none).
template <class LayerOf>
Panel layered_panel(const Prepared& p, std::span<const std::size_t> rows, const std::vector<std::string>& hue_order,
                    const std::map<std::string, std::string, std::less<>>& colours, LayerOf&& layer_of) {
  Panel panel;
  for (const std::string& value : hue_order) {
    const auto colour = colours.find(value);
    panel.levels.push_back({.label = value,
                            .color = colour == colours.end() ? std::nullopt
                                                              : std::optional<plot::Color>(plot::Color(colour->second))});
  }
  panel.values.reserve(rows.size());
  panel.layer.reserve(rows.size());
  for (std::size_t r : rows) {
    panel.values.push_back(p.values[r]);
    panel.layer.push_back(layer_of(r));
  }
  return panel;
}

std::map<std::string, int, std::less<>> positions(const std::vector<std::string>& hue_order) {
  std::map<std::string, int, std::less<>> level_of;
  for (std::size_t k = 0; k < hue_order.size(); ++k) level_of.emplace(hue_order[k], static_cast<int>(k));
  return level_of;
}

// The layer of each of `rows` by its split cell: its place in `hue_order`, or -1.
Panel split_panel(const Prepared& p, std::span<const std::size_t> rows,
                  const std::vector<std::optional<std::string>>& cells, const std::vector<std::string>& hue_order,
                  const std::map<std::string, std::string, std::less<>>& colours) {
  const auto level_of = positions(hue_order);
  return layered_panel(p, rows, hue_order, colours, [&](std::size_t r) {
    const auto it = cells[r] ? level_of.find(*cells[r]) : level_of.end();
    return it == level_of.end() ? -1 : it->second;
  });
}

// The same by the cells of `column` itself: a text column's rows by their
// codes, each distinct text looked up once.
Panel split_panel(const Prepared& p, std::span<const std::size_t> rows, const table::Column& column,
                  const std::vector<std::string>& hue_order,
                  const std::map<std::string, std::string, std::less<>>& colours) {
  if (column.type() != table::ColumnType::text) return split_panel(p, rows, cell_texts(column), hue_order, colours);
  const auto level_of = positions(hue_order);
  const table::ByCode<int> layer_of(
      column.texts(),
      [&](const std::string& text) {
        const auto it = level_of.find(text);
        return it == level_of.end() ? -1 : it->second;
      },
      -1);
  return layered_panel(p, rows, hue_order, colours, layer_of);
}

// Draws one panel: layered bars on common bins with their density curves,
// the common X limits, labels, title and legend.
void draw_panel(plot::Axes& ax, const HistRequest& r, const Prepared& p, const Panel& panel, DrawnHist* record) {
  plot::HistArtist& bars = ax.hist(panel.values, {.bins = r.log_scale ? plot::HistBins::log10 : plot::HistBins::width,
                                                  .bin_width = r.bin_size,
                                                  .log_bin_count = 30,
                                                  .stat = r.stat_Type == HistStat::percentage ? plot::HistStat::percent
                                                                                              : plot::HistStat::count,
                                                  .hue = panel.layer,
                                                  .levels = panel.levels,
                                                  .alpha = r.alpha,
                                                  .density_curves = true});
  if (record) record->add(panel, bars);
  if (r.log_scale) ax.set_xscale(plot::ScaleType::log);
  // A limit the axis cannot show (0 on a log axis) leaves that end automatic.
  const double lower = limit_value(p.lower), upper = limit_value(p.upper);
  ax.set_xlim({.min = std::isfinite(lower) ? std::optional(lower) : std::nullopt,
               .max = std::isfinite(upper) ? std::optional(upper) : std::nullopt});
  ax.set_xlabel(r.plotting_Stat);
  ax.set_ylabel(r.stat_Type == HistStat::percentage ? "Percent" : "Count");
  if (!panel.title.empty()) ax.set_title(panel.title);
  if (r.legend) ax.legend(bars.legend_entries(), {.title = panel.legend_title, .loc = plot::Loc::best});
}

// Under a split: one titled panel per sample, layered by the split values (under
// "Lane" by the sample's own lanes, coloured by one walk across the samples).
void draw_split_panels(std::span<plot::Axes* const> axes, const HistRequest& r, const Prepared& p,
                       DrawnHist* record) {
  const std::vector<Rows> by_sample = rows_by_sample(r.run.data, p.rows, p.samples);
  const table::Column& cells = r.run.data.col(r.split.column());
  LaneWalk walk(r.run.output.palettes);
  for (std::size_t s = 0; s < p.samples.size(); ++s) {
    Panel panel;
    if (r.split.kind == SplitKind::lane) {
      const SampleLanes lanes = walk.next(r.run.data, by_sample[s]);
      panel = split_panel(p, by_sample[s], cells, lanes.hue_order, lanes.colours);
    } else {
      panel = split_panel(p, by_sample[s], cells, p.grouping.hue_order, p.grouping.colours);
    }
    panel.legend_title = r.split.text;
    panel.title = p.samples[s];
    panel.name = p.samples[s];
    draw_panel(*axes[s], r, p, panel, record);
  }
}

// Without a split, the sample panels: each sample alone, in its sample colour.
void draw_sample_panels(std::span<plot::Axes* const> axes, const HistRequest& r, const Prepared& p,
                        const std::map<std::string, std::string, std::less<>>& colours, DrawnHist* record) {
  const std::vector<Rows> by_sample = rows_by_sample(r.run.data, p.rows, p.samples);
  for (std::size_t s = 0; s < p.samples.size(); ++s) {
    Panel panel;
    for (std::size_t row : by_sample[s]) panel.values.push_back(p.values[row]);
    panel.layer.assign(panel.values.size(), 0);
    panel.levels.push_back({.label = p.samples[s], .color = plot::Color(colours.at(p.samples[s]))});
    panel.legend_title = sample_name_label;
    panel.name = p.samples[s];
    draw_panel(*axes[s], r, p, panel, record);
  }
}

// Without a split, the combined panel: every cluster of the table, one layer per sample.
void draw_combined_panel(plot::Axes& ax, const HistRequest& r, const Prepared& p,
                         const std::map<std::string, std::string, std::less<>>& colours, DrawnHist* record) {
  Panel panel = split_panel(p, p.rows, r.run.data.col(sample_name_column), p.samples, colours);
  panel.legend_title = sample_name_label;
  panel.title = combined_panel_title;
  panel.name = combined_panel_title;
  draw_panel(ax, r, p, panel, record);
}

// The figure with its panels, tightened where the layout says.
plot::Figure draw_figure(const HistRequest& r, const Prepared& p, DrawnHist* record) {
  const HistLayout layout = hist_layout(r.split, p.samples.size());
  const plot::Style style = figure_style(r.run.output.color_mode);
  plot::Figure fig({.width_in = layout.width_in,
                    .height_in = layout.height_in,
                    .dpi = static_cast<double>(r.run.output.resolution_dpi),
                    .style = &style});
  const std::vector<plot::Axes*> axes = fig.panel_column({.panels = layout.panels(), .share_x = false});
  // A legend too tall for its panel goes beside it; only that panel gives up
  // the room, the others keep their width.
  const plot::TightLayoutOptions tight{.pad = layout.tight_margin, .legend_room_per_panel = true};
  if (r.split.divides()) {
    draw_split_panels(axes, r, p, record);
    if (layout.tighten) fig.tight_layout(tight);
    return fig;
  }
  const auto colours = sample_colours(p.samples, r.run.output.palettes.sample);
  draw_sample_panels(axes, r, p, colours, record);
  // The combined panel comes after the layout was tightened, as its title
  // fits in the gap left for the x label above it.
  if (layout.tighten) fig.tight_layout(tight);
  if (layout.combined_panel) {
    draw_combined_panel(*axes.back(), r, p, colours, record);
    // A legend of many samples may be too tall for the combined panel and go
    // beside it: tightened once more, the gaps kept, that panel makes room.
    const std::vector<plot::AxesLayout> now = fig.layouts();
    if (layout.tighten && now.back().legend && now.back().legend->outside)
      fig.tight_layout({.pad = layout.tight_margin, .keep_gaps = true, .legend_room_per_panel = true});
  }
  return fig;
}

// The file name from the title text and the two limits; a "/" in a
// name is no folder.
std::string file_stem(const HistRequest& r, const Prepared& p) {
  const SafeName stem =
      safe_file_name(hist_file_stem(r.plotting_Stat, r.split, r.legend, p.lower, p.upper, r.log_scale));
  if (stem.changed) base::warn("hists: '/' is not a path separator in a title; the file is named '" + stem.name + "'");
  return stem.name;
}

std::size_t scale_of(const HistRequest& r, const Prepared& p) {
  return custom_scale(r.split, count_split_values(r.run.data, r.split, p.rows), count_samples(r.run.data, p.rows));
}

}  // namespace

plot::Figure hists_figure(const HistRequest& request) {
  const Prepared prepared = prepare(request);
  check_bin_total(request, prepared);
  return draw_figure(request, prepared, nullptr);
}

std::optional<HistResult> hists(const HistRequest& request) {
  const Prepared prepared = prepare(request);
  check_bin_total(request, prepared);
  const std::size_t scale = scale_of(request, prepared);
  try {
    DrawnHist drawn;
    const plot::Figure fig = draw_figure(request, prepared, &drawn);
    // The SVG (when asked for) before the PNG, then the numbers drawn and the manifest.
    const std::string stem = file_stem(request, prepared);
    std::string png = write_custom_figure({.figure = fig,
                                           .data = drawn.table(request.stat_Type),
                                           .folder = request.run.output.folder,
                                           .stem = stem,
                                           .svg = request.run.output.svg,
                                           .routine = "hists",
                                           .parameters = manifest_parameters(request),
                                           .palettes = request.run.output.palettes});
    return HistResult{.png = std::move(png), .scale = scale};
  } catch (const plot::InvalidValueError&) {
    // A value the drawing rejects (a bin width of zero or less, an opacity
    // outside 0 to 1) ends the call with the data range on standard output.
    const ColumnRange range = column_range(request.run.data.col(request.plotting_Stat), prepared.rows);
    base::console(bin_size_message(range.min, range.max) + "\n");
    return std::nullopt;
  }
}

}  // namespace vesiq::figures
