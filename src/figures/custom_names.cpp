#include "figures/custom_names.hpp"

#include <algorithm>
#include <limits>

#include "stats/number_format.hpp"

namespace vesiq::figures {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::string by_sample_name(std::string_view plotting_title, const Split& split, bool legend) {
  std::string title(plotting_title);
  title += " by Sample Name";
  if (split.kind != SplitKind::none) title += " with " + split.text + " split";
  if (legend) title += "_legend";
  return title;
}

// The text of a limit in a console message: whole numbers as they are, other
// numbers in their shortest form with a point.
std::string full_text(const Limit& limit) {
  if (const auto* whole = std::get_if<std::int64_t>(&limit)) return stats::format_integer(*whole);
  return stats::format_with_point(std::get<double>(limit));
}

}  // namespace

std::string format_limit(const Limit& limit) {
  if (const auto* whole = std::get_if<std::int64_t>(&limit)) return stats::format_integer(*whole);
  return stats::format_one_place(std::get<double>(limit));
}

double limit_value(const Limit& limit) {
  if (const auto* whole = std::get_if<std::int64_t>(&limit)) return static_cast<double>(*whole);
  return std::get<double>(limit);
}

bool is_whole_number_column(const table::Column& column) { return column.type() == table::ColumnType::whole; }

ColumnRange column_range(const table::Column& column, std::span<const std::size_t> rows) {
  if (is_whole_number_column(column)) {
    const table::WholeCells values = column.wholes();
    bool any = false;
    std::int64_t lo = 0, hi = 0;
    for (std::size_t r : rows) {
      if (column.is_missing(r)) continue;
      const std::int64_t v = values.at(r);
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
    if (any) return {lo, hi};
    return {nan, nan};
  }
  double lo = nan, hi = nan;
  for (std::size_t r : rows) {
    const double v = column.number(r);
    if (v != v) continue;
    if (!(lo <= v)) lo = v;
    if (!(hi >= v)) hi = v;
  }
  return {lo, hi};
}

std::string hist_title(std::string_view plotting_title, const Split& split, bool legend) {
  return by_sample_name(plotting_title, split, legend);
}

std::string hist_file_stem(std::string_view title, const Limit& lower, const Limit& upper, bool log_scale) {
  std::string stem(title);
  stem += "_xmin_" + format_limit(lower) + "_xmax_" + format_limit(upper);
  stem += log_scale ? "_logscale_Histogram" : "_Histogram";
  return stem;
}

std::string bin_size_message(const Limit& smallest, const Limit& largest) {
  return "Bin Size too large for dataset: Try again. Range of data: " + full_text(smallest) + " - " +
         full_text(largest);
}

std::string violin_title(std::string_view plotting_title, const Split& split, bool legend) {
  return by_sample_name(plotting_title, split, legend);
}

std::string violin_file_stem(std::string_view title, bool log_scale) {
  return std::string(title) + (log_scale ? "_logscale_Violin" : "_Violin");
}

ScatterKind scatter_kind(const Split& split) {
  switch (split.kind) {
    case SplitKind::none: return ScatterKind::unsplit_joint;
    case SplitKind::none_heatmap: return ScatterKind::density_heatmap;
    default: return ScatterKind::split_joint;
  }
}

std::string scatter_title(std::string_view yAx, std::string_view xAx, std::string_view sample, const Split& split) {
  std::string title = std::string(yAx) + " vs. " + std::string(xAx) + " for " + std::string(sample);
  switch (scatter_kind(split)) {
    case ScatterKind::split_joint: title += " with " + split.text + " split"; break;
    case ScatterKind::density_heatmap: title += " colored with Density Heatmap"; break;
    case ScatterKind::unsplit_joint: break;
  }
  return title;
}

std::string scatter_file_stem(std::string_view title, const std::array<Limit, 4>& limits, bool legend) {
  std::string stem(title);
  stem += "_xmin_" + format_limit(limits[0]) + "_xmax" + format_limit(limits[1]) + "_ymin" +
          format_limit(limits[2]) + "_ymax" + format_limit(limits[3]);
  if (legend) stem += "_legend";
  return stem;
}

std::string scatter_y_label(std::string_view yAx, bool trendline) {
  return std::string(yAx) + (trendline ? " (Mean +/- SEM)" : "");
}

std::string legend_title(const Split& split) { return split.divides() ? split.text : "Sample Name"; }

SafeName safe_file_name(std::string_view name) {
  SafeName out{std::string(name), false};
  for (char& c : out.name)
    if (c == '/') {
      c = '_';
      out.changed = true;
    }
  return out;
}

}  // namespace vesiq::figures
