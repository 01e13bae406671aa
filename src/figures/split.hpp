#pragma once
// The split parameter of the custom figures: how the clusters of each sample
// are divided into groups, read once from the text the user picked.
//
//   Split s = parse_split("CD81 Positivity");
//   s.kind      // SplitKind::positivity
//   s.column()  // "CD81 Positivity": the column the grouping reads
//   s.text      // the text as picked, for titles, legends and file names
//   parse_split("Chips")   // FigureError naming the text and the valid choices
//
// "None", "None - Heatmap", "Biotype", "Chip #", "Lane" and "FOV" are
// recognised by exact, case-sensitive equality; any other text that contains
// " Positivity" (a blank, then Positivity) is a positivity split.

#include <string>
#include <string_view>

namespace vesiq::figures {

enum class SplitKind {
  none,          // the samples themselves are the groups
  none_heatmap,  // scatter plot only: points coloured by density
  biotype,
  chip,
  lane,
  fov,
  positivity,    // "{channel} Positivity": "Positive" or "Negative"
};

// Which split list a kind of figure offers: the scatter plot also offers
// "None - Heatmap".
enum class SplitListKind { scatter, violin_or_histogram };

struct Split {
  SplitKind kind = SplitKind::none;
  std::string text = "None";

  // Whether the clusters are divided at all ("None" and "None - Heatmap" are not).
  bool divides() const { return kind != SplitKind::none && kind != SplitKind::none_heatmap; }
  // The column of the cluster table that the split reads: the text itself;
  // "" for the two "None" splits.
  std::string column() const { return divides() ? text : std::string(); }
};

// Throws FigureError for a text that is no split parameter; the message names
// it and the choices.
Split parse_split(std::string_view text);

}  // namespace vesiq::figures
