#pragma once
// A plot area with its two axes, its marks, title and legend. Marks are added
// with flat verbs over plain arrays; style goes in small option structs:
//
//   ax.bars(x, heights, {.width = 0.5, .bottom = base, .color = "#f6a971", .label = "A"});
//   ax.error_bars(x, tops, sd, {.color = "black", .line_width = 1, .cap_size = 5});
//   ax.set_x_categories(names);
//   ax.set_xtick_rotation(45);
//   ax.set_ylabel("Number of Clusters");
//   ax.legend({.anchor = Point{1.1, 1.05}, .reverse = true});
//   ax.set_yscale(ScaleType::log);

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/artist.hpp"
#include "plot/axis.hpp"
#include "plot/density.hpp"
#include "plot/hist.hpp"
#include "plot/legend.hpp"
#include "plot/marks.hpp"
#include "plot/scale.hpp"
#include "plot/style.hpp"
#include "plot/swarm.hpp"
#include "plot/text.hpp"
#include "plot/trend.hpp"
#include "plot/violin.hpp"

namespace vesiq::plot {

class Renderer;

// Which frame lines of the plot area are drawn.
struct Spines {
  bool left = true, bottom = true, right = true, top = true;
  bool on(Side side) const {
    switch (side) {
      case Side::left: return left;
      case Side::right: return right;
      case Side::top: return top;
      case Side::bottom: return bottom;
    }
    return true;
  }
};

struct AxesLayout {
  Box area;
  DataTransform transform;
  AxisLayout x, y;
  PlacedText title;
  std::optional<LegendLayout> legend = {};

  // The box of everything drawn. `for_layout`: as tight layout counts it (only
  // the height of the x label and the title, only the width of the y label).
  Box tight_box(bool for_layout, const Style& style, const Spines& spines) const;
};

class Axes {
 public:
  explicit Axes(const Style* style);
  Axes(const Axes&) = delete;
  Axes& operator=(const Axes&) = delete;

  // --- marks (each returns the artist it added) --------------------------------
  // Vertical bars centred at x, from bottom (0 by default) to bottom + height.
  BarArtist& bars(std::span<const double> x, std::span<const double> heights, const BarOptions& options = {});
  // Vertical error bars from y - err to y + err (or y - below to y + above).
  ErrorBarArtist& error_bars(std::span<const double> x, std::span<const double> y, std::span<const double> err,
                  const ErrorBarOptions& options = {});
  ErrorBarArtist& error_bars(std::span<const double> x, std::span<const double> y, std::span<const double> below,
                  std::span<const double> above, const ErrorBarOptions& options = {});
  // A connected line; NaN or infinite points break it.
  LineArtist& line(std::span<const double> x, std::span<const double> y, const LineOptions& options = {});
  // Separate straight segments sharing one style.
  LineArtist& segments(std::span<const Segment> segments, const LineOptions& options = {});
  // Filled round markers.
  ScatterArtist& scatter(std::span<const double> x, std::span<const double> y, const ScatterOptions& options = {});
  // Round markers at category positions x (0, 1, 2, …), spread sideways
  // without overlap.
  SwarmArtist& swarm(std::span<const double> x, std::span<const double> y, const SwarmOptions& options = {});
  // --- statistical marks (hist.hpp, density.hpp, violin.hpp, trend.hpp) -------
  // Layered histogram on common bins; bin counts only, whatever the number of values.
  HistArtist& hist(std::span<const double> values, const HistOptions& options);
  // Density curves (filled by default) per hue level.
  DensityArtist& kde(std::span<const double> values, const KdeOptions& options = {});
  // Horizontal violins per category row and hue level.
  ViolinArtist& violins(std::span<const double> values, const ViolinOptions& options = {});
  // A line through (x, y), broken at missing points, with error bars of +-err
  // in the line's colour.
  TrendLine trend_line(std::span<const double> x, std::span<const double> y, std::span<const double> err,
                       const TrendOptions& options = {});

