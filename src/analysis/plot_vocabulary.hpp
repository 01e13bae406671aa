#pragma once
// The choices the plot parameter windows offer, and that vesiq-batch's custom
// plots name on a wrong choice: the plotting parameters (the shape metrics,
// then one "Counts in Channel {key} ({name})" per channel in use), the split
// parameters per window. The histogram's stat types are its table's
// (figures/figure_kinds.hpp).
//
//   plotting_parameters(channels, {"0", "2"})   // 9 metrics + channel 0, channel 2
//   split_parameters(SplitListKind::scatter, channels, keys)

#include <string>
#include <vector>

#include "data/channels.hpp"
#include "figures/split.hpp"

namespace vesiq::analysis {

using figures::SplitListKind;

std::vector<std::string> plotting_parameters(const data::ChannelMap& channels,
                                             const std::vector<std::string>& key_list);

// "None", ("None - Heatmap",) then with two or three channels "Biotype",
// then "Chip #", "Lane", "FOV", then with two or three channels one
// "{name} Positivity" per channel in key order.
std::vector<std::string> split_parameters(SplitListKind kind, const data::ChannelMap& channels,
                                          const std::vector<std::string>& key_list);


}  // namespace vesiq::analysis
