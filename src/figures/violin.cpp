// The custom violin plot: one cluster metric per sample as horizontal
// violins, optionally divided by a split parameter, in one panel or in a
// column of per-sample panels sharing the metric axis.

#include "figures/figure_data.hpp"
#include "figures/figure_kinds.hpp"
#include "figures/figure_manifest.hpp"
#include "figures/violin.hpp"

#include <map>
#include <optional>
#include <span>
#include <utility>

#include "figures/colours.hpp"
#include "figures/custom_layout.hpp"
#include "figures/custom_names.hpp"
#include "figures/figure_error.hpp"
#include "figures/grouping.hpp"
#include "figures/output_files.hpp"
#include "base/diagnostics.hpp"

namespace vesiq::figures {

namespace {

using ColourMap = std::map<std::string, std::string, std::less<>>;

// Height ratio of the panel of a sample with no cluster to draw: thin, yet
// tall enough for its name (the other panels have one unit per violin).
constexpr double kEmptyPanelRatio = 0.3;

// Appended rather than "'" + std::string(text): GCC 12 warns (-Wrestrict) of an
// impossible overlap in the inlined insert of the latter in optimised builds.
std::string in_quotes(std::string_view text) {
  std::string out = "'";
  out.append(text).append("'");
  return out;
}

// The request's columns exist and the metric holds numbers.
void check_request(const ViolinRequest& req) {
  if (!req.run.data.has(req.plotting_Stat))
    throw FigureError("violin: the plotting parameter " + in_quotes(req.plotting_Stat) +
                      " is not a column of the cluster table");
  if (!req.run.data.col(req.plotting_Stat).is_number())
    throw FigureError("violin: the plotting parameter " + in_quotes(req.plotting_Stat) + " holds text, not numbers");
  if (req.split.kind == SplitKind::none_heatmap)
    throw FigureError("violin: the split parameter 'None - Heatmap' is for scatter plots only");
  if (req.split.divides() && !req.run.data.has(req.split.column()))
    throw FigureError("violin: the split parameter " + in_quotes(req.split.text) +
                      " is not a column of the cluster table");
}

// --- preparation ----------------------------------------------------------------------------

// What the call fixes from the table as received, before any filter.
struct Preparation {
  std::vector<std::string> samples;  // S, in sample order
  Grouping grouping;                 // "Biotype", "Chip #", "FOV" and positivity splits
  ColourMap sample_colours;          // "None": the samples are the groups
};

Preparation prepare(const ViolinRequest& req) {
  Preparation p;
  p.samples = sample_order(req.run.data, req.run.output.order);
  if (p.samples.empty()) throw FigureError("violin: the cluster table has no sample to show");
  if (req.split.kind == SplitKind::none) {
    p.sample_colours = sample_colours(p.samples, req.run.output.palettes.sample);
  } else {
    p.grouping = global_grouping({.data = req.run.data,
                                  .split = req.split,
                                  .populations = req.run.output.populations,
                                  .palettes = req.run.output.palettes,
                                  .positivity = PositivityColours::ascending});
  }
  return p;
}

// --- filter and counts ----------------------------------------------------------------------

// The clusters drawn and counted, per sample, with V and N counted on them.
struct Drawn {
  std::vector<Rows> by_sample;      // in sample order
  std::size_t split_values = 0;     // V (L under "Lane")
  std::size_t sample_names = 0;     // N
  std::vector<std::string> empty_samples;
};

// A log scale keeps only the clusters whose metric is above 0, for the whole
// call: layouts, lanes, counts and the returned scale.
Rows filtered_rows(const ViolinRequest& req) {
  return req.log_scale ? positive_rows(req.run.data, req.plotting_Stat) : all_rows(req.run.data);
}

Drawn drawn_clusters(const ViolinRequest& req, const Preparation& prep) {
  const Rows rows = filtered_rows(req);
  if (rows.empty()) {
    throw FigureError(req.log_scale ? "violin: no cluster has a " + in_quotes(req.plotting_Stat) +
                                          " above 0 to show on a log scale"
                                    : std::string("violin: the cluster table has no cluster to show"));
  }
  Drawn d;
  d.by_sample = rows_by_sample(req.run.data, rows, prep.samples);
  d.split_values = count_split_values(req.run.data, req.split, rows);
  d.sample_names = count_samples(req.run.data, rows);
  for (std::size_t i = 0; i < prep.samples.size(); ++i)
    if (d.by_sample[i].empty()) d.empty_samples.push_back(prep.samples[i]);
  return d;
}

// A sample without clusters keeps its row or panel, empty; one line says so.
void report_empty_samples(const ViolinRequest& req, const std::vector<std::string>& empty) {
  if (empty.empty()) return;
  std::string names;
  for (const std::string& s : empty) names += (names.empty() ? "" : ", ") + in_quotes(s);
  std::string why = req.log_scale ? " has no cluster with a " + in_quotes(req.plotting_Stat) + " above 0"
                                  : std::string(" has no cluster");
  base::warn("violin: sample" + std::string(empty.size() > 1 ? "s " : " ") + names + why +
             "; nothing is drawn for it");
}

// --- layout ---------------------------------------------------------------------------------

ViolinLayout layout_of(const ViolinRequest& req, const Preparation& prep, const Drawn& d) {
  std::vector<std::size_t> per_sample;
  if (req.split.divides())
    for (const Rows& rows : d.by_sample) per_sample.push_back(count_split_values(req.run.data, req.split, rows));
  ViolinLayout layout = violin_layout({.split = req.split,
                                       .samples = prep.samples.size(),
                                       .split_values = d.split_values,
                                       .lanes = d.split_values,
                                       .per_sample = std::move(per_sample)});
  for (double& ratio : layout.height_ratios)
    if (ratio == 0) ratio = kEmptyPanelRatio;
  if (!(layout.height_in > 0))
    throw FigureError("violin: no cluster has a value of the split parameter " + in_quotes(req.split.text));
  return layout;
}

// --- panels ---------------------------------------------------------------------------------

// The violins of one panel: its category rows (top to bottom), its hue
// levels, and per drawn cluster the value, row and level.
struct PanelViolins {
  std::vector<std::string> categories;
  std::vector<plot::HueLevel> levels;
  std::vector<double> values;
  std::vector<int> row, level;
};

// The clusters of a call with their metric and split value.
struct Clusters {
  const ViolinRequest& req;
  std::vector<double> converted;    // whole numbers as doubles; empty for a real column
  std::span<const double> metric;   // the real column's own cells, or converted
  // Missing where the cell is; empty without a split (a million empty
  // optional texts would cost more to allocate than the whole violin to draw).
  std::vector<std::optional<std::string>> split_value;

