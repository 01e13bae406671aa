#pragma once
// The basic marks and their options: bars, error bars, lines, line segments
// and round markers (scatter). Lengths are in points, positions in data units.
// Marks skip points with NaN or infinite values; an empty series draws nothing.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <cstdint>

#include "plot/artist.hpp"
#include "plot/hue.hpp"
#include "plot/renderer.hpp"

namespace vesiq::plot {

struct BarOptions {
  double width = 0.8;                  // data units
  std::span<const double> bottom = {};  // base of each bar; empty: 0
  std::optional<Color> color = {};          // default: the next colour of the style's cycle
  std::span<const Color> colors = {};  // one per bar; overrides `color`
  std::optional<Color> edge_color = {};     // outline; none by default
  double edge_width = 1.0;
  double alpha = 1;
  std::string label = {};                   // legend entry (one per call)
  double zorder = 1;
};

struct ErrorBarOptions {
  std::optional<Color> color = {};  // default: the style's foreground line colour
  double line_width = 1.5;     // the vertical stem
  double cap_size = 0;         // half the cap length, points; 0: no caps
  double cap_thickness = 1.0;
  std::string label = {};
  double zorder = 2;
};

struct LineOptions {
  std::optional<Color> color = {};  // default: the next colour of the style's cycle
  double width = 1.5;
  Cap cap = Cap::projecting;
  Join join = Join::round;
  double alpha = 1;
  std::string label = {};
  double zorder = 2;
};

struct ScatterOptions {
  std::optional<Color> color = {};          // default: the next colour of the style's cycle
  std::span<const Color> colors = {};  // one per point; overrides `color`
  // A hue level per point, coloured by `levels` (overrides `color`). Points
  // with a negative code are drawn fully transparent but still count for the
  // automatic limits.
  std::span<const int> hue = {};
  std::span<const HueLevel> levels = {};
  double size = 6;                     // marker diameter, points
  double alpha = 1;                    // multiplies each colour's own opacity
  std::optional<Color> edge_color = {};     // default: the face colour of each point
  double edge_width = 1.0;             // points; 0 for no outline
  std::string label = {};
  double zorder = 1;
};

struct Segment {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// --- Artists behind the marks -------------------------------------------------

struct BarRect {
  double x0, x1, base, top;  // data units; top may lie below base
  Color color;
};

class BarArtist final : public Artist {
 public:
  BarArtist(std::vector<BarRect> bars, std::optional<Color> edge, double edge_width, std::string label,
            double zorder);
  void add_bounds(DataBounds& bounds) const override;
  void draw(Renderer& renderer, const DataTransform& t) const override;
  void add_obstacles(const DataTransform& t, Obstacles& out) const override;
  std::optional<LegendEntry> legend_entry() const override;
  bool listed_last() const override { return true; }

 private:
  Box display_box(const BarRect& b, const DataTransform& t) const;
  std::vector<BarRect> bars_ = {};
  std::optional<Color> edge_ = {};
  double edge_width_;
  std::string label_ = {};
};

struct ErrorBar {
  double x, low, high;
};

class ErrorBarArtist final : public Artist {
 public:
  ErrorBarArtist(std::vector<ErrorBar> bars, Color color, double line_width, double cap_size,
                 double cap_thickness, std::string label, double zorder);
  void add_bounds(DataBounds& bounds) const override;
  void draw(Renderer& renderer, const DataTransform& t) const override;
  void add_obstacles(const DataTransform& t, Obstacles& out) const override;
  std::optional<LegendEntry> legend_entry() const override;

 private:
  std::vector<ErrorBar> bars_ = {};
  Color color_;
  double line_width_, cap_size_, cap_thickness_;
  std::string label_ = {};
};

// Polylines in data units; each inner vector is drawn as one connected line.
class LineArtist final : public Artist {
 public:
  LineArtist(std::vector<std::vector<Point>> runs, Stroke stroke, std::string label, double zorder);
  void add_bounds(DataBounds& bounds) const override;
  void draw(Renderer& renderer, const DataTransform& t) const override;
  void add_obstacles(const DataTransform& t, Obstacles& out) const override;
  std::optional<LegendEntry> legend_entry() const override;

 private:
  std::vector<std::vector<Point>> runs_ = {};
  Stroke stroke_;
  std::string label_ = {};
};

// A colour kept in four bytes (8 bits a channel, what a raster figure holds),
// so that millions of markers fit in memory.
struct PackedColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  PackedColor() = default;
  PackedColor(const Color& c);  // NOLINT(google-explicit-constructor)
  operator Color() const;       // NOLINT(google-explicit-constructor)
};

struct Marker {
  double x, y;
  PackedColor face, edge;
};

class ScatterArtist : public Artist {
 public:
  ScatterArtist(std::vector<Marker> markers, double diameter, double edge_width, std::string label,
                double zorder);
  void add_bounds(DataBounds& bounds) const override;
  void draw(Renderer& renderer, const DataTransform& t) const override;
  void add_obstacles(const DataTransform& t, Obstacles& out) const override;
  std::optional<LegendEntry> legend_entry() const override;

  // Marker centres in display points, in the order given.
  virtual std::vector<Point> positions(const DataTransform& t) const;
  // Whether positions() moves markers away from their data coordinates (a
  // swarm); plain markers are placed one by one without a copy of them all.
  virtual bool moves_markers() const { return false; }
  const std::vector<Marker>& markers() const { return markers_; }
  double diameter() const { return diameter_; }
  double edge_width() const { return edge_width_; }

 private:
  std::vector<Marker> markers_ = {};
  double diameter_, edge_width_;
  std::string label_ = {};
};

// The markers of a scatter coloured by hue levels (ScatterOptions::hue and
// ::levels): points outside the hue order fully transparent, points with a
// NaN or infinite coordinate left out.
std::vector<Marker> hue_markers(std::span<const double> x, std::span<const double> y, const ScatterOptions& options);

// True when a label names a legend entry (not empty, not starting with '_').
bool is_legend_label(const std::string& label);

}  // namespace vesiq::plot
