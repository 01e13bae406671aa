// The light and dark styles and the process-wide switch.

#include "plot/style.hpp"

#include <atomic>

namespace vesiq::plot {
namespace {
std::atomic<bool> g_dark{false};
}

Style light_style() {
  Style s;
  auto cycle = light_cycle();
  s.cycle.assign(cycle.begin(), cycle.end());
  return s;
}

Style dark_style() {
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

void set_dark_style(bool on) { g_dark.store(on); }
bool dark_style_enabled() { return g_dark.load(); }
Style current_style() { return dark_style_enabled() ? dark_style() : light_style(); }

}  // namespace vesiq::plot
