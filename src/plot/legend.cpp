// Legend layout, best-location search and drawing.

#include "plot/legend.hpp"

#include <algorithm>

#include "plot/renderer.hpp"

namespace vesiq::plot {
namespace {

// Candidate order of the best-location search.
constexpr Loc kCandidates[] = {Loc::upper_right, Loc::upper_left,   Loc::lower_left,
                               Loc::lower_right, Loc::right,        Loc::center_left,
                               Loc::center_right, Loc::lower_center, Loc::upper_center,
                               Loc::center};

// Top-left corner of a w x h box anchored at `loc` in `parent` shrunk by `pad`
// (a zero-size parent becomes an inverted box, which moves the legend away
// from the anchor point into the quadrant it opens towards).
Point anchored(Loc loc, double w, double h, const Box& parent, double pad) {
  // Pad shrinks the parent on every side. For an anchor point (300, 100), pad 5 and width 80,
  // upper_right gives x1 = 295 and top = 105, so the corner is (215, 105): left of and below the
  // point.
  const double x0 = parent.x0 + pad, x1 = parent.x1 - pad;
  const double top = parent.y0 + pad, bottom = parent.y1 - pad;
  const double cx = (x0 + x1) / 2, cy = (top + bottom) / 2;
  switch (loc) {
    case Loc::upper_right: return {x1 - w, top};
    case Loc::upper_left: return {x0, top};
    case Loc::lower_left: return {x0, bottom - h};
    case Loc::lower_right: return {x1 - w, bottom - h};
    case Loc::right:
    case Loc::center_right: return {x1 - w, cy - h / 2};
    case Loc::center_left: return {x0, cy - h / 2};
    case Loc::lower_center: return {cx - w / 2, bottom - h};
    case Loc::upper_center: return {cx - w / 2, top};
    case Loc::center:
    // best is never passed here by layout's search, which tries kCandidates; it falls back to the
    // centre.
    case Loc::best: return {cx - w / 2, cy - h / 2};
  }
  // Reached only for an enum value that no case names.
  return {x0, top};
}

// Hits add up separately. Each line vertex and each point strictly inside counts, as does each
// overlapping box. Each line meeting the box counts once more as a whole, so a line through the
// box with two vertices inside scores 3.
int badness(const Box& box, const Obstacles& o) {
  int bad = 0;
  for (const auto& line : o.lines)
    for (const Point& p : line) bad += box.contains_strictly(p);
  for (const Point& p : o.points) bad += box.contains_strictly(p);
  for (const Box& b : o.boxes) bad += box.overlaps_strictly(b);
  for (const auto& line : o.lines) {
    bool crosses = false;
    for (std::size_t i = 1; i < line.size() && !crosses; ++i) crosses = segment_meets_box(line[i - 1], line[i], box);
    // A one-point line has no segment, so its vertex counts twice when inside.
    if (line.size() == 1) crosses = box.contains_strictly(line[0]);
    bad += crosses;
  }
  return bad;
}

}  // namespace

Legend::Legend(std::vector<LegendEntry> entries, LegendOptions options)
    : entries_(std::move(entries)), options_(std::move(options)) {}

LegendLayout Legend::layout(const Box& area, const Obstacles& obstacles, const Style& style) const {
  const double fs = style.legend_font_size;
  const TextStyle text_style{fs, style.text_color, style.font_family};
  const double pad = style.legend_border_pad * fs;
  const double spacing = style.legend_label_spacing * fs;
  const double handle_w = style.legend_handle_length * fs;
  const double handle_h = style.legend_handle_height * fs;
  const double text_pad = style.legend_handle_text_pad * fs;

  // Measure: rows are text-box high, handles sit on the label baseline.
  struct RowSize {
    TextExtent text;
    double height, descent;
  };
  std::vector<RowSize> sizes;
  double entries_w = 0, entries_h = 0;
  for (const LegendEntry& e : entries_) {
    const TextExtent t = measure_text(e.label, fs, style.font_family);
    const double descent = t.descent;
    // A row's part above the baseline is the taller of the text ascent and the handle. For
    // example, text 10 high with descent 2 and a handle of 7 gives 8 above, so the row is 10.
    const double above = std::max(t.height - t.descent, handle_h);
    sizes.push_back({t, above + descent, descent});
    entries_w = std::max(entries_w, handle_w + text_pad + t.width);
    entries_h += above + descent;
  }
  // Spacing goes only between rows.
  if (!sizes.empty()) entries_h += spacing * (sizes.size() - 1);
  double title_w = 0, title_h = 0;
  const bool has_title = !options_.title.empty();
  if (has_title) {
    const TextExtent t = measure_text(options_.title, fs, style.font_family);
    title_w = t.width;
    title_h = t.height;
  }
  const double inner_w = std::max(entries_w, title_w);
  double inner_h = entries_h;
  // The title's spacing is added only when entries follow it.
  if (has_title) inner_h += title_h + (sizes.empty() ? 0 : spacing);
  const double w = inner_w + 2 * pad, h = inner_h + 2 * pad;

  // Place.
  const double axes_pad = style.legend_border_axes_pad * fs;
  Box parent = area;
  if (options_.anchor) {
    const double ax = area.x0 + options_.anchor->x * area.width();
    // Fractions count y upwards, while display y grows downwards. So the y fraction is measured
    // from the area's bottom, and anchor (1, 1) is (x1, y0).
    const double ay = area.y1 - options_.anchor->y * area.height();
    parent = Box{ax, ay, ax, ay};
  }
  LegendLayout out;
  Point corner;
  // This check applies only to best without an anchor. covered stays 0 on this path.
  if (options_.loc == Loc::best && !options_.anchor && h + 2 * axes_pad > area.height()) {
    // Taller than the plot area: inside it would reach over the panel above
    // or the tick labels below. Beside the plot area instead, its top level
    // with the area's top; tight layout then makes room for it.
    corner = Point{area.x1 + axes_pad, area.y0};
    out.loc = Loc::upper_left;
    out.outside = true;
  } else if (options_.loc == Loc::best) {
    // A value of -1 means no candidate has been taken yet. Only a strictly lower score replaces
    // the current one, so ties keep the earlier candidate in kCandidates order. The search stops
    // at the first place that covers nothing.
    int best_bad = -1;
    // The frame's edge line reaches half its width beyond the box, and a
    // mark touching it looks covered: keep half a point more clear.
    const double clearance = style.legend_edge_width / 2 + 0.5;
    for (Loc loc : kCandidates) {
      const Point c = anchored(loc, w, h, parent, axes_pad);
      // The clearance pads only the box that is scored; the frame itself stays unpadded.
      const int bad = badness(Box::from_bounds(c.x, c.y, w, h).padded(clearance), obstacles);
      if (best_bad < 0 || bad < best_bad) {
        best_bad = bad;
        corner = c;
        out.loc = loc;
        out.covered = bad;
      }
      if (bad == 0) break;
    }
  } else {
    corner = anchored(options_.loc, w, h, parent, axes_pad);
    out.loc = options_.loc;
  }
  out.frame = Box::from_bounds(corner.x, corner.y, w, h);

  // Lay out the contents, the entries block centred under the title.
  double y = corner.y + pad;
  if (has_title) {
    out.title = place_text(options_.title, text_style, {corner.x + w / 2, y}, HAlign::center, VAlign::top);
    y += title_h + spacing;
  }
  // Centres the entries block within inner_w when the title is wider.
  const double x = corner.x + pad + (inner_w - entries_w) / 2;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // The row top plus the part above the baseline.
    const double baseline = y + sizes[i].height - sizes[i].descent;
    LegendLayout::Row row;
    row.handle = Box{x, baseline - handle_h, x + handle_w, baseline};
    row.label = place_text(entries_[i].label, text_style, {x + handle_w + text_pad, baseline}, HAlign::left,
                           VAlign::baseline);
    out.rows.push_back(std::move(row));
    y += sizes[i].height + spacing;
  }
  return out;
}

