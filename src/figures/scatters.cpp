#include "figures/scatters.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <variant>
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
#include "figures/sample_workers.hpp"
#include "plot/colormap.hpp"
#include "plot/figure.hpp"
#include "plot/hist.hpp"
#include "base/diagnostics.hpp"
#include "stats/binned_means.hpp"
#include "stats/gaussian_kde.hpp"
#include "stats/histogram.hpp"
#include "stats/natural_order.hpp"
#include "stats/number_format.hpp"

namespace vesiq::figures {

namespace {

constexpr const char* trend_label_suffix = " (Mean +/- SEM)";

// The points: 6 pt markers (an area of 36 square points) with a thin white
// rim, the opacity applying to face and rim alike.
constexpr double point_size = 6;
constexpr double point_edge_width = 0.48;
const plot::Color point_edge{1, 1, 1};

// Opacity of the bars of the unsplit joint plot's marginal histograms.
constexpr double marginal_hist_alpha = 0.75;

using ColourMap = std::map<std::string, std::string, std::less<>>;

// --- preparation --------------------------------------------------------------------------

// Checks the request before anything is drawn, so that a bad input writes no file.
void check_request(const ScatterRequest& req) {
  auto check_metric = [&](const std::string& column, const char* which) {
    if (!req.run.data.has(column))
      throw FigureError("scatters: the " + std::string(which) + " parameter '" + column +
                        "' is not a column of the cluster table");
    if (!req.run.data.col(column).is_number())
      throw FigureError("scatters: the " + std::string(which) + " parameter '" + column +
                        "' holds text, not numbers");
  };
  check_metric(req.xAx, "X axis");
  check_metric(req.yAx, "Y axis");
  if (req.split.divides() && !req.run.data.has(req.split.column()))
    throw FigureError("scatters: the split parameter '" + req.split.text + "' is not a column of the cluster table");
  if (!(req.alpha >= 0 && req.alpha <= 1))
    throw FigureError("scatters: the transparency " + stats::format_number(req.alpha) + " is not between 0 and 1");
  if (req.trendline && req.bins < 1)
    throw FigureError("scatters: the trend line needs at least 1 bin, not " + std::to_string(req.bins));
  if (req.run.output.palettes.sample.empty()) throw FigureError("scatters: the sample palette has no colours");
}

// What one call prepares once, before its first figure.
struct Preparation {
  std::vector<std::string> samples;  // the sample order
  std::vector<Rows> rows;            // each sample's clusters, in table order
  ScatterKind kind = ScatterKind::unsplit_joint;
  Grouping grouping;                 // global split values, hue order, colours (not "Lane")
  std::optional<LaneWalk> lanes;     // "Lane": the colour walks across the samples
  std::vector<std::string> sample_colours;  // "None": one per sample, in sample order
  std::vector<std::optional<std::string>> split_cells;
  std::vector<double> x, y;  // the two metrics of every cluster
  plot::Style style;
  plot::Color contrast;
};

Preparation prepare(const ScatterRequest& req) {
  check_request(req);
  Preparation p;
  p.samples = sample_order(req.run.data, req.run.output.order);
  if (p.samples.empty()) throw FigureError("scatters: the cluster table has no sample to plot");
  p.rows = rows_by_sample(req.run.data, all_rows(req.run.data), p.samples);
  p.kind = scatter_kind(req.split);
  if (p.kind == ScatterKind::split_joint) {
    if (req.split.kind == SplitKind::lane)
      p.lanes.emplace(req.run.output.palettes, req.trendline);
    else
      p.grouping = global_grouping({.data = req.run.data,
                                    .split = req.split,
                                    .populations = req.run.output.populations,
                                    .palettes = req.run.output.palettes,
                                    .trend_colours = req.trendline});
    p.split_cells = split_cells(req.run.data, req.split);
  }
  if (p.kind == ScatterKind::unsplit_joint)
    p.sample_colours = cycled_colours(p.samples.size(), req.run.output.palettes.sample);
  p.x = req.run.data.col(req.xAx).numbers();
  p.y = req.run.data.col(req.yAx).numbers();
  p.style = figure_style(req.run.output.color_mode);
  p.contrast = plot::Color(contrast_colour(req.run.output.color_mode));
  return p;
}

// --- the numbers drawn --------------------------------------------------------------------

// What one sample's figure draws, one row per point and per trend-line bin:
// "Mark" ("point" or "trend bin"), "Group" (the point's split value; the
// trend line's group), "X" and "Y" of a point, "Density" of a heatmap point,
// and "Bin Centre", "Mean", "SEM", "n" of a trend-line bin. Bins with fewer
// than two clusters break the line and have no mean.
class DrawnScatter {
public:
  void point(const std::string& group, double x, double y, double density = std::nan("")) {
    add(Mark::point, group);
    x_.back() = x;
    y_.back() = y;
    density_.back() = density;
  }
  void bin(const std::string& group, double centre, double mean, double sem, std::size_t n) {
    add(Mark::trend_bin, group);
    centre_.back() = centre;
    mean_.back() = mean;
    sem_.back() = sem;
    n_.back() = static_cast<std::int64_t>(n);
  }
  table::Table table() const {
    std::vector<table::Column> columns;
    columns.push_back(table::Column::text_byte_codes("Mark", {"", "point", "trend bin"}, mark_));
    columns.push_back(table::Column::text_codes("Group", group_texts_, group_));
    columns.push_back(table::Column::real("X", x_));
    columns.push_back(table::Column::real("Y", y_));
    columns.push_back(table::Column::real("Density", density_));
    columns.push_back(table::Column::real("Bin Centre", centre_));
    columns.push_back(table::Column::real("Mean", mean_));
    columns.push_back(table::Column::real("SEM", sem_));
    columns.push_back(table::Column::whole("n", n_, n_missing_));
    return table::Table(std::move(columns));
  }

private:
  // A row's mark and group are kept as codes into their texts: a heatmap
  // records tens of thousands of points of one group.
  enum class Mark : std::uint8_t { point = 1, trend_bin = 2 };  // codes into the mark texts
  void add(Mark mark, const std::string& group) {
    const double nan = std::nan("");
    mark_.push_back(static_cast<std::uint8_t>(mark));
    group_.push_back(group_code(group));
    for (std::vector<double>* c : {&x_, &y_, &density_, &centre_, &mean_, &sem_}) c->push_back(nan);
    n_.push_back(0);
    n_missing_.push_back(mark == Mark::point);
  }
  std::uint32_t group_code(const std::string& group) {
    if (!group_.empty() && group_texts_[group_.back()] == group) return group_.back();
    const auto [it, added] = group_codes_.try_emplace(group, static_cast<std::uint32_t>(group_texts_.size()));
    if (added) group_texts_.push_back(group);
    return it->second;
  }
  std::vector<std::uint8_t> mark_;
  std::vector<std::uint32_t> group_;
  std::vector<std::string> group_texts_{""};  // the dictionary: "" first, each text once
  std::unordered_map<std::string, std::uint32_t> group_codes_{{"", 0}};
  std::vector<double> x_, y_, density_, centre_, mean_, sem_;
  std::vector<std::int64_t> n_;
  table::Mask n_missing_;
};

// --- the figure of one sample ------------------------------------------------------------

// The groups of one sample's split joint plot.
struct SampleGroups {
  std::vector<std::string> hue_order;
  ColourMap colours, trend_colours;
  std::vector<std::string> trend_values;  // the values that get a trend line, in drawing order
};

SampleGroups sample_groups(const ScatterRequest& req, Preparation& p, const Rows& rows) {  // in sample order
  if (p.lanes) {
    SampleLanes l = p.lanes->next(req.run.data, rows);
    std::vector<std::string> natural = l.hue_order;
    stats::sort_natural(natural);
    return {std::move(l.hue_order), std::move(l.colours), std::move(l.trend_colours), std::move(natural)};
  }
  return {p.grouping.hue_order, p.grouping.colours, p.grouping.trend_colours, p.grouping.split_values};
}

// One sample's clusters: their metrics in table order and, under a split,
// each one's place in the hue order (-1: not drawn).
struct SamplePoints {
  std::vector<double> x, y;
  std::vector<int> hue;
};

SamplePoints sample_points(const Preparation& p, const Rows& rows, std::span<const std::string> hue_order) {
  SamplePoints s;
  s.x.reserve(rows.size());
  s.y.reserve(rows.size());
  for (std::size_t r : rows) {
    s.x.push_back(p.x[r]);
    s.y.push_back(p.y[r]);
  }
  if (!p.split_cells.empty()) {
    s.hue.reserve(rows.size());
    for (std::size_t r : rows) {
      const auto& cell = p.split_cells[r];
      const auto it = cell ? std::find(hue_order.begin(), hue_order.end(), *cell) : hue_order.end();
      s.hue.push_back(it == hue_order.end() ? -1 : static_cast<int>(it - hue_order.begin()));
    }
  }
  return s;
}

std::string y_label(const ScatterRequest& req) {
  return req.trendline ? req.yAx + trend_label_suffix : req.yAx;
}

plot::ScatterOptions point_style(double alpha) {
  return {.size = point_size, .alpha = alpha, .edge_color = point_edge, .edge_width = point_edge_width};
}

// Legend markers are drawn opaque, whatever the points' opacity, so that
// their colours read clearly: 6 pt with a 1 pt edge in their own colour, 7 pt
// of colour in all. The points' white rim would leave 5.5 pt of colour, and a
// white ring on the black background.
constexpr double legend_marker_edge_width = 1;

plot::LegendHandle point_handle(const plot::Color& colour) {
  return plot::LegendHandle::marker(colour, point_size, colour, legend_marker_edge_width);
}

// A trend line: the mean Y in `bins` bins of X, broken at bins with fewer than
// two clusters, with error bars of one standard error. An empty set draws nothing.
void trend_line(plot::Axes& ax, std::span<const double> x, std::span<const double> y, int bins,
                const plot::Color& colour, DrawnScatter& record, const std::string& group) {
  const stats::BinnedMeans b = stats::binned_means(x, y, bins);
  if (b.points.empty()) return;
  const double nan = std::nan("");
  std::vector<double> centre, mean, sem;
  for (std::size_t i = 0; i < b.points.size(); ++i) {
    centre.push_back((b.edges[i] + b.edges[i + 1]) / 2);
    mean.push_back(b.points[i] ? b.points[i]->mean : nan);
    sem.push_back(b.points[i] ? b.points[i]->sem : nan);
    record.bin(group, centre.back(), mean.back(), sem.back(), b.points[i] ? b.points[i]->n : 0);
  }
  ax.trend_line(centre, mean, sem, {.color = colour, .error_width = 1, .cap_size = 2});
}

// Split joint plot: the points coloured by split value, one filled density
// curve per split value in each marginal panel, the legend inside the
// scatter panel, one trend line per split value.
void split_joint_plot(plot::Figure& fig, const ScatterRequest& req, const SampleGroups& groups,
                      const SamplePoints& pts, DrawnScatter& record) {
  const plot::JointAxes j = fig.joint_grid({.xlabel = req.xAx, .ylabel = y_label(req)});
  std::vector<plot::HueLevel> levels;
  for (const std::string& value : groups.hue_order)
    levels.push_back({value, plot::Color(groups.colours.at(value))});

  plot::ScatterOptions points = point_style(req.alpha);
  points.hue = pts.hue;
  points.levels = levels;
  j.joint.scatter(pts.x, pts.y, points);
  for (std::size_t i = 0; i < pts.hue.size(); ++i)
    if (pts.hue[i] >= 0) record.point(groups.hue_order[static_cast<std::size_t>(pts.hue[i])], pts.x[i], pts.y[i]);
  j.top.kde(pts.x, {.hue = pts.hue, .levels = levels});
  j.right.kde(pts.y, {.hue = pts.hue, .levels = levels, .value_axis = plot::ValueAxis::y});

  if (req.trendline) {
    for (const std::string& value : groups.trend_values) {
      const auto at = std::find(groups.hue_order.begin(), groups.hue_order.end(), value);
      if (at == groups.hue_order.end()) continue;
      const int code = static_cast<int>(at - groups.hue_order.begin());
      std::vector<double> x, y;
      for (std::size_t i = 0; i < pts.hue.size(); ++i)
        if (pts.hue[i] == code) {
          x.push_back(pts.x[i]);
          y.push_back(pts.y[i]);
        }
      trend_line(j.joint, x, y, req.bins, plot::Color(groups.trend_colours.at(value)), record, value);
    }
  }
  if (req.legend) {
    std::vector<plot::LegendEntry> entries;
    for (const plot::HueLevel& level : levels) entries.push_back({level.label, point_handle(*level.color)});
    j.joint.legend(std::move(entries), {.title = req.split.text});
  }
}

// The density of every point with both metrics, normalised to add up to 1,
// and those points; or, when it cannot be estimated, why not (fewer than two
// points, one value on an axis, all on one line, values too far apart).
struct Density {
  std::vector<double> x, y, value;
};

std::string singular_reason(const stats::SingularDataError& e, const ScatterRequest& req) {
  using Reason = stats::SingularDataError::Reason;
  switch (e.reason()) {
    case Reason::too_few: return "fewer than two points have both values";
    case Reason::one_x: return "all points have the same " + req.xAx;
    case Reason::one_y: return "all points have the same " + req.yAx;
    case Reason::on_a_line: return "all points lie on one straight line";
    case Reason::all_equal:
    case Reason::spread: break;
  }
  return "the spread of the points is out of the range of numbers";
}

std::variant<Density, std::string> point_density(const SamplePoints& pts, const ScatterRequest& req) {
  Density d;
  for (std::size_t i = 0; i < pts.x.size(); ++i)
    if (std::isfinite(pts.x[i]) && std::isfinite(pts.y[i])) {
      d.x.push_back(pts.x[i]);
      d.y.push_back(pts.y[i]);
    }
  try {
    d.value = stats::GaussianKde2d(d.x, d.y).evaluate_at_data();
  } catch (const stats::SingularDataError& e) {
    return singular_reason(e, req);
  }
  double sum = 0;
  for (double v : d.value) sum += v;
  if (!(sum > 0) || !std::isfinite(sum)) return std::string("the density at the points is out of the range of numbers");
  for (double& v : d.value) v /= sum;
  return d;
}

// Density heatmap: one panel, the points coloured by their density on the
// viridis map; the sample palette's first colour when no density can be had.
void density_heatmap(plot::Figure& fig, const ScatterRequest& req, const std::string& sample, const SamplePoints& pts,
                     const plot::Color& contrast, DrawnScatter& record, SampleOutput& out) {
  plot::Axes& ax = fig.add_axes();
  ax.set_xlabel(req.xAx);
  ax.set_ylabel(y_label(req));
  ax.set_title(sample);

  const std::variant<Density, std::string> estimate = point_density(pts, req);
  const Density* density = std::get_if<Density>(&estimate);
  plot::ScatterOptions points = point_style(req.alpha);
  if (density) {
    const std::vector<plot::Color> colours = plot::viridis().map(density->value);
    points.colors = colours;
    ax.scatter(density->x, density->y, points);
    for (std::size_t i = 0; i < density->x.size(); ++i)
      record.point(sample, density->x[i], density->y[i], density->value[i]);
    if (req.legend)
      ax.legend(plot::colormap_legend_entries(density->value, plot::viridis()), {});
  } else {
    // The fixed text first, then what is singular about this sample's points.
    out.console.append(heatmap_message)
        .append(" (sample '" + sample + "': " + std::get<std::string>(estimate) + ")\n");
    points.color = plot::Color(req.run.output.palettes.sample.front());
    ax.scatter(pts.x, pts.y, points);
    for (std::size_t i = 0; i < pts.x.size(); ++i) record.point(sample, pts.x[i], pts.y[i]);
  }
  if (req.trendline) trend_line(ax, pts.x, pts.y, req.bins, contrast, record, sample);
}

// The marginal histogram bins of numbers' "auto" rule (stats::auto_bin_count:
// the smaller of the Sturges and Freedman-Diaconis widths, Sturges alone
// without spread, the count capped), spread evenly from the smallest value to
// the largest, in the sample's colour. None without a finite value.
std::optional<plot::HistOptions> marginal_hist(std::span<const double> values, const plot::Color& colour) {
  std::vector<double> v;
  for (double x : values)
    if (std::isfinite(x)) v.push_back(x);
  if (v.empty()) return std::nullopt;
  std::sort(v.begin(), v.end());
  plot::HistOptions o{.bin_width = 1.0, .color = colour, .alpha = marginal_hist_alpha};
  const double range = v.back() - v.front();
  if (!(range > 0)) return o;
  if (!std::isfinite(range)) {
    // Values near the largest double of both signs: no width can be stepped
    // from the smallest one without overflowing; the same count evenly.
    o.bins = plot::HistBins::automatic;
    return o;
  }
  // A hair wider than range / bins, so that stepping from the smallest value
  // ends on the largest and rounding adds no empty bin beyond it.
  o.bin_width = range / static_cast<double>(stats::auto_bin_count(v)) * (1 + 1e-9);
  return o;
}

// Unsplit joint plot: the points and the two marginal histograms in the
// sample's colour, no legend, one trend line in the contrast colour.
void unsplit_joint_plot(plot::Figure& fig, const ScatterRequest& req, const std::string& sample,
                        const SamplePoints& pts, const plot::Color& colour, const plot::Color& contrast,
                        DrawnScatter& record) {
  const plot::JointAxes j = fig.joint_grid({.xlabel = req.xAx, .ylabel = y_label(req)});
  plot::ScatterOptions points = point_style(req.alpha);
  points.color = colour;
  j.joint.scatter(pts.x, pts.y, points);
  for (std::size_t i = 0; i < pts.x.size(); ++i) record.point(sample, pts.x[i], pts.y[i]);
  if (const auto o = marginal_hist(pts.x, colour)) j.top.hist(pts.x, *o);
  if (auto o = marginal_hist(pts.y, colour)) {
    o->value_axis = plot::ValueAxis::y;
    j.right.hist(pts.y, *o);
  }
  if (req.trendline) trend_line(j.joint, pts.x, pts.y, req.bins, contrast, record, sample);
}

// --- limits, names, saving ---------------------------------------------------------------

void set_limits(plot::Figure& fig, const ScatterRequest& req) {
  if (!req.axes) return;  // auto-scale: the automatic range of points and trend lines
  const std::array<double, 4>& a = *req.axes;
  plot::Axes& scatter_panel = fig.axes(0);  // the marginal panels follow through their shared axes
  scatter_panel.set_xlim(a[0], a[1]);
  scatter_panel.set_ylim(a[2], a[3]);
}

// Tick labels change with the data and the limits: fit the decorations into
// the figure once everything is drawn. A joint plot keeps the small gaps
// between its panels, and its figure title gets room above the top panel.
void fit_layout(plot::Figure& fig, ScatterKind kind) {
  fig.tight_layout({.keep_gaps = kind != ScatterKind::density_heatmap});
}

// The limits a file name carries: the manual ones, or the data range of all
// the sample's clusters (also those not drawn).
std::array<Limit, 4> name_limits(const ScatterRequest& req, const Rows& rows) {
  if (req.axes) {
    const std::array<double, 4>& a = *req.axes;
    return {a[0], a[1], a[2], a[3]};
  }
  const ColumnRange x = column_range(req.run.data.col(req.xAx), rows);
  const ColumnRange y = column_range(req.run.data.col(req.yAx), rows);
  return {x.min, x.max, y.min, y.max};
}

std::string file_name(const ScatterRequest& req, const std::string& sample, const Rows& rows) {
  const SafeName safe =
      safe_file_name(scatter_file_stem(req.yAx, req.xAx, sample, req.split, name_limits(req, rows), req.legend));
  if (safe.changed)
    base::warn("scatters: '/' is not a path separator in a title; the file of sample '" + sample + "' is named '" +
               safe.name + "'");
  return safe.name;
}

// Deflate level of the scatter PNGs. Thousands of antialiased markers leave
// little for the slower levels to find: on a 1,500-pixel heatmap, level 2
// deflates about a third faster than the default 6, for a file 1 % larger.
constexpr int scatter_png_compression = 2;

// The unsplit joint plot is cropped to its drawn content; the other kinds
// keep their full 5 x 5 inches.
plot::SaveOptions save_options(ScatterKind kind) {
  return {.crop = kind == ScatterKind::unsplit_joint, .png_compression = scatter_png_compression};
}

}  // namespace

std::string scatters(const ScatterRequest& req) {
  const std::vector<SampleFigure> figures = scatter_figures(req);
  return figures.empty() ? std::string() : figures.back().png;
}

std::vector<SampleFigure> scatter_figures(const ScatterRequest& req) {
  Preparation p = prepare(req);
  // The lane walk goes on from sample to sample: its groups are taken in
  // sample order before the figures are drawn, each on whichever core is free.
  std::vector<SampleGroups> groups;
  if (p.kind == ScatterKind::split_joint)
    for (const Rows& rows : p.rows) groups.push_back(sample_groups(req, p, rows));
  const Preparation& shared = p;
  std::vector<std::string> pngs(p.samples.size());
  for_each_sample(p.samples.size(), [&](std::size_t s, SampleOutput& out) {
    const std::string& sample = shared.samples[s];
    const Rows& rows = shared.rows[s];
    plot::Figure fig({.width_in = scatter_figure_in,
                      .height_in = scatter_figure_in,
                      .dpi = static_cast<double>(req.run.output.resolution_dpi),
                      .style = &shared.style});
    DrawnScatter drawn;
    switch (shared.kind) {
      case ScatterKind::split_joint:
        split_joint_plot(fig, req, groups[s], sample_points(shared, rows, groups[s].hue_order), drawn);
        fig.set_title(sample);
        break;
      case ScatterKind::density_heatmap:
        density_heatmap(fig, req, sample, sample_points(shared, rows, {}), shared.contrast, drawn, out);
        break;
      case ScatterKind::unsplit_joint:
        unsplit_joint_plot(fig, req, sample, sample_points(shared, rows, {}), plot::Color(shared.sample_colours[s]),
                           shared.contrast, drawn);
        fig.set_title(sample);
        break;
    }
    set_limits(fig, req);
    fit_layout(fig, shared.kind);
    const std::string stem = file_name(req, sample, rows);
    pngs[s] = write_custom_figure({.figure = fig,
                                   .data = drawn.table(),
                                   .folder = req.run.output.folder,
                                   .stem = stem,
                                   .svg = req.run.output.svg,
                                   .routine = "scatters",
                                   .parameters = manifest_parameters(req),
                                   .palettes = req.run.output.palettes,
                                   .save = save_options(shared.kind)});
  });
  std::vector<SampleFigure> figures;
  for (std::size_t s = 0; s < pngs.size(); ++s) figures.push_back({p.samples[s], std::move(pngs[s])});
  return figures;
}

}  // namespace vesiq::figures
