// Pango-based text measurement and drawing.

#include "plot/text.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace vesiq::plot {
namespace {

// One Pango context per thread, configured so that layout does not depend on
// the output device: no hinting, no metric rounding, 1 unit = 1 point.
PangoContext* make_context() {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* ctx = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(ctx, 72);
  pango_context_set_round_glyph_positions(ctx, FALSE);
  return ctx;
}

struct Contexts {
  PangoContext* measure = make_context();
  PangoContext* draw = make_context();
  ~Contexts() {
    g_object_unref(measure);
    g_object_unref(draw);
  }
};

Contexts& contexts() {
  thread_local Contexts c;
  return c;
}

PangoLayout* make_layout(PangoContext* ctx, std::string_view text, double size, std::string_view family,
                         bool markup) {
  PangoLayout* layout = pango_layout_new(ctx);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, std::string(family).c_str());
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  // Markup comes from the plotting code itself (tick labels with exponents);
  // should it ever fail to parse, the text is shown as it is.
  if (markup && pango_parse_markup(text.data(), static_cast<int>(text.size()), 0, nullptr, nullptr, nullptr, nullptr)) {
    pango_layout_set_markup(layout, text.data(), static_cast<int>(text.size()));
    return layout;
  }
  // Texts from data files may not be valid UTF-8: show the bad bytes as U+FFFD.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  } else {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
  }
  return layout;
}

struct InkMetrics {
  double advance = 0;  // logical width
  double ascent = 0;   // ink above the baseline
  double descent = 0;  // ink below the baseline
  bool inked = false;
};

// The characters of a markup text without its attributes; empty when the
// markup does not parse (the text is then shown, and measured, as it is).
std::optional<std::string> markup_characters(std::string_view text) {
  char* plain = nullptr;
  if (!pango_parse_markup(text.data(), static_cast<int>(text.size()), 0, nullptr, &plain, nullptr, nullptr))
    return std::nullopt;
  std::string out(plain);
  g_free(plain);
  return out;
}

InkMetrics raw_metrics(std::string_view text, double size, std::string_view family, bool markup) {
  PangoLayout* layout = make_layout(contexts().measure, text, size, family, markup);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  g_object_unref(layout);
  InkMetrics m;
  m.advance = logical.width / double(PANGO_SCALE);
  if (ink.height > 0) {
    m.inked = true;
    m.ascent = baseline - ink.y / double(PANGO_SCALE);
    m.descent = (ink.y + ink.height) / double(PANGO_SCALE) - baseline;
  }
  // A label with a raised, smaller exponent ("10" and a superscript) takes
  // the height of its characters set plainly, as a plain label of the same
  // font does: the exponent stands out of the box a little instead of making
  // log axes reserve more room than linear ones.
  if (markup) {
    if (const std::optional<std::string> plain = markup_characters(text)) {
      const InkMetrics flat = raw_metrics(*plain, size, family, false);
      m.inked = flat.inked;
      m.ascent = flat.ascent;
      m.descent = flat.descent;
    }
  }
  return m;
}

struct CacheKey {
  std::string text;
  double size;
  std::string family;
  bool markup;
  bool operator==(const CacheKey&) const = default;
};
struct CacheHash {
  std::size_t operator()(const CacheKey& k) const {
    return std::hash<std::string>()(k.text) ^ (std::hash<double>()(k.size) * 31) ^
           (std::hash<std::string>()(k.family) * 131) ^ static_cast<std::size_t>(k.markup);
  }
};

InkMetrics cached_metrics(std::string_view text, double size, std::string_view family, bool markup = false) {
  thread_local std::unordered_map<CacheKey, InkMetrics, CacheHash> cache;
  CacheKey key{std::string(text), size, std::string(family), markup};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() > 8192) cache.clear();
  InkMetrics m = raw_metrics(text, size, family, markup);
  cache.emplace(std::move(key), m);
  return m;
}

}  // namespace

