#pragma once
// Grouping of the custom figures: which split values a figure lists, in which
// order, and which colour each split value, lane or sample takes.
//
//   Grouping g = global_grouping({.data = clusters, .split = parse_split("Biotype"),
//                                 .populations = pops, .palettes = palettes});
//   g.hue_order          // "A + B", "B", "A": the population names from the last one back
//   g.colours.at("A")    // sample palette colour 4 of 7 (the reversed-palette rule)
//
//   LaneWalk walk(palettes);                 // one walk per call, starting at colour 0
//   for (each sample in sample order) {
//     SampleLanes l = walk.next(clusters, rows_of_sample);
//     l.hue_order        // the sample's lanes by character codes: A_10 before A_2
//     l.colours          // taken in natural order, continuing from the previous sample
//   }
//
// The global split values, hue order and split colours are computed once per
// call from the cluster table as received (before any positive-value
// filter). Clusters whose split value is not in the hue order (an empty
// biotype, a missing positivity) belong to no group and are not drawn.
//
// Positivity: the hue order is "Negative", "Positive" when both occur,
// "Negative" alone when no cluster is positive and "Positive" alone when no
// cluster is negative; "Positive" then keeps the colour it has beside
// "Negative" (colour 1), and "Negative" is simply absent.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/palettes.hpp"
#include "data/populations.hpp"
#include "figures/colours.hpp"
#include "figures/split.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

using Rows = std::vector<std::size_t>;

inline constexpr const char* lane_column = "Lane";
inline constexpr const char* positive_text = "Positive";
inline constexpr const char* negative_text = "Negative";

// Every row of the table, in order.
Rows all_rows(const table::Table& table);

// The positive-value filter of a log scale: the rows whose value in `column`
// is greater than 0 (zero, negative and missing values leave). Throws
// TableError for a column that does not exist or holds text.
Rows positive_rows(const table::Table& table, std::string_view column);

// The rows among `rows` of each sample, in the order of `samples`.
std::vector<Rows> rows_by_sample(const table::Table& table, std::span<const std::size_t> rows,
                                 std::span<const std::string> samples);

// N: the distinct sample names among `rows`.
std::size_t count_samples(const table::Table& table, std::span<const std::size_t> rows);

// V: the distinct values of the split column among `rows`; an empty text (the
// empty biotype) counts, a missing cell does not. 0 for the "None" splits.
std::size_t count_split_values(const table::Table& table, const Split& split, std::span<const std::size_t> rows);

// The distinct split values among `rows`, ascending: numbers by value, texts by
// character codes (fields of view 1, 10, 2). A sample's own values in the
// stacked violin panels.
std::vector<std::string> ascending_split_values(const table::Table& table, const Split& split,
                                                std::span<const std::size_t> rows);

// The cells of the split column as texts (numbers written as in CSV), nullopt
// where missing.
std::vector<std::optional<std::string>> split_cells(const table::Table& table, const Split& split);

// The position in `hue_order` of the split value of each of `rows`, or -1 for
// a cluster in no group: a value outside the hue order (the empty biotype) or
// a missing cell (a missing positivity). `cells` as split_cells() gives them.
std::vector<int> hue_positions(const std::vector<std::optional<std::string>>& cells,
                               std::span<const std::size_t> rows, std::span<const std::string> hue_order);

// How the positivity colours are handed out: over the values in ascending
// order (scatter and violin) or in the order in which they first occur in the
// rows of the table (histogram).
enum class PositivityColours { ascending, first_occurrence };

struct GroupingRequest {
  const table::Table& data;
  const Split& split;
  const data::PopulationMap& populations;
  const data::Palettes& palettes;
  PositivityColours positivity = PositivityColours::ascending;
  // Also the trend-line colours (scatter plot with trend lines).
  bool trend_colours = false;
};

struct Grouping {
  // The groups a figure distinguishes: population names from the last one
  // back, distinct positivity values ascending, chips and fields of view in
  // natural order. Empty under "None", "None - Heatmap" and "Lane".
  std::vector<std::string> split_values;
  // The groups handed to drawing, in drawing and legend order.
  std::vector<std::string> hue_order;
  // Sample palette colour of every group of the hue order.
  std::map<std::string, std::string, std::less<>> colours;
  // Trendline palette colour of every split value (only when asked for).
  std::map<std::string, std::string, std::less<>> trend_colours;
};

// The global split values, hue order and colours of "Biotype", "Chip #",
// "FOV" and positivity splits; an empty Grouping for the others. Throws
// FigureError for an empty palette, TableError for a missing column.
Grouping global_grouping(const GroupingRequest& request);

// The sample colours of the "None" split: colour i of the cycled sample
// palette for the i-th sample of the sample order.
std::map<std::string, std::string, std::less<>> sample_colours(std::span<const std::string> samples,
                                                              const Palette& palette);

// One sample's lanes under the "Lane" split.
struct SampleLanes {
  std::vector<std::string> hue_order;                             // by character codes
  std::map<std::string, std::string, std::less<>> colours;        // sample palette
  std::map<std::string, std::string, std::less<>> trend_colours;  // trendline palette
};

// The lane walks of one call: one through the sample palette and, in step with
// it, one through the trendline palette. Each sample's lanes take the next
// colours in natural order; both walks start again at colour 0 after their
// palette's last colour (each by its own length).
class LaneWalk {
 public:
  // Throws FigureError for an empty sample palette, or an empty trendline
  // palette when trend colours are asked for.
  explicit LaneWalk(const data::Palettes& palettes, bool trend_colours = false);

  // The lanes among `rows` (the sample's clusters after any filter).
  SampleLanes next(const table::Table& table, std::span<const std::size_t> rows);

 private:
  const data::Palettes& palettes_;
  bool trend_colours_;
  std::size_t taken_ = 0;
};

}  // namespace vesiq::figures
