// Strip rendering: tiles with a device offset, converted to straight RGBA.

#include "plot/raster_strips.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "plot/kept_buffers.hpp"

namespace vesiq::plot {
namespace {

// Converts one row of premultiplied native-endian ARGB32 to RGBA.
void unpremultiply_row(const unsigned char* src, int width, std::uint8_t* out) {
  const auto* px = reinterpret_cast<const std::uint32_t*>(src);
  // Opaque pixels (nearly all of a figure) only change their byte order: runs
  // of them are converted without a branch per pixel, which the compiler can
  // do many at a time.
  constexpr int kRun = 16;
  int x = 0;
  while (x < width) {
    const int end = std::min(width, x + kRun);
    std::uint32_t alpha_and = 0xffffffffu;
    for (int i = x; i < end; ++i) alpha_and &= px[i];
    if (alpha_and >> 24 == 255) {
      for (int i = x; i < end; ++i) {
        const std::uint32_t v = px[i];
        // 0xAARRGGBB to the bytes R, G, B, A in memory (little-endian).
        static_assert(std::endian::native == std::endian::little);
        const std::uint32_t rgba = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
        std::memcpy(out + 4 * i, &rgba, 4);
      }
      x = end;
      continue;
    }
    for (; x < end; ++x) {
      const std::uint32_t v = px[x];
      const unsigned a = v >> 24;
      unsigned r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
      if (a != 255 && a != 0) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      out[4 * x] = static_cast<std::uint8_t>(r);
      out[4 * x + 1] = static_cast<std::uint8_t>(g);
      out[4 * x + 2] = static_cast<std::uint8_t>(b);
      out[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }
}

struct Surface {
  cairo_surface_t* s;
  explicit Surface(cairo_surface_t* surface) : s(surface) {}
  ~Surface() { cairo_surface_destroy(s); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

struct Context {
  cairo_t* cr;
  explicit Context(cairo_surface_t* s) : cr(cairo_create(s)) {}
  ~Context() { cairo_destroy(cr); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

}  // namespace

StripRaster::StripRaster(int width, int height, Draw draw, const StripLimits& limits)
    : width_(width), height_(height), draw_(std::move(draw)) {
  if (width < 1 || height < 1)
    throw std::invalid_argument("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                " pixels has no pixels");
  tile_width_ = std::clamp(limits.max_tile_side, 1, std::min(width, kCairoMaxSide));
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  const std::size_t rows = std::max<std::size_t>(1, limits.max_strip_bytes / row_bytes);
  strip_height_ = static_cast<int>(std::min<std::size_t>({rows, static_cast<std::size_t>(height),
                                                          static_cast<std::size_t>(kCairoMaxSide),
                                                          static_cast<std::size_t>(std::max(limits.max_tile_side, 1))}));
  stride_ = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, tile_width_);
  rgba_row_.resize(row_bytes);
}

namespace {

// One strip's memory kept by a thread for the next picture drawn on it while
// it keeps buffers (see kept_buffers.hpp). Only mappings up to
// kKeptMappingBytes are kept.
constexpr std::size_t kKeptMappingBytes = std::size_t{24} << 20;

struct KeptMapping {
  std::uint8_t* pixels = nullptr;
  std::size_t bytes = 0;
  KeptMapping() = default;
  KeptMapping(const KeptMapping&) = delete;
  KeptMapping& operator=(const KeptMapping&) = delete;
  ~KeptMapping() {
    if (pixels) munmap(pixels, bytes);
  }
};
thread_local KeptMapping kept_mapping;

}  // namespace

void release_kept_strip() {
  if (kept_mapping.pixels) munmap(kept_mapping.pixels, kept_mapping.bytes);
  kept_mapping.pixels = nullptr;
  kept_mapping.bytes = 0;
}

StripRaster::~StripRaster() {
  if (!pixels_) return;
  if (keeping_buffers() && pixel_bytes_ <= kKeptMappingBytes && pixel_bytes_ >= kept_mapping.bytes) {
    if (kept_mapping.pixels) munmap(kept_mapping.pixels, kept_mapping.bytes);
    kept_mapping.pixels = std::exchange(pixels_, nullptr);
    kept_mapping.bytes = pixel_bytes_;
  } else {
    munmap(pixels_, pixel_bytes_);
  }
}

const std::uint8_t* StripRaster::row(int y) {
  copy_row(y, rgba_row_.data());
  return rgba_row_.data();
}

void StripRaster::copy_row(int y, std::uint8_t* rgba) {
  if (y < 0 || y >= height_) throw std::out_of_range("row outside the picture");
  if (strip_first_ < 0 || y < strip_first_ || y >= strip_first_ + strip_height_) render_strip(y - y % strip_height_);
  const std::size_t tile_bytes = static_cast<std::size_t>(stride_) * strip_height_;
  const std::size_t offset = static_cast<std::size_t>(y - strip_first_) * stride_;
  for (int x0 = 0, tile = 0; x0 < width_; x0 += tile_width_, ++tile)
    unpremultiply_row(pixels_ + tile * tile_bytes + offset, std::min(tile_width_, width_ - x0),
                      rgba + static_cast<std::size_t>(x0) * 4);
}

void StripRaster::render_strip(int first_row) {
  const int rows = std::min(strip_height_, height_ - first_row);
  const int tiles = (width_ + tile_width_ - 1) / tile_width_;
  const std::size_t tile_bytes = static_cast<std::size_t>(stride_) * strip_height_;
  strip_first_ = -1;  // until complete
  if (!pixels_ && kept_mapping.pixels && kept_mapping.bytes >= tile_bytes * tiles) {
    // A mapping an earlier picture left: what it holds is cleared below
    // unless the drawing paints over every pixel.
    pixels_ = std::exchange(kept_mapping.pixels, nullptr);
    pixel_bytes_ = std::exchange(kept_mapping.bytes, 0);
    pixels_used_ = true;
  }
  if (!pixels_) {
    // Mapped on a 2 MiB boundary so that whole huge pages can back it.
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    pixel_bytes_ = tile_bytes * tiles;
    const std::size_t mapped = pixel_bytes_ + (pixel_bytes_ >= kHuge ? kHuge : 0);
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    auto* base = static_cast<std::uint8_t*>(p);
    auto* start = base;
    if (mapped > pixel_bytes_) {
      start = base + (kHuge - reinterpret_cast<std::uintptr_t>(base) % kHuge) % kHuge;
      if (start > base) munmap(base, static_cast<std::size_t>(start - base));
      const std::size_t after = static_cast<std::size_t>(base + mapped - (start + pixel_bytes_));
      if (after) munmap(start + pixel_bytes_, after);
    }
#ifdef MADV_HUGEPAGE
    madvise(start, pixel_bytes_, MADV_HUGEPAGE);  // a hint: fewer, larger page faults
#endif
    pixels_ = start;
  } else if (pixels_used_ && !opaque_draw_) {
    std::memset(pixels_, 0, pixel_bytes_);  // each strip starts transparent, as a new surface would
  }
  pixels_used_ = true;
  for (int x0 = 0, tile = 0; x0 < width_; x0 += tile_width_, ++tile) {
    const int columns = std::min(tile_width_, width_ - x0);
    Surface surface(cairo_image_surface_create_for_data(pixels_ + tile * tile_bytes, CAIRO_FORMAT_ARGB32, columns,
                                                        rows, stride_));
    if (cairo_surface_status(surface.s) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cannot create an image of " + std::to_string(columns) + " x " +
                               std::to_string(rows) + " pixels: " +
                               cairo_status_to_string(cairo_surface_status(surface.s)));
    // The tile's pixel (0, 0) is the picture's (x0, first_row).
    cairo_surface_set_device_offset(surface.s, -x0, -first_row);
    {
      Context ctx(surface.s);
      draw_(ctx.cr);
    }
    cairo_surface_flush(surface.s);
    cairo_surface_finish(surface.s);
  }
  strip_first_ = first_row;
}

}  // namespace vesiq::plot
