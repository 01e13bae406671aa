#pragma once
// The look of figures: sizes in points and colours. Two built-in styles, the
// light default and the dark one; a Figure copies the style it is given when
// it is created (FigureOptions::style), the light one when none is given.

#include <string>
#include <vector>

#include "plot/color.hpp"

namespace vesiq::plot {

struct Style {
  std::string font_family = "DejaVu Sans";
  double font_size = 10;         // tick labels, axis labels, legend text
  double title_size = 12;        // axes and figure titles ("large")

  Color figure_face{1, 1, 1};
  Color axes_face{1, 1, 1};
  Color axes_edge{0, 0, 0};      // spines
  Color tick_color{0, 0, 0};     // tick marks and tick labels
  Color label_color{0, 0, 0};    // axis labels
  Color text_color{0, 0, 0};     // titles, legend text
  Color line_color{0, 0, 0};     // default colour of marks drawn "in the foreground"
  Color patch_edge{0, 0, 0};     // outlines of patches when asked for
  std::vector<Color> cycle = {};      // colours handed to marks without a colour

  double spine_width = 0.8;
  double tick_length = 3.5;
  double tick_width = 0.8;
  double minor_tick_length = 2.0;
  double minor_tick_width = 0.6;
  double tick_pad = 3.5;         // between tick end and tick label
  double label_pad = 4;          // between tick labels and axis label
  double title_pad = 6;          // between plot area and title baseline
  double offset_text_pad = 3;    // between axis and the "1e6" text
  double line_width = 1.5;
  double marker_size = 6;
  double margin = 0.05;          // automatic-limit margin, fraction of the data range

  // Legend (lengths in multiples of the legend font size).
  double legend_font_size = 10;
  Color legend_edge{0.8, 0.8, 0.8};
  double legend_frame_alpha = 0.8;
  double legend_edge_width = 1.0;
  double legend_border_pad = 0.4;
  double legend_label_spacing = 0.5;
  double legend_handle_length = 2.0;
  double legend_handle_height = 0.7;
  double legend_handle_text_pad = 0.8;
  double legend_border_axes_pad = 0.5;
  double legend_corner_radius = 0.2;
};

Style light_style();
Style dark_style();

}  // namespace vesiq::plot
