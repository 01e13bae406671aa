/*
 * Turns a parsed split and the sample, split-value and lane counts into sizes and panel
 * arrangements for the histogram and violin figures, and computes the scale they return. Both
 * layout functions reject the heatmap split first, then branch on the split kind and the counts.
 */
#include "figures/custom_layout.hpp"

#include "figures/figure_error.hpp"

namespace vesiq::figures {

namespace {

void refuse_heatmap(const Split& split, const char* figure) {
  if (split.kind == SplitKind::none_heatmap)
    throw FigureError(std::string("the split parameter 'None - Heatmap' is for scatter plots, not the ") + figure);
}

}  // namespace

HistLayout hist_layout(const Split& split, std::size_t samples) {
  refuse_heatmap(split, "histogram");
  const double s = static_cast<double>(samples);
  HistLayout out;
  out.sample_panels = samples;
  // Under a dividing split 3 samples give 6.6 inches with titled panels; without one they give 8
  // inches, the last 2 for the combined panel.
  if (split.divides()) {
    out.height_in = 2.2 * s;
    out.sample_titles = true;
    out.tighten = true;
  } else if (samples >= 2 && samples <= 7) {
    out.height_in = 2 * (s + 1);
    out.combined_panel = true;
    out.tighten = true;
  } else {
    out.height_in = 2 * s;
    // Zero or one sample gets no tight layout; eight or more get it, with no combined panel.
    out.tighten = samples >= 8;
  }
  return out;
}

ViolinLayout violin_layout(const ViolinLayoutRequest& req) {
  refuse_heatmap(req.split, "violin plot");
  const double s = static_cast<double>(req.samples);
  const double v = static_cast<double>(req.split_values);
  const double l = static_cast<double>(req.lanes);
  ViolinLayout out;
  // Adds one height ratio per per_sample entry, so the caller fills per_sample for chip, FOV and
  // lane splits over several samples.
  const auto stack = [&] {
    out.stacked = true;
    for (std::size_t n : req.per_sample) out.height_ratios.push_back(static_cast<double>(n));
  };
  switch (req.split.kind) {
    case SplitKind::none:
      out.height_in = 1.5 * s;
      out.sample_name_label = true;
      break;
    case SplitKind::chip:
    case SplitKind::fov:
      if (req.samples > 1) {
        out.height_in = s * v;
        stack();
      } else {
        out.height_in = 1 + v;
        out.sample_name_label = true;
      }
      break;
    case SplitKind::lane:
      if (req.samples > 1) {
        out.height_in = l;
        stack();
      } else {
        out.height_in = 1 + l;
        out.sample_name_label = true;
      }
      break;
    default:  // "Biotype" and positivity: one panel, the groups side by side in each sample's row
      out.height_in = s * v;
      out.sample_name_label = true;
      out.tight_margin = 2.2;
      break;
  }
  return out;
}

std::size_t custom_scale(const Split& split, std::size_t split_values, std::size_t sample_names) {
  return split.divides() ? split_values * sample_names : sample_names;
}

}  // namespace vesiq::figures
