// Cairo drawing of primitives.

#include "plot/renderer.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <tuple>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <cmath>
#include <numbers>

namespace vesiq::plot {

Renderer::Renderer(cairo_t* cr, double pixels_per_point) : cr_(cr), ppp_(pixels_per_point) {}

Renderer::~Renderer() = default;

namespace {

std::uint32_t rgba8(const Color& c) {
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

// More distinct marker looks and phases than this in one drawing are drawn as paths.
constexpr std::size_t kMaxStamps = 4096;
// Markers stamped directly wait until this many have come (or the markers
// end), then are stamped in bands of rows of about kBandBytes, which stay in
// the caches while their markers are stamped; fewer than kBandedFrom are
// stamped one after another.
constexpr std::size_t kMaxWaiting = std::size_t{1} << 16;
constexpr std::size_t kBandedFrom = 64;
constexpr long kBandBytes = 256 * 1024;
constexpr long kMinBandRows = 8;
// Stamps kept per thread between drawings; the cache starts afresh beyond.
constexpr std::size_t kMaxCachedStamps = 4 * kMaxStamps;
// Stamps whose sprites are fetched ahead of stamping.
constexpr std::size_t kPrefetchAhead = 4;

}  // namespace

// One stamp: its pixels and, made when first painted from (a target that
// takes no direct stamping), a Cairo surface holding them. A stamp is used by
// one thread; its sprite may be shared by all.
struct MarkerStamp {
  int half = 0;  // the circle's centre lies about (half, half) into the surface
  std::shared_ptr<const MarkerSprite> sprite;
  mutable cairo_surface_t* surface = nullptr;
  MarkerStamp() = default;
  MarkerStamp(const MarkerStamp&) = delete;
  MarkerStamp& operator=(const MarkerStamp&) = delete;
  ~MarkerStamp() {
    if (surface) cairo_surface_destroy(surface);
  }
};

namespace {

// A stamp's look, exact colours included (two colours of one 8-bit look may
// be drawn apart in different drawings), and its phase.
struct StampKey {
  double radius, edge_width;
  std::uint32_t fill, edge;
  int phase_x, phase_y, half;
  std::array<double, 8> colours;
  friend bool operator==(const StampKey&, const StampKey&) = default;
};

struct StampKeyHash {
  std::size_t operator()(const StampKey& k) const {
    std::uint64_t h = 0x9e3779b97f4a7c15u;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 0xff51afd7ed558ccdu; h ^= h >> 32; };
    mix(std::bit_cast<std::uint64_t>(k.radius));
    mix(std::bit_cast<std::uint64_t>(k.edge_width));
    mix(std::uint64_t{k.fill} << 32 | k.edge);
    mix(static_cast<std::uint64_t>(k.phase_x) << 40 | static_cast<std::uint64_t>(k.phase_y) << 32 |
        static_cast<std::uint32_t>(k.half));
    for (double c : k.colours) mix(std::bit_cast<std::uint64_t>(c));
    return static_cast<std::size_t>(h);
  }
};

// Stamps each thread has used, and the sprites drawn by any thread: a sprite
// drawn once serves every thread (drawing one costs Cairo a fill and a
// stroke, thousands of them per picture of density-coloured points).
using StampCache = std::unordered_map<StampKey, std::shared_ptr<const MarkerStamp>, StampKeyHash>;
struct SharedSprites {
  std::mutex mutex;
  std::unordered_map<StampKey, std::shared_ptr<const MarkerSprite>, StampKeyHash> sprites;
};
SharedSprites& shared_sprites() {
  static SharedSprites shared;
  return shared;
}

// The visible part of a stamp surface, as premultiplied pixels.
MarkerSprite sprite_of(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
  int x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[y * stride + x] != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y + 1);
      }
  MarkerSprite s;
  if (x0 >= x1) return s;
  s.x0 = x0;
  s.y0 = y0;
  s.width = x1 - x0;
  s.height = y1 - y0;
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* row = px + y * stride;
    int b = x0, e = x1;
    while (b < e && row[b] == 0) ++b;
    while (e > b && row[e - 1] == 0) --e;
    s.rows.push_back({b - x0, e - x0, static_cast<std::uint32_t>(s.pixels.size())});
    s.pixels.insert(s.pixels.end(), row + b, row + e);
    while (s.pixels.size() % MarkerSprite::kSpriteLanes != 0) s.pixels.push_back(0);
  }
  return s;
}

