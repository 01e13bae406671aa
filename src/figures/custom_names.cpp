/*
 * Builds titles, file stems and console messages for the histogram, violin and scatter figures,
 * and reads value ranges from table columns. A Limit holds either a double or a whole number, and
 * format_limit, limit_value and full_text each branch on which one it holds. Each file-stem
 * builder hands its raw texts to fit_file_stem with a lambda that assembles the stem from possibly
 * shortened parts, so the same assembly runs at full length and again during the length search.
 * with_text lets a shortened split text reach the title while the split kind, which picks the
 * wording, stays.
 */
#include "figures/custom_names.hpp"

#include <algorithm>
#include <limits>

#include "base/sha256.hpp"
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

// The split with another text (a shortened one, for a file name); its kind stays.
Split with_text(const Split& split, std::string text) {
  Split out = split;
  out.text = std::move(text);
  return out;
}

// What a shortened part ends with: "~" and 8 hex digits.
constexpr std::size_t hash_mark_bytes = 9;

// The part itself when it has at most `length` bytes; else as many of its
// first bytes as leave room for the hash mark, cut back to whole UTF-8
// characters, then "~" and the start of the SHA-256 of the whole part.
std::string shortened(const std::string& part, std::size_t length) {
  if (part.size() <= length) return part;
  // A length of 9 or less keeps nothing of the part, only the hash mark. For a 300-byte part and
  // length 50, keep is 41 and the result is 41 + 1 + 8 = 50 bytes, fewer if the loop steps back
  // over UTF-8 continuation bytes (10xxxxxx) so that no character is split.
  std::size_t keep = length > hash_mark_bytes ? length - hash_mark_bytes : 0;
  while (keep > 0 && (static_cast<unsigned char>(part[keep]) & 0xC0) == 0x80) --keep;
  return part.substr(0, keep) + "~" + base::sha256_hex(part).substr(0, hash_mark_bytes - 1);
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
  // File names round to one decimal place, while full_text keeps the shortest form; both write
  // whole numbers alike.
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
      // Whole cells cannot be NaN, so missing ones are found through the column's own flag.
      if (column.is_missing(r)) continue;
      const std::int64_t v = values.at(r);
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
    if (any) return {lo, hi};
    // With no present value both limits hold NaN doubles, not whole numbers.
    return {nan, nan};
  }
  double lo = nan, hi = nan;
  for (std::size_t r : rows) {
    const double v = column.number(r);
    if (v != v) continue;
    // !(lo <= v) is true while lo is still NaN as well as when v is smaller, so the first value
    // sets both ends without a separate flag.
    if (!(lo <= v)) lo = v;
    if (!(hi >= v)) hi = v;
  }
  return {lo, hi};
}

std::string hist_title(std::string_view plotting_title, const Split& split, bool legend) {
  return by_sample_name(plotting_title, split, legend);
}

std::string hist_file_stem(std::string_view plotting_title, const Split& split, bool legend, const Limit& lower,
                           const Limit& upper, bool log_scale) {
  // Only these four parts can be shortened; " by Sample Name", the split wording, "_xmin_",
  // "_xmax_" and the suffix stay at full length.
  return fit_file_stem({std::string(plotting_title), split.text, format_limit(lower), format_limit(upper)},
                       [&](const std::vector<std::string>& p) {
                         std::string stem = hist_title(p[0], with_text(split, p[1]), legend);
                         stem += "_xmin_" + p[2] + "_xmax_" + p[3];
                         stem += log_scale ? "_logscale_Histogram" : "_Histogram";
                         return stem;
                       });
}

std::string bin_size_message(const Limit& smallest, const Limit& largest) {
  return "Bin Size too large for dataset: Try again. Range of data: " + full_text(smallest) + " - " +
         full_text(largest);
}

std::string violin_title(std::string_view plotting_title, const Split& split, bool legend) {
  return by_sample_name(plotting_title, split, legend);
}

std::string violin_file_stem(std::string_view plotting_title, const Split& split, bool legend, bool log_scale) {
  return fit_file_stem({std::string(plotting_title), split.text}, [&](const std::vector<std::string>& p) {
    return violin_title(p[0], with_text(split, p[1]), legend) + (log_scale ? "_logscale_Violin" : "_Violin");
  });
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

std::string scatter_file_stem(std::string_view yAx, std::string_view xAx, std::string_view sample, const Split& split,
                              const std::array<Limit, 4>& limits, bool legend) {
  return fit_file_stem({std::string(yAx), std::string(xAx), std::string(sample), split.text, format_limit(limits[0]),
                        format_limit(limits[1]), format_limit(limits[2]), format_limit(limits[3])},
                       [&](const std::vector<std::string>& p) {
                         std::string stem = scatter_title(p[0], p[1], p[2], with_text(split, p[3]));
                         stem += "_xmin_" + p[4] + "_xmax" + p[5] + "_ymin" + p[6] + "_ymax" + p[7];
                         if (legend) stem += "_legend";
                         return stem;
                       });
}

std::string scatter_y_label(std::string_view yAx, bool trendline) {
  return std::string(yAx) + (trendline ? " (Mean +/- SEM)" : "");
}

std::string legend_title(const Split& split) { return split.divides() ? split.text : "Sample Name"; }

std::string fit_file_stem(std::vector<std::string> parts,
                          const std::function<std::string(const std::vector<std::string>&)>& assemble) {
  // A stem within max_stem_bytes comes back with no part cut.
  std::string stem = assemble(parts);
  if (stem.size() <= max_stem_bytes) return stem;
  // Every part cut to at most `length` bytes; the stem shrinks with the length.
  auto cut_to = [&](std::size_t length) {
    std::vector<std::string> cut;
    cut.reserve(parts.size());
    for (const std::string& part : parts) cut.push_back(shortened(part, length));
    return assemble(cut);
  };
  // Binary search on the per-part cap: fits is a cap whose stem is short enough, starting at 9
  // where every long part is just its hash mark, and too_long is the longest part's size, which
  // cuts nothing and so gives the over-long stem.
  std::size_t fits = hash_mark_bytes, too_long = 0;
  for (const std::string& part : parts) too_long = std::max(too_long, part.size());
  std::string best = cut_to(fits);
  if (best.size() > max_stem_bytes) return best;  // the fixed text alone is too long: as short as it gets
  // Reaching this loop means some part exceeds 9 bytes, since otherwise cut_to(9) equals the
  // over-long stem and returns above, so too_long - fits cannot wrap. For a longest part of 300
  // bytes the first cap tried is 154, and about nine assemblies narrow it to adjacent caps,
  // leaving best at the largest cap that fits.
  while (too_long - fits > 1) {
    const std::size_t mid = fits + (too_long - fits) / 2;
    std::string candidate = cut_to(mid);
    if (candidate.size() <= max_stem_bytes) {
      fits = mid;
      best = std::move(candidate);
    } else {
      too_long = mid;
    }
  }
  return best;
}

SafeName safe_file_name(std::string_view name) {
  SafeName out{std::string(name), false};
  // Only '/' is replaced; changed records whether any replacement happened.
  for (char& c : out.name)
    if (c == '/') {
      c = '_';
      out.changed = true;
    }
  return out;
}

}  // namespace vesiq::figures