TextExtent measure_text(std::string_view text, double size, std::string_view family, bool markup) {
  if (!(size > 0) || !std::isfinite(size)) throw std::invalid_argument("text size must be a positive number of points");
  const InkMetrics lp = cached_metrics("lp", size, family);
  TextExtent e;
  if (text.empty()) {
    e.height = lp.ascent + lp.descent;
    e.descent = lp.descent;
    return e;
  }
  const InkMetrics m = cached_metrics(text, size, family, markup);
  e.width = m.advance;
  const double above = std::max(lp.ascent, m.inked ? m.ascent : 0.0);
  e.descent = std::max(lp.descent, m.inked ? m.descent : 0.0);
  e.height = above + e.descent;
  return e;
}

PlacedText place_text(std::string text, const TextStyle& style, Point anchor, HAlign ha, VAlign va,
                      double rotation, RotationMode mode) {
  PlacedText out;
  out.style = style;
  out.rotation = rotation;
  out.origin = anchor;
  if (text.empty()) return out;
  const TextExtent e = measure_text(text, style.size, style.family, style.markup);
  out.text = std::move(text);
  const double w = e.width, h = e.height, d = e.descent;
  const double base = h - d;  // box top to baseline

  // Work with y up, relative to the top-left corner of the unrotated box.
  const double th = rotation * std::numbers::pi / 180.0;
  const double c = std::cos(th), s = std::sin(th);
  auto rot = [&](double x, double y) { return Point{c * x - s * y, s * x + c * y}; };
  const Point corners[4] = {rot(0, -h), rot(0, 0), rot(w, 0), rot(w, -h)};
  double xmin = corners[0].x, xmax = xmin, ymin = corners[0].y, ymax = ymin;
  for (const Point& p : corners) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  double ox = 0, oy = 0;
  if (mode == RotationMode::bounding_box) {
    ox = ha == HAlign::center ? (xmin + xmax) / 2 : ha == HAlign::right ? xmax : xmin;
    switch (va) {
      case VAlign::center: oy = (ymin + ymax) / 2; break;
      case VAlign::top: oy = ymax; break;
      case VAlign::baseline: oy = ymin + d; break;
      case VAlign::center_baseline: oy = ymin + (ymax - ymin) - base / 2; break;
      case VAlign::bottom: oy = ymin; break;
    }
  } else {
    double ux = ha == HAlign::center ? w / 2 : ha == HAlign::right ? w : 0;
    double uy = 0;
    switch (va) {
      case VAlign::center: uy = -h / 2; break;
      case VAlign::top: uy = 0; break;
      case VAlign::baseline: uy = -base; break;
      case VAlign::center_baseline: uy = -base / 2; break;
      case VAlign::bottom: uy = -h; break;
    }
    const Point o = rot(ux, uy);
    ox = o.x;
    oy = o.y;
  }
  out.box = Box{anchor.x + xmin - ox, anchor.y - (ymax - oy), anchor.x + xmax - ox, anchor.y - (ymin - oy)};
  const Point b = rot(0, -base);
  out.origin = Point{anchor.x + b.x - ox, anchor.y - (b.y - oy)};
  return out;
}

void draw_text(cairo_t* cr, const PlacedText& text, double pixel_snap) {
  if (text.empty() || text.style.color.transparent()) return;
  PangoContext* ctx = contexts().draw;
  cairo_save(cr);
  Point o = text.origin;
  if (pixel_snap > 0 && text.rotation == 0) {
    cairo_user_to_device(cr, &o.x, &o.y);
    o.x = std::round(o.x);
    o.y = std::round(o.y);
    cairo_device_to_user(cr, &o.x, &o.y);
  }
  cairo_translate(cr, o.x, o.y);
  if (text.rotation != 0) cairo_rotate(cr, -text.rotation * std::numbers::pi / 180.0);
  pango_cairo_update_context(cr, ctx);
  PangoLayout* layout = make_layout(ctx, text.text, text.style.size, text.style.family, text.style.markup);
  const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  const Color& col = text.style.color;
  cairo_set_source_rgba(cr, col.r, col.g, col.b, col.a);
  cairo_move_to(cr, 0, -baseline);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_restore(cr);
}

std::string with_unicode_minus(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 4);
  for (char ch : s) {
    if (ch == '-')
      out += "\u2212";
    else
      out.push_back(ch);
  }
  return out;
}

}  // namespace vesiq::plot
