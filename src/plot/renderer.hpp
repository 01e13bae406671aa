#pragma once
// The renderer: draws primitives (rectangles, polylines, circles, framed
// boxes, text) on a Cairo context whose user space is display points.
// Artists know their geometry; only the renderer touches Cairo.
//
// On raster output it snaps axis-parallel strokes and rectangles to the pixel
// grid, as the familiar figures do, so thin frames and ticks stay crisp.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <span>
#include <vector>

#include "plot/color.hpp"
#include "plot/geometry.hpp"
#include "plot/text.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace vesiq::plot {

enum class Cap { butt, round, projecting };
enum class Join { miter, round, bevel };

struct Stroke {
  Color color{0, 0, 0};
  double width = 1;  // points
  Cap cap = Cap::butt;
  Join join = Join::miter;
  // Dash pattern: lengths in points, alternately drawn and skipped, starting
  // `dash_offset` points into the pattern; empty for a solid line.
  std::vector<double> dash = {};
  double dash_offset = 0;
};

// A box of whole device pixels, [x0, x1) x [y0, y1).
struct PixelBox {
  long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A marker stamp as premultiplied ARGB pixels, trimmed to its visible part:
// its top-left pixel lies (x0, y0) from the stamp's origin, and each row
// keeps only the run from its first to its last pixel that is not clear,
// padded with clear pixels to whole vectors, so that a row inside the picture
// is composited eight pixels at a time from end to end (a clear pixel leaves
// the one under it as it is).
struct MarkerSprite {
  struct Row {
    int begin = 0, end = 0;      // columns within the sprite
    std::uint32_t first = 0;     // index in `pixels` of pixel `begin`; the row's pixels follow
                                 // there, then clear pixels up to a whole number of kSpriteLanes
  };
  static constexpr int kSpriteLanes = 8;
  int x0 = 0, y0 = 0, width = 0, height = 0;
  std::vector<Row> rows = {};
  std::vector<std::uint32_t> pixels = {};
};

struct MarkerStamp;

// The pixels of an image surface markers are stamped into.
struct DirectPixels {
  cairo_surface_t* surface = nullptr;
  std::uint32_t* data = nullptr;
  long stride = 0;           // in pixels
  double offset_x = 0, offset_y = 0;  // device offset: pixel = device + offset
  PixelBox bounds;           // the surface's pixels within the clip, in device pixels
};

class Renderer {
 public:
  // `pixels_per_point` is the device resolution (dpi / 72) of raster output,
  // 0 for vector output (no snapping).
  Renderer(cairo_t* cr, double pixels_per_point);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void fill_rect(const Box& box, const Color& fill);
  // An open polyline; rectilinear ones are snapped on raster output.
  void stroke_polyline(std::span<const Point> points, const Stroke& stroke);
  void stroke_line(Point a, Point b, const Stroke& stroke);
  void draw_circle(Point center, double radius, const Color& fill, const Stroke* edge = nullptr);
  // A scatter marker: a circle like draw_circle, but on raster output each
  // distinct look is drawn once per quarter-pixel position and then stamped,
  // which keeps millions of markers fast.
  void draw_marker(Point center, double radius, const Color& fill, const Stroke* edge = nullptr);
  // Markers drawn between these two calls, with no other drawing between
  // them, are stamped straight into the pixels of an image surface (the same
  // pixels the stamps' compositing gives, without a Cairo call per marker).
  // MarkerRun calls them for a scope.
  void begin_markers();
  void end_markers();
  // A closed polygon, filled (non-zero winding) and optionally outlined.
  void fill_polygon(std::span<const Point> points, const Color& fill, const Stroke* edge = nullptr);
  // A rectangle with rounded corners (radius in points), filled and outlined.
  void draw_rounded_box(const Box& box, double radius, const Color& fill, const Stroke& edge);
  void draw_text(const PlacedText& text);

  // Clipping to a box until pop_clip.
  void push_clip(const Box& box);
  void pop_clip();

  double pixels_per_point() const { return ppp_; }

 private:
  Point snap(Point p, double stroke_width) const;
  void set_source(const Color& c);
  void apply_stroke(const Stroke& s);

  // A marker look: radius and edge width in device pixels, colours as 8-bit values.
  struct LookKey {
    double radius, edge_width;
    std::uint32_t fill, edge;
    friend bool operator==(const LookKey&, const LookKey&) = default;
  };
  struct LookHash {
    std::size_t operator()(const LookKey& k) const;
  };
  struct Look {
    LookKey key;
    Color fill, edge;  // the exact colours the look was first drawn in
    std::array<std::shared_ptr<const MarkerStamp>, 16> phases = {};  // by quarter-pixel phase
  };
  Look* marker_look(double radius, const Color& fill, const Stroke* edge, double scale);
  const MarkerStamp* marker_stamp(Look& look, int phase_x, int phase_y, int half);

  cairo_t* cr_;
  double ppp_;
  // Marker looks and quarter-pixel phases this renderer has stamped; the
  // stamps themselves are kept per thread, so that the figures drawn one after
  // another (a panel per sample, strip after strip) share them.
  // A look is drawn in the exact colours it first came with in this renderer.
  std::unordered_map<LookKey, std::unique_ptr<Look>, LookHash> looks_ = {};
  Look* last_look_ = nullptr;
  std::size_t stamped_phases_ = 0;
  // While markers are stamped directly: the surface's pixels, and the
  // markers drawn since the last stamping, in drawing order. Markers come in
  // data order, all over a picture larger than the caches; they are stamped
  // band by band of rows, each band's markers in drawing order, so that every
  // pixel sees the same markers in the same order while the band stays cached.
  void stamp_waiting();
  struct WaitingStamp {
    const MarkerSprite* sprite;
    long x, y;
  };
  std::optional<DirectPixels> direct_ = {};
  std::vector<WaitingStamp> waiting_ = {};
  // Scratch of stamp_waiting: where each band's stamps begin, and the stamps band by band.
  std::vector<std::uint32_t> band_start_ = {};
  std::vector<WaitingStamp> band_entries_ = {};
};

// Marks a run of markers on a renderer for the scope.
class MarkerRun {
 public:
  explicit MarkerRun(Renderer& renderer) : renderer_(renderer) { renderer_.begin_markers(); }
  ~MarkerRun() { renderer_.end_markers(); }
  MarkerRun(const MarkerRun&) = delete;
  MarkerRun& operator=(const MarkerRun&) = delete;

 private:
  Renderer& renderer_;
};

}  // namespace vesiq::plot
