#pragma once
// The population map: every combination of the named channels, as key and name
// joined with " + ".
//
//   channels {0: CD81, 1: CD63}  ->  0: CD81, 1: CD63, 0 + 1: CD81 + CD63
//
// Order: single channels, then pairs, then the triple, each in channel order:
//   a; b; c; a + b; a + c; b + c; a + b + c

#include <cstdint>
#include <string>
#include <vector>

#include "data/channels.hpp"

namespace vesiq::data {

struct Population {
  std::string key;   ///< e.g. "0 + 2"
  std::string name;  ///< e.g. "CD81 + CD9"
  /// Bit i set when the channel at position i of the channel map belongs to it.
  std::uint8_t members = 0;
  bool operator==(const Population&) const = default;
};

/// Ordered map from population key to population name.
using PopulationMap = std::vector<Population>;

inline constexpr const char* population_separator = " + ";

/// The populations of one to three channels; throws std::invalid_argument for
/// an empty map or more than three channels.
PopulationMap make_population_map(const ChannelMap& channels);

}  // namespace vesiq::data