  explicit Clusters(const ViolinRequest& r)
      : req(r),
        split_value(r.split.divides() ? split_cells(r.run.data, r.split) : std::vector<std::optional<std::string>>{}) {
    const table::Column& column = r.run.data.col(r.plotting_Stat);
    if (column.type() == table::ColumnType::real) {
      metric = column.reals();
    } else {
      converted = column.numbers();
      metric = converted;
    }
  }
};

std::vector<plot::HueLevel> hue_levels(const std::vector<std::string>& hue_order, const ColourMap& colours) {
  std::vector<plot::HueLevel> out;
  for (const std::string& value : hue_order) out.push_back({value, plot::Color(colours.at(value))});
  return out;
}

// Adds the clusters `rows` to category row `row`; a cluster whose split value
// is missing or not in the hue order (the empty biotype) is not drawn.
void add_by_split(PanelViolins& p, const Clusters& c, const std::vector<std::string>& hue_order, const Rows& rows,
                  int row) {
  std::map<std::string, int, std::less<>> level_of;
  for (std::size_t k = 0; k < hue_order.size(); ++k) level_of.emplace(hue_order[k], static_cast<int>(k));
  for (std::size_t r : rows) {
    const auto& value = c.split_value[r];
    if (!value) continue;
    const auto it = level_of.find(*value);
    if (it == level_of.end()) continue;
    p.values.push_back(c.metric[r]);
    p.row.push_back(row);
    p.level.push_back(it->second);
  }
}

// The one panel of "None" (each sample its own group), of "Biotype" and
// positivity (the global groups side by side in each sample's row) and of a
// single sample under "Chip #", "FOV" or "Lane".
PanelViolins single_panel(const Clusters& c, const Preparation& prep, const Drawn& d) {
  PanelViolins p;
  p.categories = prep.samples;
  const ViolinRequest& req = c.req;
  if (req.split.kind == SplitKind::none) {
    p.levels = hue_levels(prep.samples, prep.sample_colours);
    std::size_t total = 0;
    for (const Rows& rows : d.by_sample) total += rows.size();
    p.values.reserve(total);
    p.row.reserve(total);
    p.level.reserve(total);
    for (std::size_t i = 0; i < prep.samples.size(); ++i) {
      for (std::size_t r : d.by_sample[i]) {
        p.values.push_back(c.metric[r]);
        p.row.push_back(static_cast<int>(i));
        p.level.push_back(static_cast<int>(i));
      }
    }
    return p;
  }
  std::vector<std::string> hue_order = prep.grouping.hue_order;
  ColourMap colours = prep.grouping.colours;
  if (req.split.kind == SplitKind::lane) {  // a single sample: its own lanes
    LaneWalk walk(req.run.output.palettes);
    SampleLanes lanes = walk.next(req.run.data, d.by_sample.front());
    hue_order = std::move(lanes.hue_order);
    colours = std::move(lanes.colours);
  }
  p.levels = hue_levels(hue_order, colours);
  for (std::size_t i = 0; i < prep.samples.size(); ++i) add_by_split(p, c, hue_order, d.by_sample[i], static_cast<int>(i));
  return p;
}

// The panel of sample i under "Chip #", "FOV" or "Lane" with several samples:
// the sample's own values ascending, coloured globally ("Chip #", "FOV") or by
// the lane walk, which runs on in sample order.
PanelViolins sample_panel(const Clusters& c, const Preparation& prep, const Drawn& d, std::size_t i,
                          LaneWalk& walk) {
  PanelViolins p;
  p.categories = {prep.samples[i]};
  const Rows& rows = d.by_sample[i];
  std::vector<std::string> hue_order;
  if (c.req.split.kind == SplitKind::lane) {
    SampleLanes lanes = walk.next(c.req.run.data, rows);
    hue_order = std::move(lanes.hue_order);
    p.levels = hue_levels(hue_order, lanes.colours);
  } else {
    hue_order = ascending_split_values(c.req.run.data, c.req.split, rows);
    p.levels = hue_levels(hue_order, prep.grouping.colours);
  }
  add_by_split(p, c, hue_order, rows, 0);
  return p;
}

// The violins drawn, one row each: its sample, its group (hue level), how
// many clusters it shows and its inner box.
class DrawnViolins {
public:
  void add(const PanelViolins& p, const plot::ViolinArtist& violins) {
    // The panel's clusters per (row, level), counted in one pass; they come
    // in runs of one violin.
    std::map<std::pair<int, int>, std::size_t> counts;
    std::size_t* count = nullptr;
    std::pair<int, int> last;
    for (std::size_t i = 0; i < p.row.size(); ++i) {
      const std::pair<int, int> key{p.row[i], p.level[i]};
      if (!count || key != last) {
        count = &counts[key];
        last = key;
      }
      ++*count;
    }
    for (const plot::ViolinShape& v : violins.violins()) {
      const auto it = counts.find({v.row, v.level});
      const std::size_t n = it == counts.end() ? 0 : it->second;
      sample_.push_back(static_cast<std::size_t>(v.row) < p.categories.size() ? p.categories[v.row] : std::string());
      group_.push_back(static_cast<std::size_t>(v.level) < p.levels.size() ? p.levels[v.level].label : std::string());
      n_.push_back(static_cast<std::int64_t>(n));
      for (auto [column, value] : {std::pair{&q1_, v.box.q1}, {&median_, v.box.median}, {&q3_, v.box.q3},
                                   {&low_, v.box.whisker_low}, {&high_, v.box.whisker_high}})
        column->push_back(value);
    }
  }
  table::Table table() const {
    std::vector<table::Column> columns;
    columns.push_back(table::Column::text("Sample Name", sample_));
    columns.push_back(table::Column::text("Group", group_));
    columns.push_back(table::Column::whole("n", n_));
    columns.push_back(table::Column::real("Whisker Low", low_));
    columns.push_back(table::Column::real("Q1", q1_));
    columns.push_back(table::Column::real("Median", median_));
    columns.push_back(table::Column::real("Q3", q3_));
    columns.push_back(table::Column::real("Whisker High", high_));
    return table::Table(std::move(columns));
  }

private:
  std::vector<std::string> sample_, group_;
  std::vector<std::int64_t> n_;
  std::vector<double> q1_, median_, q3_, low_, high_;
};

void draw_panel(plot::Axes& ax, const PanelViolins& p, const ViolinRequest& req, DrawnViolins& record) {
  if (!p.values.empty()) {
    // Every violin has the same area as the others of its row, the widest
    // of the row reaching the full slot: a group of few clusters is drawn
    // as large as one of many, so that shapes compare, never the counts.
    // Without a split the rows are the samples, one violin each: all of them
    // share one scale, every violin of the figure has the same area.
    const plot::ViolinArtist& violins =
        ax.violins(p.values, {.row = p.row,
                              .hue = p.level,
                              .levels = p.levels,
                              .log_values = req.log_scale,
                              .area = req.split.divides() ? plot::ViolinArea::row : plot::ViolinArea::all});
    record.add(p, violins);
    if (req.legend) {
      ax.legend(violins.legend_entries(), {.title = req.split.divides() ? req.split.text : sample_name_label,
                                           .loc = plot::Loc::upper_left,
                                           .anchor = plot::Point{1, 1}});
    }
  }
  ax.set_y_categories(p.categories, {.half_unit_limits = true});
}

plot::Figure draw_figure(const ViolinRequest& req, const Preparation& prep, const Drawn& d,
                         const ViolinLayout& layout, const plot::Style& style, DrawnViolins& record) {
  plot::Figure fig({.width_in = layout.width_in,
                    .height_in = layout.height_in,
                    .dpi = static_cast<double>(req.run.output.resolution_dpi),
                    .style = &style});
  const Clusters clusters(req);
  std::vector<plot::Axes*> panels;
  if (layout.stacked) {
    panels = fig.panel_column({.panels = prep.samples.size(),
                               .height_ratios = layout.height_ratios,
                               .share_x = true,
                               .spines = {.left = true, .bottom = true, .right = false, .top = false}});
  } else {
    panels = {&fig.add_axes()};
  }
  if (req.log_scale) panels.front()->set_xscale(plot::ScaleType::log);  // shared by every panel

  if (layout.stacked) {
    LaneWalk walk(req.run.output.palettes);
    for (std::size_t i = 0; i < panels.size(); ++i)
      draw_panel(*panels[i], sample_panel(clusters, prep, d, i, walk), req, record);
  } else {
    draw_panel(*panels.front(), single_panel(clusters, prep, d), req, record);
    if (layout.sample_name_label) panels.front()->set_ylabel(sample_name_label);
  }
  // The metric names the shared axis, shown under the bottom panel; set before
  // tightening so that the layout leaves room for it.
  panels.back()->set_xlabel(req.plotting_Stat);
  fig.tight_layout(layout.tight_margin);
  return fig;
}

// --- names ----------------------------------------------------------------------------------

std::string file_stem(const ViolinRequest& req) {
  SafeName name = safe_file_name(violin_file_stem(req.plotting_Stat, req.split, req.legend, req.log_scale));
  if (name.changed) base::warn("violin: '/' is no path separator here; the file is named " + in_quotes(name.name));
  return std::move(name.name);
}

}  // namespace

ViolinFigure violin_figure(const ViolinRequest& req) {
  check_request(req);
  const Preparation prep = prepare(req);
  const Drawn drawn = drawn_clusters(req, prep);
  const ViolinLayout layout = layout_of(req, prep, drawn);
  const plot::Style style = figure_style(req.run.output.color_mode);
  DrawnViolins record;
  ViolinFigure out{.figure = draw_figure(req, prep, drawn, layout, style, record),
                   .file_stem = file_stem(req),
                   .scale = custom_scale(req.split, drawn.split_values, drawn.sample_names),
                   .empty_samples = drawn.empty_samples};
  out.data = record.table();
  report_empty_samples(req, out.empty_samples);
  return out;
}

ViolinResult violin(const ViolinRequest& request) {
  const ViolinFigure drawn = violin_figure(request);
  std::string png = write_custom_figure({.figure = drawn.figure,
                                         .data = drawn.data,
                                         .folder = request.run.output.folder,
                                         .stem = drawn.file_stem,
                                         .svg = request.run.output.svg,
                                         .routine = "violin",
                                         .parameters = manifest_parameters(request),
                                         .palettes = request.run.output.palettes});
  return {.png = std::move(png), .scale = drawn.scale};
}

}  // namespace vesiq::figures
