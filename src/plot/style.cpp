// The light and dark styles.

#include "plot/style.hpp"

namespace vesiq::plot {

Style light_style() {
  Style s;
  auto cycle = light_cycle();
  // The cycle from light_cycle() is copied element by element, so its own container type does not
  // matter.
  s.cycle.assign(cycle.begin(), cycle.end());
  return s;
}

Style dark_style() {
  // Because the dark style starts from the light one, its sizes, pads and legend settings stay the
  // same; only the two faces, the foreground colours and the cycle change.
  Style s = light_style();
  const Color black{0, 0, 0}, white{1, 1, 1};
  s.figure_face = black;
  s.axes_face = black;
  s.axes_edge = white;
  s.tick_color = white;
  s.label_color = white;
  s.text_color = white;
  s.line_color = white;
  s.patch_edge = white;
  auto cycle = dark_cycle();
  s.cycle.assign(cycle.begin(), cycle.end());
  return s;
}

}  // namespace vesiq::plot
