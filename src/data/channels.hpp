#pragma once
// The channel map: which of the three imaging channels the user named, and how.
//
//   ChannelMap channels = make_channel_map("CD81", "", "CD9");   // {"0": CD81, "2": CD9}
//   for (const Channel& c : channels) ...                         // key order
//   std::vector<std::string> keys = key_list(channels);           // {"0", "2"}

#include <string>
#include <string_view>
#include <vector>

namespace vesiq::data {

struct Channel {
  std::string key;   ///< "0", "1" or "2"
  std::string name;  ///< the marker the user typed, e.g. CD81
  bool operator==(const Channel&) const = default;
};

/// Ordered map from channel key to channel name: keys ascending, each at most
/// once, only the named channels. Holds one to three entries for a run.
using ChannelMap = std::vector<Channel>;

/// The map of the three channel name fields: key "0" with the first field when
/// it is not empty, then likewise "1" and "2". Only a field of no characters at
/// all counts as empty; a single space is a name.
ChannelMap make_channel_map(std::string_view channel0, std::string_view channel1,
                            std::string_view channel2);

/// The keys of the map, in map order.
std::vector<std::string> key_list(const ChannelMap& channels);

/// The name of the channel with this key, or nullptr.
const std::string* channel_name(const ChannelMap& channels, std::string_view key);

}  // namespace vesiq::data