// Premultiplied "over" of 8-bit pixels with the rounding Cairo's compositing
// uses: d * (255 - a) / 255 rounded as (t + (t >> 8)) >> 8 with t = d * (255 -
// a) + 128, plus the source, saturated. Eight pixels at a time, then four,
// then one. A clear source pixel leaves the one under it exactly as it is.
// (The helpers pass 64-byte vectors by value; they are always inlined, so
// GCC's note that such arguments change the calling convention without AVX-512
// does not apply. A pragma does not silence that note: CMakeLists.txt builds
// this file with -Wno-psabi.)
using Bytes32 = std::uint8_t __attribute__((vector_size(32)));
using Wide32 = std::uint16_t __attribute__((vector_size(64)));

[[gnu::always_inline]] inline Wide32 widen(const std::uint32_t* p) {
  Bytes32 b;
  std::memcpy(&b, p, 32);
  return __builtin_convertvector(b, Wide32);
}

// The source's alpha in all four lanes of each pixel: byte 3 of each four in memory.
[[gnu::always_inline]] inline Wide32 alphas(Wide32 s) {
  return __builtin_shuffle(s, Wide32{3,  3,  3,  3,  7,  7,  7,  7,  11, 11, 11, 11, 15, 15, 15, 15,
                                     19, 19, 19, 19, 23, 23, 23, 23, 27, 27, 27, 27, 31, 31, 31, 31});
}

[[gnu::always_inline]] inline void over8(Wide32 s, Wide32 inverse_alpha, std::uint32_t* dst) {
  const Wide32 d = widen(dst);
  Wide32 t = d * inverse_alpha + 128;
  t = (t + (t >> 8)) >> 8;
  Wide32 r = t + s;
  r = r > 255 ? Wide32{} + 255 : r;
  const Bytes32 out = __builtin_convertvector(r, Bytes32);
  std::memcpy(dst, &out, 32);
}

// The same for four pixels.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Wide16 = std::uint16_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline void over4(const std::uint32_t* src, std::uint32_t* dst) {
  Bytes16 s8, d8;
  std::memcpy(&s8, src, 16);
  std::memcpy(&d8, dst, 16);
  const Wide16 s = __builtin_convertvector(s8, Wide16);
  const Wide16 d = __builtin_convertvector(d8, Wide16);
  const Wide16 a = __builtin_shuffle(s, Wide16{3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15});
  Wide16 t = d * (255 - a) + 128;
  t = (t + (t >> 8)) >> 8;
  Wide16 r = t + s;
  r = r > 255 ? Wide16{} + 255 : r;
  const Bytes16 out = __builtin_convertvector(r, Bytes16);
  std::memcpy(dst, &out, 16);
}