  // Any other artist (extension point for further kinds of marks).
  Artist& add(std::unique_ptr<Artist> artist);

  // --- axes ------------------------------------------------------------------
  void set_xlim(Limits limits);
  void set_ylim(Limits limits);
  void set_xlim(double min, double max) { set_xlim(Limits{min, max}); }
  void set_ylim(double min, double max) { set_ylim(Limits{min, max}); }
  // The current view limits, automatic ends computed from the marks so far.
  ViewLimits xlim() const;
  ViewLimits ylim() const;
  void set_x_inverted(bool inverted);
  void set_y_inverted(bool inverted);
  void set_xscale(ScaleType type);
  void set_yscale(ScaleType type);
  void set_xscale(std::unique_ptr<Scale> scale);
  void set_yscale(std::unique_ptr<Scale> scale);
  // Shares the x (or y) axis with another axes of the same figure: one view
  // for all (computed from the marks of all), and limits, scale and direction
  // set on any of them apply to all.
  void share_x(Axes& other);
  void share_y(Axes& other);

  // Ticks at fixed positions; labels default to formatted positions.
  void set_xticks(std::span<const double> positions, std::span<const std::string> labels = {});
  void set_yticks(std::span<const double> positions, std::span<const std::string> labels = {});
  // A categorical x axis: one tick per name at 0, 1, 2, …
  void set_x_categories(std::span<const std::string> names, CategoryOptions options = {});
  // A categorical y axis: one tick per name at 0, 1, 2, …, the first at the top.
  void set_y_categories(std::span<const std::string> names, CategoryOptions options = {});
  void set_xtick_labels(TickLabelOptions options);
  void set_ytick_labels(TickLabelOptions options);
  void set_xtick_rotation(double degrees) { x_.set_tick_rotation(degrees); }
  // The axes themselves, for side, visibility of ticks and labels, minor ticks.
  Axis& xaxis() { return x_; }
  Axis& yaxis() { return y_; }
  const Axis& xaxis() const { return x_; }
  const Axis& yaxis() const { return y_; }

  void set_xlabel(std::string text);
  void set_ylabel(std::string text);
  void set_title(std::string text);
  void set_spines(Spines spines);
  void set_margins(double x, double y);

  // The marks in drawing order of addition.
  const std::vector<std::unique_ptr<Artist>>& artists() const { return artists_; }

  // --- legend ----------------------------------------------------------------
  // From the labelled marks (in drawing order, bar groups after the others).
  void legend(LegendOptions options = {});
  // With the entries exactly as given (pass {} for default options).
  void legend(std::vector<LegendEntry> entries, LegendOptions options);
  // What the automatic legend lists.
  std::vector<LegendEntry> labelled_entries() const;
  // What the automatic legend placement keeps clear of: the display extents
  // of the marks.
  Obstacles obstacles(const DataTransform& t) const;
  const Legend* current_legend() const { return legend_ ? &*legend_ : nullptr; }

  // --- used by the figure ----------------------------------------------------
  AxesLayout layout(const Box& area) const;
  void draw(Renderer& renderer, const AxesLayout& layout) const;
  const Style& style() const { return *style_; }
  const Spines& spines() const { return spines_; }

 private:
  using Group = std::vector<Axes*>;
  ViewLimits view_of(bool x) const;
  template <typename F>
  void for_group(bool x, F&& f);
  Color next_color();
  Color resolve(const std::optional<Color>& c);

  const Style* style_;
  Axis x_{Side::bottom}, y_{Side::left};
  std::shared_ptr<Group> x_group_, y_group_;  // the axes sharing each axis, this one included
  std::vector<std::unique_ptr<Artist>> artists_ = {};
  std::string title_ = {};
  Spines spines_;
  std::optional<Legend> legend_ = {};
  std::size_t cycle_index_ = 0;
};

}  // namespace vesiq::plot
