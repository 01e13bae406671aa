#include "data/populations.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace vesiq::data {

PopulationMap make_population_map(const ChannelMap& channels) {
  const std::size_t n = channels.size();
  if (n == 0 || n > 3) {
    throw std::invalid_argument("populations need one to three channels, got " +
                                std::to_string(n));
  }
  // Every non-empty subset of the channels, fewer members first, then by the
  // positions of the members: {a}, {b}, {c}, {a,b}, {a,c}, {b,c}, {a,b,c}.
  std::vector<std::uint8_t> subsets;
  for (unsigned m = 1; m < (1U << n); ++m) subsets.push_back(static_cast<std::uint8_t>(m));
  std::stable_sort(subsets.begin(), subsets.end(), [](std::uint8_t a, std::uint8_t b) {
    if (std::popcount(a) != std::popcount(b)) return std::popcount(a) < std::popcount(b);
    // Same size: compare member positions from the first; the lower mask bit
    // set first wins, i.e. the bit-reversed value is larger.
    for (unsigned i = 0; i < 3; ++i) {
      const bool in_a = (a >> i) & 1U;
      const bool in_b = (b >> i) & 1U;
      if (in_a != in_b) return in_a;
    }
    return false;
  });

  PopulationMap map;
  for (std::uint8_t m : subsets) {
    Population p;
    p.members = m;
    for (std::size_t i = 0; i < n; ++i) {
      if (!((m >> i) & 1U)) continue;
      if (!p.key.empty()) {
        p.key += population_separator;
        p.name += population_separator;
      }
      p.key += channels[i].key;
      p.name += channels[i].name;
    }
    map.push_back(std::move(p));
  }
  return map;
}

}  // namespace vesiq::data
