#pragma once
// Text measurement and placement (Pango, DejaVu Sans). Sizes are in points.
//
// A text's layout box follows the familiar convention: its width is the
// advance width, its height the ink height of "lp" in that font (or the text's
// own ink height when taller), with the part below the baseline as descent.
// A markup text (a log-axis label with a superscript exponent) is as high as
// its characters set plainly, so that its box matches a plain label's.
// Alignment is done on that box, after rotation on the box's bounds.

#include <string>
#include <string_view>

#include "plot/color.hpp"
#include "plot/geometry.hpp"

typedef struct _cairo cairo_t;

namespace vesiq::plot {

enum class HAlign { left, center, right };
enum class VAlign { top, center, baseline, center_baseline, bottom };
// bounding_box: align the bounds of the rotated box to the anchor.
// anchor: align the unrotated box, then rotate it about the anchor.
enum class RotationMode { bounding_box, anchor };

struct TextStyle {
  double size = 10;
  Color color{0, 0, 0};
  std::string family = "DejaVu Sans";
  bool markup = false;  // the text is Pango markup (superscripts of log-axis labels)
};

struct TextExtent {
  double width = 0;    // advance width
  double height = 0;   // box height, descent included
  double descent = 0;  // part of the box below the baseline
};

TextExtent measure_text(std::string_view text, double size, std::string_view family = "DejaVu Sans",
                        bool markup = false);

// A text ready to draw: where its baseline starts and the display box it covers.
struct PlacedText {
  std::string text = {};
  TextStyle style;
  double rotation = 0;  // degrees, counter-clockwise
  Point origin;         // left end of the baseline
  Box box;              // bounds of the (rotated) layout box; empty for empty text

  bool empty() const { return text.empty(); }
};

PlacedText place_text(std::string text, const TextStyle& style, Point anchor, HAlign ha, VAlign va,
                      double rotation = 0, RotationMode mode = RotationMode::bounding_box);

// Draws on a Cairo context whose user space is display points.
// `pixel_snap` > 0 rounds the origin of unrotated text to whole device pixels
// (that many per point).
void draw_text(cairo_t* cr, const PlacedText& text, double pixel_snap = 0);

// Replaces '-' by the typographic minus sign U+2212.
std::string with_unicode_minus(std::string_view s);

}  // namespace vesiq::plot