[[gnu::always_inline]] inline std::uint32_t over1(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t ia = 255 - (s >> 24);
  std::uint32_t rb = (d & 0x00ff00ffu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  std::uint32_t ag = ((d >> 8) & 0x00ff00ffu) * ia + 0x00800080u;
  ag = ((ag + ((ag >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  rb += s & 0x00ff00ffu;
  rb = (rb | (0x01000100u - ((rb >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
  ag += (s >> 8) & 0x00ff00ffu;
  ag = (ag | (0x01000100u - ((ag >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
  return rb | ag << 8;
}

[[gnu::always_inline]] inline void over_pixels(const std::uint32_t* src, std::uint32_t* dst, long n) {
  long i = 0;
  for (; i + 8 <= n; i += 8) {
    const Wide32 s = widen(src + i);
    over8(s, 255 - alphas(s), dst + i);
  }
  if (i + 4 <= n) {
    over4(src + i, dst + i);
    i += 4;
  }
  for (; i < n; ++i) dst[i] = over1(src[i], dst[i]);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VESIQ_PIXEL_TARGETS __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define VESIQ_PIXEL_TARGETS
#endif

// The sprite with its origin at device pixel (ox, oy), within the bounds.
VESIQ_PIXEL_TARGETS
void stamp_pixels(const DirectPixels& d, const MarkerSprite& s, long ox, long oy) {
  constexpr long lanes = MarkerSprite::kSpriteLanes;
  static_assert(lanes == 8);  // over8
  const long left = ox + s.x0, top = oy + s.y0;
  const long y0 = std::max(top, d.bounds.y0), y1 = std::min<long>(top + s.height, d.bounds.y1);
  const long off_x = static_cast<long>(d.offset_x), off_y = static_cast<long>(d.offset_y);
  // Sprite columns within the bounds.
  const long c0 = d.bounds.x0 - left, c1 = d.bounds.x1 - left;
  for (long y = y0; y < y1; ++y) {
    const MarkerSprite::Row& row = s.rows[static_cast<std::size_t>(y - top)];
    const long from = std::max<long>(row.begin, c0), to = std::min<long>(row.end, c1);
    if (from >= to) continue;
    std::uint32_t* dst = d.data + ((y + off_y) * d.stride + left + off_x + from);
    const std::uint32_t* src = s.pixels.data() + row.first + (from - row.begin);
    const long padded = (row.end - row.begin + lanes - 1) / lanes * lanes;
    if (from == row.begin && row.begin + padded <= c1) {
      // The whole row and its clear padding lie inside the bounds.
      for (long i = 0; i < padded; i += lanes) {
        const Wide32 px = widen(src + i);
        over8(px, 255 - alphas(px), dst + i);
      }
    } else {
      over_pixels(src, dst, to - from);
    }
  }
}

// The stamp's Cairo surface: the one it was drawn on, or one made from its
// sprite (the same pixels: all that the sprite leaves out is clear).
cairo_surface_t* stamp_surface(const MarkerStamp& stamp) {
  if (stamp.surface) return stamp.surface;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * stamp.half, 2 * stamp.half);
  cairo_surface_flush(surface);
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  if (px) {
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    const MarkerSprite& s = *stamp.sprite;
    for (int r = 0; r < s.height; ++r) {
      const MarkerSprite::Row& row = s.rows[static_cast<std::size_t>(r)];
      std::uint32_t* line = px + (s.y0 + r) * stride + s.x0;
      const std::uint32_t* stored = s.pixels.data() + row.first;
      std::copy(stored, stored + (row.end - row.begin), line + row.begin);
    }
    cairo_surface_mark_dirty(surface);
  }
  stamp.surface = surface;
  return surface;
}

// Asks for a sprite's rows and pixels to be brought into the caches.
void prefetch(const MarkerSprite& s) {
  auto lines = [](const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at);
  };
  lines(s.rows.data(), s.rows.size() * sizeof(MarkerSprite::Row));
  lines(s.pixels.data(), s.pixels.size() * sizeof(std::uint32_t));
}

}  // namespace

std::size_t Renderer::LookHash::operator()(const LookKey& k) const {
  std::size_t h = std::hash<double>{}(k.radius);
  h = h * 31 + std::hash<double>{}(k.edge_width);
  h = h * 31 + k.fill;
  return h * 31 + k.edge;
}

Renderer::Look* Renderer::marker_look(double radius, const Color& fill, const Stroke* edge, double scale) {
  const bool outlined = edge && edge->width > 0 && !edge->color.transparent();
  const LookKey key{radius * scale, outlined ? edge->width * scale : 0.0, rgba8(fill),
                    outlined ? rgba8(edge->color) : 0u};
  if (last_look_ && last_look_->key == key) return last_look_;
  auto it = looks_.find(key);
  if (it == looks_.end()) {
    auto look = std::make_unique<Look>();
    look->key = key;
    look->fill = fill;
    look->edge = outlined ? edge->color : Color{};
    it = looks_.emplace(key, std::move(look)).first;
  }
  last_look_ = it->second.get();
  return last_look_;
}

const MarkerStamp* Renderer::marker_stamp(Look& look, int phase_x, int phase_y, int half) {
  std::shared_ptr<const MarkerStamp>& slot = look.phases[static_cast<std::size_t>(phase_y * 4 + phase_x)];
  if (slot) return slot.get();
  if (stamped_phases_ >= kMaxStamps) return nullptr;
  ++stamped_phases_;
  const Color& f = look.fill;
  const Color& e = look.edge;
  thread_local StampCache cache;
  const StampKey exact{look.key.radius, look.key.edge_width, look.key.fill, look.key.edge,
                       phase_x, phase_y, half, {f.r, f.g, f.b, f.a, e.r, e.g, e.b, e.a}};
  if (auto it = cache.find(exact); it != cache.end()) {
    slot = it->second;
    return slot.get();
  }
  if (cache.size() >= kMaxCachedStamps) cache.clear();  // stamps in use live on in their looks
  auto stamp = std::make_shared<MarkerStamp>();
  stamp->half = half;
  SharedSprites& shared = shared_sprites();
  {
    std::lock_guard lock(shared.mutex);
    if (auto it = shared.sprites.find(exact); it != shared.sprites.end()) stamp->sprite = it->second;
  }
  if (!stamp->sprite) {
    stamp->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * half, 2 * half);
    cairo_t* cr = cairo_create(stamp->surface);
    cairo_arc(cr, half + (phase_x + 0.5) / 4, half + (phase_y + 0.5) / 4, look.key.radius, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, f.r, f.g, f.b, f.a);
    cairo_fill_preserve(cr);
    if (look.key.edge_width > 0) {
      cairo_set_line_width(cr, look.key.edge_width);
      cairo_set_source_rgba(cr, e.r, e.g, e.b, e.a);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    stamp->sprite = std::make_shared<const MarkerSprite>(sprite_of(stamp->surface));
    std::lock_guard lock(shared.mutex);
    if (shared.sprites.size() >= kMaxCachedStamps) shared.sprites.clear();  // sprites in use live on in their stamps
    shared.sprites.emplace(exact, stamp->sprite);
  }
  cache.emplace(exact, stamp);
  slot = std::move(stamp);
  return slot.get();
}

void Renderer::begin_markers() {
  end_markers();
  if (ppp_ <= 0 || cairo_get_operator(cr_) != CAIRO_OPERATOR_OVER) return;
  cairo_surface_t* target = cairo_get_target(cr_);
  if (cairo_get_group_target(cr_) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return;
  double sx = 0, sy = 0;
  cairo_surface_get_device_scale(target, &sx, &sy);
  DirectPixels d;
  cairo_surface_get_device_offset(target, &d.offset_x, &d.offset_y);
  if (sx != 1 || sy != 1 || d.offset_x != std::round(d.offset_x) || d.offset_y != std::round(d.offset_y)) return;
  // Only a clip of one box on whole pixels is kept to here; any other clip
  // leaves the markers to Cairo.
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr_);
  const bool one_box = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles <= 1;
  PixelBox box{0, 0, 0, 0};
  bool whole = true;
  if (one_box && clip->num_rectangles == 1) {
    const cairo_rectangle_t& r = clip->rectangles[0];
    double ax = r.x, ay = r.y, bx = r.x + r.width, by = r.y + r.height;
    cairo_user_to_device(cr_, &ax, &ay);
    cairo_user_to_device(cr_, &bx, &by);
    auto pixel = [&](double v) {
      const double p = std::round(v);
      whole = whole && std::abs(v - p) < 1e-6;
      return static_cast<long>(p);
    };
    box = {pixel(std::min(ax, bx)), pixel(std::min(ay, by)), pixel(std::max(ax, bx)), pixel(std::max(ay, by))};
  }
  cairo_rectangle_list_destroy(clip);
  if (!one_box || !whole) return;
  cairo_surface_flush(target);
  d.surface = target;
  d.data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target));
  if (!d.data) return;
  d.stride = cairo_image_surface_get_stride(target) / 4;
  const long ox = static_cast<long>(d.offset_x), oy = static_cast<long>(d.offset_y);
  d.bounds = {std::max(box.x0, -ox), std::max(box.y0, -oy),
              std::min<long>(box.x1, cairo_image_surface_get_width(target) - ox),
              std::min<long>(box.y1, cairo_image_surface_get_height(target) - oy)};
  direct_ = d;
}

void Renderer::stamp_waiting() {
  const DirectPixels& d = *direct_;
  const long top = d.bounds.y0, bottom = d.bounds.y1;
  if (waiting_.size() < kBandedFrom || bottom <= top) {
    for (const WaitingStamp& w : waiting_) stamp_pixels(d, *w.sprite, w.x, w.y);
    waiting_.clear();
    return;
  }
  const long row_bytes = std::max<long>(1, d.bounds.x1 - d.bounds.x0) * 4;
  const long band_rows = std::max<long>(kMinBandRows, kBandBytes / row_bytes);
  const std::size_t bands = static_cast<std::size_t>((bottom - top + band_rows - 1) / band_rows);
  // The bands a stamp covers, within the bounds (none when it lies outside).
  auto band_range = [&](const WaitingStamp& w, std::size_t& first, std::size_t& last) {
    const long y0 = std::max(w.y + w.sprite->y0, top), y1 = std::min(w.y + w.sprite->y0 + w.sprite->height, bottom);
    if (y0 >= y1) return false;
    first = static_cast<std::size_t>((y0 - top) / band_rows);
    last = static_cast<std::size_t>((y1 - 1 - top) / band_rows);
    return true;
  };
  // Counting sort of the stamps into bands, drawing order kept within each.
  band_start_.assign(bands + 1, 0);
  std::size_t first = 0, last = 0;
  for (const WaitingStamp& w : waiting_)
    if (band_range(w, first, last))
      for (std::size_t b = first; b <= last; ++b) ++band_start_[b + 1];
  for (std::size_t b = 0; b < bands; ++b) band_start_[b + 1] += band_start_[b];
  band_entries_.resize(band_start_[bands]);
  for (std::size_t i = 0; i < waiting_.size(); ++i)
    if (band_range(waiting_[i], first, last))
      for (std::size_t b = first; b <= last; ++b) band_entries_[band_start_[b]++] = waiting_[i];
  // band_start_[b] is now where band b + 1 begins.
  std::size_t at = 0;
  for (std::size_t b = 0; b < bands; ++b) {
    DirectPixels band = d;
    band.bounds.y0 = top + static_cast<long>(b) * band_rows;
    band.bounds.y1 = std::min(bottom, band.bounds.y0 + band_rows);
    for (; at < band_start_[b]; ++at) {
      // The sprites come from thousands of looks and phases, more than the
      // caches hold: fetch those of the next few stamps ahead, and before
      // that the sprites' own descriptions, which say where they lie.
      if (at + 2 * kPrefetchAhead < band_entries_.size())
        __builtin_prefetch(band_entries_[at + 2 * kPrefetchAhead].sprite);
      if (at + kPrefetchAhead < band_entries_.size()) prefetch(*band_entries_[at + kPrefetchAhead].sprite);
      const WaitingStamp& w = band_entries_[at];
      stamp_pixels(band, *w.sprite, w.x, w.y);
    }
  }
  waiting_.clear();
}

void Renderer::end_markers() {
  if (direct_) {
    stamp_waiting();
    cairo_surface_mark_dirty(direct_->surface);
  }
  direct_.reset();
}

void Renderer::draw_marker(Point center, double radius, const Color& fill, const Stroke* edge) {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  const bool plain_scale = m.xy == 0 && m.yx == 0 && m.xx == m.yy && m.xx > 0;
  auto as_path = [&] {
    if (direct_) {
      stamp_waiting();
      cairo_surface_mark_dirty(direct_->surface);
    }
    draw_circle(center, radius, fill, edge);
  };
  if (ppp_ <= 0 || !plain_scale || !(radius > 0)) {
    as_path();
    return;
  }
  double dx = center.x, dy = center.y;
  cairo_user_to_device(cr_, &dx, &dy);
  if (!std::isfinite(dx) || !std::isfinite(dy) || std::abs(dx) > 1e7 || std::abs(dy) > 1e7) return;
  const double fx = std::floor(dx), fy = std::floor(dy);
  const int phase_x = std::min(3, static_cast<int>((dx - fx) * 4)), phase_y = std::min(3, static_cast<int>((dy - fy) * 4));
  const double reach = (radius + (edge ? edge->width / 2 : 0)) * m.xx;
  const int half = static_cast<int>(std::ceil(reach)) + 2;
  const MarkerStamp* stamp = marker_stamp(*marker_look(radius, fill, edge, m.xx), phase_x, phase_y, half);
  if (!stamp) {
    as_path();
    return;
  }
  if (direct_) {
    if (waiting_.size() == kMaxWaiting) stamp_waiting();
    waiting_.push_back({stamp->sprite.get(), static_cast<long>(fx) - stamp->half, static_cast<long>(fy) - stamp->half});
    return;
  }
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_source_surface(cr_, stamp_surface(*stamp), fx - stamp->half, fy - stamp->half);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// Snapping as the familiar raster backend does it: vertices go to pixel
// centres for odd stroke widths (in pixels), to pixel edges for even ones.
Point Renderer::snap(Point p, double stroke_width) const {
  if (ppp_ <= 0) return p;
  const long width_px = std::lround(stroke_width * ppp_);
  const double offset = (width_px % 2) ? 0.5 : 0.0;
  cairo_user_to_device(cr_, &p.x, &p.y);
  p.x = std::floor(p.x + 0.5) + offset;
  p.y = std::floor(p.y + 0.5) + offset;
  cairo_device_to_user(cr_, &p.x, &p.y);
  return p;
}

void Renderer::set_source(const Color& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void Renderer::apply_stroke(const Stroke& s) {
  cairo_set_line_width(cr_, s.width);
  switch (s.cap) {
    case Cap::butt: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT); break;
    case Cap::round: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND); break;
    case Cap::projecting: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE); break;
  }
  switch (s.join) {
    case Join::miter: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER); break;
    case Join::round: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); break;
    case Join::bevel: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL); break;
  }
  if (s.dash.empty()) {
    cairo_set_dash(cr_, nullptr, 0, 0);
  } else {
    cairo_set_dash(cr_, s.dash.data(), static_cast<int>(s.dash.size()), s.dash_offset);
  }
  set_source(s.color);
}

void Renderer::fill_rect(const Box& box, const Color& fill) {
  if (fill.transparent() || box.empty()) return;
  const Point a = snap({box.x0, box.y0}, 0), b = snap({box.x1, box.y1}, 0);
  cairo_rectangle(cr_, a.x, a.y, b.x - a.x, b.y - a.y);
  set_source(fill);
  cairo_fill(cr_);
}

void Renderer::stroke_polyline(std::span<const Point> points, const Stroke& stroke) {
  if (points.size() < 2 || stroke.color.transparent() || !(stroke.width > 0)) return;
  bool rectilinear = points.size() <= 1024;
  for (std::size_t i = 1; rectilinear && i < points.size(); ++i) {
    const double dx = std::abs(points[i].x - points[i - 1].x), dy = std::abs(points[i].y - points[i - 1].y);
    rectilinear = dx < 1e-4 || dy < 1e-4;
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point p = rectilinear ? snap(points[i], stroke.width) : points[i];
    if (i == 0)
      cairo_move_to(cr_, p.x, p.y);
    else
      cairo_line_to(cr_, p.x, p.y);
  }
  apply_stroke(stroke);
  cairo_stroke(cr_);
}

void Renderer::stroke_line(Point a, Point b, const Stroke& stroke) {
  const Point pts[2] = {a, b};
  stroke_polyline(pts, stroke);
}

void Renderer::draw_circle(Point center, double radius, const Color& fill, const Stroke* edge) {
  if (!(radius > 0)) return;
  cairo_new_path(cr_);
  cairo_arc(cr_, center.x, center.y, radius, 0, 2 * std::numbers::pi);
  cairo_close_path(cr_);
  if (!fill.transparent()) {
    set_source(fill);
    if (edge && edge->width > 0 && !edge->color.transparent())
      cairo_fill_preserve(cr_);
    else
      cairo_fill(cr_);
  }
  if (edge && edge->width > 0 && !edge->color.transparent()) {
    apply_stroke(*edge);
    cairo_stroke(cr_);
  }
  cairo_new_path(cr_);
}

void Renderer::fill_polygon(std::span<const Point> points, const Color& fill, const Stroke* edge) {
  if (points.size() < 2) return;
  const bool outlined = edge && edge->width > 0 && !edge->color.transparent();
  if (fill.transparent() && !outlined) return;
  cairo_new_path(cr_);
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  cairo_close_path(cr_);
  if (!fill.transparent()) {
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    set_source(fill);
    cairo_fill_preserve(cr_);
  }
  if (outlined) {
    apply_stroke(*edge);
    cairo_stroke(cr_);
  }
  cairo_new_path(cr_);
}

void Renderer::draw_rounded_box(const Box& box, double radius, const Color& fill, const Stroke& edge) {
  const double r = std::min({radius, box.width() / 2, box.height() / 2});
  const double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
  // Quadratic corners (control point at the corner) written as cubics.
  auto corner = [&](double cx, double cy, double ex, double ey) {
    double sx, sy;
    cairo_get_current_point(cr_, &sx, &sy);
    cairo_curve_to(cr_, sx + 2.0 / 3 * (cx - sx), sy + 2.0 / 3 * (cy - sy), ex + 2.0 / 3 * (cx - ex),
                   ey + 2.0 / 3 * (cy - ey), ex, ey);
  };
  cairo_new_path(cr_);
  cairo_move_to(cr_, x0 + r, y1);
  cairo_line_to(cr_, x1 - r, y1);
  corner(x1, y1, x1, y1 - r);
  cairo_line_to(cr_, x1, y0 + r);
  corner(x1, y0, x1 - r, y0);
  cairo_line_to(cr_, x0 + r, y0);
  corner(x0, y0, x0, y0 + r);
  cairo_line_to(cr_, x0, y1 - r);
  corner(x0, y1, x0 + r, y1);
  cairo_close_path(cr_);
  set_source(fill);
  cairo_fill_preserve(cr_);
  apply_stroke(edge);
  cairo_stroke(cr_);
}

void Renderer::draw_text(const PlacedText& text) { plot::draw_text(cr_, text, ppp_); }

void Renderer::push_clip(const Box& box) {
  cairo_save(cr_);
  const Point a = snap({box.x0, box.y0}, 0), b = snap({box.x1, box.y1}, 0);
  cairo_rectangle(cr_, a.x, a.y, b.x - a.x, b.y - a.y);
  cairo_clip(cr_);
}

void Renderer::pop_clip() { cairo_restore(cr_); }

}  // namespace vesiq::plot
