/*
 * Decides which split values a custom figure shows, in what order, and which palette colour each
 * group, sample or lane gets. global_grouping() picks a helper by split kind; each fills a
 * Grouping from the whole table and hands colours out by cycling the palette. The per-sample
 * functions split row lists by sample name, and hue_positions() maps each row to its group index
 * for drawing. LaneWalk keeps a running colour index across its next() calls, so lanes of later
 * samples continue where earlier ones stopped.
 */
#include "figures/grouping.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "figures/figure_error.hpp"
#include "figures/sample_order.hpp"
#include "stats/distinct.hpp"
#include "stats/natural_order.hpp"
#include "table/text_codes.hpp"

namespace vesiq::figures {

namespace {

// By character codes "A_10" sorts before "A_2"; natural order puts "A_2" first.
enum class TextOrder { natural, character_codes };

// The distinct non-missing cells of a number column among `rows`, by value,
// each written as its first cell is in CSV.
std::vector<std::string> distinct_numbers(const table::Column& column, std::span<const std::size_t> rows) {
  std::vector<std::pair<double, std::size_t>> cells;  // value, row
  cells.reserve(rows.size());
  for (std::size_t r : rows)
    if (!column.is_missing(r)) cells.emplace_back(column.number(r), r);
  // The stable sort keeps equal values in row order, so the first of each run is the earliest row,
  // whose formatting is used.
  std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (i == 0 || cells[i].first != cells[i - 1].first) out.push_back(column.format(cells[i].second));
  return out;
}

// The distinct non-missing cells of a column among `rows` as texts: numbers by
// value, texts (and booleans) in the order asked for.
std::vector<std::string> distinct_values(const table::Column& column, std::span<const std::size_t> rows,
                                         TextOrder order) {
  if (column.is_number()) return distinct_numbers(column, rows);
  // std::less compares character codes, so the set both drops repeats and sorts by codes before
  // any natural reordering.
  std::set<std::string, std::less<>> seen;
  if (column.type() == table::ColumnType::text) {
    for (std::string& text : table::texts_used(column.texts(), rows)) seen.insert(std::move(text));
  } else {
    for (std::size_t r : rows)
      if (!column.is_missing(r)) seen.insert(column.format(r));
  }
  std::vector<std::string> out(seen.begin(), seen.end());  // character codes
  if (order == TextOrder::natural) stats::sort_natural(out);
  return out;
}

// Checked before any cycled() call, because cycled() takes the index modulo the palette size.
void need_colours(const Palette& palette, const char* which) {
  if (palette.empty()) throw FigureError(std::string("the ") + which + " palette has no colours");
}

// With 3 colours, index 4 takes colour 1.
const std::string& cycled(const Palette& palette, std::size_t i) { return palette[i % palette.size()]; }

// Colours of the biotype split: the population names from the last one back,
// paired with the palette from its last colour back, cycling.
void biotype_groups(const GroupingRequest& req, Grouping& g) {
  const std::size_t n = req.populations.size();
  const std::vector<std::string> colours = biotype_colours(n, req.palettes.sample, Shortfall::cycle);
  std::vector<std::string> trend;
  if (req.trend_colours) trend = biotype_colours(n, req.palettes.trendline, Shortfall::cycle);
  for (std::size_t j = 0; j < n; ++j) {
    // For n = 3, j = 0, 1, 2 visits populations 2, 1, 0, so the last population is listed first;
    // its colour is still picked by its own position i.
    const std::size_t i = n - 1 - j;  // population-map position
    const std::string& name = req.populations[i].name;
    g.split_values.push_back(name);
    // With a repeated population name, emplace keeps the colour of the later population, which is
    // visited first.
    g.colours.emplace(name, colours[i]);
    if (req.trend_colours) g.trend_colours.emplace(name, trend[i]);
  }
  g.hue_order = g.split_values;
}

void positivity_groups(const GroupingRequest& req, Grouping& g) {
  const table::Column& column = req.data.col(req.split.column());
  const std::vector<std::optional<std::string>> cells = cell_texts(column);
  std::vector<std::string> first_seen;
  std::unordered_set<std::string> seen;
  for (const auto& c : cells)
    if (c && seen.insert(*c).second) first_seen.push_back(*c);
  g.split_values = first_seen;
  std::sort(g.split_values.begin(), g.split_values.end());  // ascending; natural order is the same here

  const bool has_positive = seen.contains(positive_text);
  const bool has_negative = seen.contains(negative_text);
  const Palette& sample = req.palettes.sample;
  const Palette& trend = req.palettes.trendline;
  if (has_positive && has_negative) {
    g.hue_order = {negative_text, positive_text};
    // Rows Positive then Negative: by first occurrence "Positive" takes colour 0; ascending,
    // "Negative" takes colour 0. Trend colours always follow the ascending order.
    const std::vector<std::string>& by =
        req.positivity == PositivityColours::first_occurrence ? first_seen : g.split_values;
    for (std::size_t i = 0; i < by.size(); ++i) g.colours.emplace(by[i], cycled(sample, i));
    if (req.trend_colours)
      for (std::size_t i = 0; i < g.split_values.size(); ++i)
        g.trend_colours.emplace(g.split_values[i], cycled(trend, i));
  } else if (has_positive) {
    // Every cluster positive: "Positive" keeps the colour it has beside
    // "Negative", and "Negative" is left out.
    g.hue_order = {positive_text};
    // With a one-colour palette, cycled() wraps index 1 to colour 0.
    g.colours.emplace(positive_text, cycled(sample, 1));
    if (req.trend_colours) g.trend_colours.emplace(positive_text, cycled(trend, 1));
  } else {
    // Taken whenever "Positive" is absent, whether or not "Negative" occurs; indexing [0] holds
    // because need_colours() checked both palettes first.
    g.hue_order = {negative_text};
    g.colours.emplace(negative_text, sample[0]);
    if (req.trend_colours) g.trend_colours.emplace(negative_text, trend[0]);
  }
}

void natural_groups(const GroupingRequest& req, Grouping& g) {
  const table::Column& column = req.data.col(req.split.column());
  // All rows are used, so the groups and colours do not depend on any later row filter.
  g.split_values = distinct_values(column, all_rows(req.data), TextOrder::natural);
  g.hue_order = g.split_values;
  for (std::size_t i = 0; i < g.split_values.size(); ++i) {
    g.colours.emplace(g.split_values[i], cycled(req.palettes.sample, i));
    if (req.trend_colours) g.trend_colours.emplace(g.split_values[i], cycled(req.palettes.trendline, i));
  }
}

}  // namespace

Rows all_rows(const table::Table& table) {
  Rows rows(table.rows());
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = r;
  return rows;
}

Rows positive_rows(const table::Table& table, std::string_view column) {
  const table::Column& c = table.col(column);
  Rows rows;
  rows.reserve(c.size());
  for (std::size_t r = 0; r < c.size(); ++r)
    if (c.number(r) > 0) rows.push_back(r);  // NaN (missing) compares false
  return rows;
}

std::vector<Rows> rows_by_sample(const table::Table& table, std::span<const std::size_t> rows,
                                 std::span<const std::string> samples) {
  std::map<std::string, std::size_t, std::less<>> position;
  // The map lets both branches below find a name's position in the sample order in logarithmic
  // time.
  for (std::size_t i = 0; i < samples.size(); ++i) position.emplace(samples[i], i);  // first wins on repeats
  std::vector<Rows> out(samples.size());
  const table::Column& column = table.col(sample_name_column);
  if (column.type() == table::ColumnType::text) {
    // Marks text cells whose name is not in `samples`; such rows are dropped.
    constexpr std::size_t none = SIZE_MAX;
    // The lambda gives each of the column's texts its sample position or `none`; slot(r) then
    // gives row r's position.
    const table::ByCode<std::size_t> slot(
        column.texts(),
        [&](const std::string& text) {
          const auto it = position.find(text);
          return it == position.end() ? none : it->second;
        },
        none);
    for (std::size_t r : rows)
      if (const std::size_t s = slot(r); s != none) out[s].push_back(r);
  } else {
    const std::vector<std::optional<std::string>> names = cell_texts(column);
    for (std::size_t r : rows) {
      // Rows with a missing sample name belong to no sample.
      if (!names.at(r)) continue;
      if (auto it = position.find(*names[r]); it != position.end()) out[it->second].push_back(r);
    }
  }
  // A name listed twice in an order list gets the same rows twice.
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (const std::size_t first = position.at(samples[i]); first != i) out[i] = out[first];
  return out;
}

std::size_t count_samples(const table::Table& table, std::span<const std::size_t> rows) {
  // Character-code order is used because only the count matters.
  return distinct_values(table.col(sample_name_column), rows, TextOrder::character_codes).size();
}

std::size_t count_split_values(const table::Table& table, const Split& split, std::span<const std::size_t> rows) {
  if (!split.divides()) return 0;
  return distinct_values(table.col(split.column()), rows, TextOrder::character_codes).size();
}

std::vector<std::string> ascending_split_values(const table::Table& table, const Split& split,
                                                std::span<const std::size_t> rows) {
  if (!split.divides()) return {};
  return distinct_values(table.col(split.column()), rows, TextOrder::character_codes);
}

std::vector<std::optional<std::string>> split_cells(const table::Table& table, const Split& split) {
  // Every cell is nullopt, so hue_positions() gives -1 for every row under a "None" split.
  if (!split.divides()) return std::vector<std::optional<std::string>>(table.rows());
  return cell_texts(table.col(split.column()));
}

std::vector<int> hue_positions(const std::vector<std::optional<std::string>>& cells,
                               std::span<const std::size_t> rows, std::span<const std::string> hue_order) {
  std::map<std::string_view, int, std::less<>> position;
  // A value listed twice in hue_order keeps its first index.
  for (std::size_t i = 0; i < hue_order.size(); ++i) position.emplace(hue_order[i], static_cast<int>(i));
  std::vector<int> out;
  out.reserve(rows.size());
  for (std::size_t r : rows) {
    const std::optional<std::string>& cell = cells.at(r);
    const auto it = cell ? position.find(*cell) : position.end();
    // A missing cell or a value outside the hue order gives -1, and the row is not drawn in any
    // group.
    out.push_back(it == position.end() ? -1 : it->second);
  }
  return out;
}

Grouping global_grouping(const GroupingRequest& req) {
  Grouping g;
  // The palette checks come after this test, so "None" and "Lane" splits never throw here for an
  // empty palette; lanes are coloured by LaneWalk.
  if (!req.split.divides() || req.split.kind == SplitKind::lane) return g;
  need_colours(req.palettes.sample, "sample");
  if (req.trend_colours) need_colours(req.palettes.trendline, "trendline");
  switch (req.split.kind) {
    case SplitKind::biotype: biotype_groups(req, g); break;
    case SplitKind::positivity: positivity_groups(req, g); break;
    case SplitKind::chip:
    case SplitKind::fov: natural_groups(req, g); break;
    // Any other split kind leaves the Grouping empty.
    default: break;
  }
  return g;
}

std::map<std::string, std::string, std::less<>> sample_colours(std::span<const std::string> samples,
                                                              const Palette& palette) {
  const std::vector<std::string> colours = cycled_colours(samples.size(), palette);
  std::map<std::string, std::string, std::less<>> out;
  // A repeated sample name keeps the colour of its first position.
  for (std::size_t i = 0; i < samples.size(); ++i) out.emplace(samples[i], colours[i]);  // first wins on repeats
  return out;
}

LaneWalk::LaneWalk(const data::Palettes& palettes, bool trend_colours)
    : palettes_(palettes), trend_colours_(trend_colours) {
  // Checked once here, so every later next() can cycle without testing the palettes.
  need_colours(palettes.sample, "sample");
  if (trend_colours) need_colours(palettes.trendline, "trendline");
}

SampleLanes LaneWalk::next(const table::Table& table, std::span<const std::size_t> rows) {
  SampleLanes out;
  const table::Column& lanes = table.col(lane_column);
  // Colours go in natural order while hue_order below uses character codes: lanes A_2, A_10 take
  // colours 0 and 1, and the next sample's first lane takes colour 2.
  for (const std::string& lane : distinct_values(lanes, rows, TextOrder::natural)) {
    out.colours.emplace(lane, cycled(palettes_.sample, taken_));
    if (trend_colours_) out.trend_colours.emplace(lane, cycled(palettes_.trendline, taken_));
    // One counter serves both palettes, so a lane's sample and trend colours share an index, each
    // wrapped by its own palette's length.
    ++taken_;
  }
  out.hue_order = distinct_values(lanes, rows, TextOrder::character_codes);
  return out;
}

}  // namespace vesiq::figures