LegendLayout LegendLayout::moved(double dx, double dy) const {
  LegendLayout out = *this;
  const auto move_text = [&](PlacedText& t) {
    t.origin = {t.origin.x + dx, t.origin.y + dy};
    // An empty box, meaning no text, is left as it is.
    if (!t.box.empty()) t.box = t.box.moved(dx, dy);
  };
  out.frame = frame.moved(dx, dy);
  move_text(out.title);
  for (Row& row : out.rows) {
    row.handle = row.handle.moved(dx, dy);
    move_text(row.label);
  }
  return out;
}

void Legend::draw(Renderer& renderer, const LegendLayout& layout, const Style& style) const {
  if (options_.frame) {
    const double alpha = style.legend_frame_alpha;
    Color face = style.axes_face;
    // The legend alpha replaces the alpha of the face and edge colours.
    face.a = alpha;
    Color edge = style.legend_edge;
    edge.a = alpha;
    renderer.draw_rounded_box(layout.frame, style.legend_corner_radius * style.legend_font_size, face,
                              Stroke{edge, style.legend_edge_width, Cap::butt, Join::miter});
  }
  renderer.draw_text(layout.title);
  // Stops at the shorter of rows and entries.
  for (std::size_t i = 0; i < layout.rows.size() && i < entries_.size(); ++i) {
    const LegendHandle& hd = entries_[i].handle;
    const Box& b = layout.rows[i].handle;
    switch (hd.kind) {
      case LegendHandle::Kind::patch:
        renderer.fill_rect(b, hd.color);
        if (hd.edge_width > 0 && !hd.edge_color.transparent()) {
          const Point outline[5] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}};
          renderer.stroke_polyline(outline, Stroke{hd.edge_color, hd.edge_width, Cap::butt, Join::miter});
        }
        break;
      case LegendHandle::Kind::marker: {
        const Stroke edge{hd.edge_color, hd.edge_width, Cap::butt, Join::round};
        // A circle of diameter size, centred in the handle box, with an edge only when edge_width
        // > 0.
        renderer.draw_circle(b.center(), hd.size / 2, hd.color, hd.edge_width > 0 ? &edge : nullptr);
        break;
      }
      case LegendHandle::Kind::line: {
        // The vertical middle of the handle box.
        const double y = b.y1 - b.height() / 2;
        renderer.stroke_line({b.x0, y}, {b.x1, y}, Stroke{hd.color, hd.size, Cap::projecting, Join::round});
        break;
      }
    }
    renderer.draw_text(layout.rows[i].label);
  }
}

}  // namespace vesiq::plot
