/*
 * Builds the channel map from three name fields and reads it back by linear scans, so every result
 * follows the map's ascending key order.
 */
#include "data/channels.hpp"

namespace vesiq::data {

ChannelMap make_channel_map(std::string_view channel0, std::string_view channel1,
                            std::string_view channel2) {
  ChannelMap map;
  const std::string_view fields[] = {channel0, channel1, channel2};
  for (int k = 0; k < 3; ++k) {
    // The key is the field's index, so skipped fields leave gaps: fields "CD81", "", "CD9" give
    // keys "0" and "2".
    if (!fields[k].empty()) map.push_back({std::to_string(k), std::string(fields[k])});
  }
  return map;
}

std::vector<std::string> key_list(const ChannelMap& channels) {
  std::vector<std::string> keys;
  keys.reserve(channels.size());
  for (const Channel& c : channels) keys.push_back(c.key);
  return keys;
}

const std::string* channel_name(const ChannelMap& channels, std::string_view key) {
  for (const Channel& c : channels) {
    if (c.key == key) return &c.name;
  }
  return nullptr;
}

}  // namespace vesiq::data
