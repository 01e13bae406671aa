#pragma once
// Raster output of any size up to 65,535 pixels a side, with memory bounded by
// a strip rather than the whole picture.
//
// Cairo image surfaces hold at most 32,767 pixels a side. The picture is
// rendered as horizontal strips of full-width rows; a strip wider than that
// limit is drawn as tiles side by side. Every tile draws the whole picture
// through a device offset, so the drawing code sees the same coordinates,
// pixel snapping included, as in a one-piece render.
//
// Strips give exactly the pixels of a one-piece render. Tiles (only needed
// beyond 32,767 pixels wide) may not: Cairo cuts shapes at a tile's left and
// right edges, and in a pixel row where such a cut ends part-way the
// rasteriser samples the row line by line instead of whole, which moves the
// antialiased edge pixels of slanted strokes in that row by a few levels.
//
//   StripRaster raster({width, height}, [&](cairo_t* cr) { draw(cr); }, {});
//   for (int y = 0; y < height; ++y) consume(raster.row(y));

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vesiq::plot {

// Cairo's largest image surface side.
inline constexpr int kCairoMaxSide = 32767;

struct StripLimits {
  // Bytes of one strip's picture (one RGBA copy; the Cairo tile is at most as
  // large). A picture that fits is rendered in one piece. Taller pictures are
  // drawn strip by strip: smaller strips mean less fresh memory for the system
  // to clear and an earlier start for the PNG writer's deflate workers, which
  // wait for the first strip; a figure of a few thousand pixels a side (9 MB
  // at 1,500 x 1,500) still fits in one.
  std::size_t max_strip_bytes = std::size_t{16} << 20;
  // Widest tile drawn at once; wider strips are drawn in several tiles.
  int max_tile_side = kCairoMaxSide;
};

class StripRaster {
 public:
  // Draws the whole picture in device pixels (origin at its top-left corner)
  // on the context it is given; called once per tile.
  using Draw = std::function<void(cairo_t*)>;

  // Throws std::invalid_argument for a size below 1 pixel.
  StripRaster(int width, int height, Draw draw, const StripLimits& limits = {});
  StripRaster(const StripRaster&) = delete;
  StripRaster& operator=(const StripRaster&) = delete;
  ~StripRaster();

  int width() const { return width_; }
  int height() const { return height_; }
  int strip_height() const { return strip_height_; }

  // Tells that the drawing starts by painting every pixel opaque (a figure's
  // face), so that a strip needs no clearing before it is drawn: what was
  // there before cannot show through.
  void draw_paints_every_pixel() { opaque_draw_ = true; }

  // Row y as 8-bit RGBA, not premultiplied (width * 4 bytes), valid until the
  // next call (the row is converted when asked for). Rows are meant to be asked for top to bottom; asking for a row
  // outside the current strip renders the strip that holds it. Throws
  // std::runtime_error when Cairo cannot make the tile surface.
  const std::uint8_t* row(int y);
  // The same row written to `rgba` (width * 4 bytes) instead.
  void copy_row(int y, std::uint8_t* rgba);

 private:
  void render_strip(int first_row);

  int width_, height_;
  Draw draw_;
  int tile_width_;
  int strip_height_;
  int strip_first_ = -1;
  int stride_ = 0;  // bytes per row of each tile
  // The strip's tiles, left to right, each strip_height_ rows of stride_
  // bytes, in one block of zeroed memory mapped for the purpose (large
  // pictures would otherwise pay a page fault per 4 KiB on every save).
  std::uint8_t* pixels_ = nullptr;
  std::size_t pixel_bytes_ = 0;
  bool pixels_used_ = false;
  bool opaque_draw_ = false;
  std::vector<std::uint8_t> rgba_row_;
};

}  // namespace vesiq::plot
