#pragma once
// Natural text order: digit runs compare as whole numbers.
//
// A text is cut into alternating runs, starting with a run of non-digits that
// may be empty: non-digits, digits, non-digits, ... Runs are compared pairwise
// from the left; non-digit runs by character code (case-sensitive), digit runs
// by numeric value (9 < 10, 007 == 7). The first unequal pair decides; when all
// compared runs are equal, the text with fewer runs comes first. Only the ASCII
// digits 0-9 form digit runs; signs and decimal points are ordinary characters,
// so "10" < "-5" (empty first run against "-").

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace vesiq::stats {

/// Three-way natural comparison. Texts such as "a007" and "a7" are equivalent.
std::weak_ordering natural_compare(std::string_view a, std::string_view b);

inline bool natural_less(std::string_view a, std::string_view b) {
  return natural_compare(a, b) < 0;
}

/// Comparator object for standard algorithms and ordered containers.
struct NaturalLess {
  bool operator()(std::string_view a, std::string_view b) const { return natural_less(a, b); }
};

/// Sorts texts by character code, then stably into natural order, so that texts
/// equal in natural order keep their character-code order ("a007" before "a7").
void sort_natural(std::vector<std::string>& texts);

}  // namespace vesiq::stats
