#include "figures/fit_layout.hpp"

#include <cmath>

namespace vesiq::figures {

void fit_tight_layout(plot::Figure& figure) {
  // Each pass moves the area by a tenth of the previous move (the anchor's
  // 0.1 beyond the area), so a few passes settle it to well below a pixel.
  constexpr int kMaxPasses = 8;
  constexpr double kSettled = 1e-5;  // fraction of the figure
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const plot::SubplotParams before = figure.subplot_params();
    figure.tight_layout();
    const plot::SubplotParams& after = figure.subplot_params();
    if (std::abs(after.left - before.left) < kSettled && std::abs(after.right - before.right) < kSettled &&
        std::abs(after.top - before.top) < kSettled && std::abs(after.bottom - before.bottom) < kSettled) {
      return;
    }
  }
}

}  // namespace vesiq::figures
