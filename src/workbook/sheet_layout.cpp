/*
 * Computes column widths and header row heights for a SheetTable. Label columns are sized from
 * their titles and cells, kept between 8 and 48 characters. Value columns start from their widest
 * cell and then take either their single header, wrapped over about three lines, or their group's
 * statistic names and title. Heights count the wrapped lines of the tallest header at 15 points
 * per line.
 */
#include "workbook/sheet_layout.hpp"

#include <algorithm>
#include <cmath>

#include "stats/number_format.hpp"

namespace vesiq::workbook {

namespace {

constexpr double kRowHeight = 15.0;   // points, one line of the default font
constexpr double kPadding = 2.0;      // characters beside the text
constexpr double kMinWidth = 8.0;
constexpr double kMaxLabelWidth = 48.0;
constexpr double kMaxHeaderWidth = 26.0;
// Applied to text shown bold: label titles, label cells and every header text.
constexpr double kBold = 1.1;         // bold headings run a little wider

// Characters of UTF-8 text (continuation bytes not counted).
double length(std::string_view s) {
  double n = 0;
  for (char c : s) {
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a multi-byte character
    // counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

double longest_word(std::string_view s) {
  double best = 0, run = 0;
  // Runs to i == size so that the last word is measured too; "a bb ccc" gives 3.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ' ') {
      best = std::max(best, run);
      run = 0;
    } else if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      ++run;
    }
  }
  return best;
}

// Characters a cell shows: a number in the General format shows at most 11.
double cell_width(const Cell& cell) {
  if (const auto* x = std::get_if<double>(&cell)) {
    return std::min(11.0, length(stats::format_number(*x)));
  }
  if (const auto* s = std::get_if<std::string>(&cell)) return length(*s);
  if (std::holds_alternative<bool>(cell)) return 5;
  return 0;
}

}  // namespace

int wrapped_lines(std::string_view text, double width) {
  int lines = 1;
  double used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    const double word = length(text.substr(i, end - i));
    // A word moves to a new line only when the current line already holds text, so a single word
    // wider than width takes one line of its own. Example: "Total EVs per sample" at width 10 puts
    // "Total EVs" (9) on the first line; "per" would make 13, so the second line holds "per
    // sample" (10), giving 2.
    if (used > 0 && used + 1 + word > width) {
      ++lines;
      used = word;
    } else {
      used += (used > 0 ? 1 : 0) + word;
    }
    // Steps past the space; two spaces in a row give an empty word, which still adds a
    // one-character gap.
    i = end + 1;
  }
  return lines;
}

SheetLayout layout_of(const SheetTable& sheet) {
  const std::size_t labels = sheet.label_columns();
  const std::size_t values = sheet.value_columns();
  SheetLayout out;
  out.widths.assign(labels + values, 0.0);

  for (std::size_t c = 0; c < labels; ++c) {
    double w = length(sheet.label_titles[c]) * kBold;
    for (const auto& row : sheet.labels) w = std::max(w, cell_width(row[c]) * kBold);
    out.widths[c] = std::clamp(w + kPadding, kMinWidth, kMaxLabelWidth);
  }
  std::vector<double> data(values, 0.0);
  for (const auto& row : sheet.values) {
    for (std::size_t c = 0; c < values && c < row.size(); ++c) {
      data[c] = std::max(data[c], cell_width(row[c]));
    }
  }

  if (!sheet.two_row_header()) {
    int lines = 1;
    for (std::size_t c = 0; c < values; ++c) {
      const std::string& h = sheet.headers[c];
      // Wide enough for the data and the longest word, and for the header in about three lines.
      const double target = std::clamp(std::ceil(length(h) / 3.0), 0.0, kMaxHeaderWidth);
      const double w = std::max({data[c], longest_word(h) * kBold, target * kBold});
      out.widths[labels + c] = std::max(w + kPadding, kMinWidth);
      // Wraps at the width the text really gets, with the padding removed and the bold factor
      // divided out, so the row height fits the header that wraps most.
      lines = std::max(lines, wrapped_lines(h, (out.widths[labels + c] - kPadding) / kBold));
    }
    out.header_heights = {kRowHeight * lines};
    return out;
  }

  std::size_t c = 0;
  int title_lines = 1;
  for (const ColumnGroup& g : sheet.groups) {
    double total = 0;
    for (std::size_t i = 0; i < g.statistics.size(); ++i) {
      // c counts value columns across all groups, so data[c + i] is the widest cell of this
      // statistic's column.
      const double w = std::max(data[c + i], length(g.statistics[i]) * kBold) + kPadding;
      out.widths[labels + c + i] = std::max(w, kMinWidth);
      total += out.widths[labels + c + i];
    }
    // A title wider than its columns widens them evenly, up to a point, then wraps.
    const double title = length(g.title) * kBold + kPadding;
    // A title may widen the group to 26 characters, or to the columns' own total if that is
    // larger. Example: columns totalling 20 under a title needing 35 get (26 - 20) / 2 = 3 each,
    // and the title wraps within 26.
    const double cap = std::max(total, kMaxHeaderWidth);
    if (title > total) {
      const double extra = (std::min(title, cap) - total) / static_cast<double>(g.statistics.size());
      for (std::size_t i = 0; i < g.statistics.size(); ++i) out.widths[labels + c + i] += extra;
      total = std::min(title, cap);
    }
    title_lines = std::max(title_lines, wrapped_lines(g.title, (total - kPadding) / kBold));
    c += g.statistics.size();
  }
  // Group titles, statistic names and label titles, in that order from the top.
  out.header_heights = {kRowHeight * title_lines, kRowHeight, kRowHeight};
  return out;
}

}  // namespace vesiq::workbook
