/*
 * Builds the option lists that the plot parameter windows offer. plotting_parameters gives nine
 * fixed shape metrics, then one channel-count entry per key. split_parameters adds "Biotype" and
 * the per-channel positivity entries only when there are at least two keys. Both look up channel
 * names through names_in_key_order, so each name lines up with its key by index.
 */
#include "analysis/plot_vocabulary.hpp"

namespace vesiq::analysis {

namespace {

// The channel names in key-list order; a key the map lacks gives an empty name.
std::vector<std::string> names_in_key_order(const data::ChannelMap& channels,
                                            const std::vector<std::string>& key_list) {
    std::vector<std::string> out;
    out.reserve(key_list.size());
    for (const std::string& key : key_list) {
        const std::string* name = data::channel_name(channels, key);
        // The empty placeholder keeps the result the same length as key_list, so names[i] below is
        // always valid.
        out.push_back(name ? *name : std::string());
    }
    return out;
}

}  // namespace

std::vector<std::string> plotting_parameters(const data::ChannelMap& channels,
                                             const std::vector<std::string>& key_list) {
    std::vector<std::string> out = {"Number of localizations", "Skew",        "Circularity",
                                    "Density (nm^-2)",         "Area (nm^2)", "Discretized area (nm^2)",
                                    "Radius of gyration (nm)", "Length (nm)", "Diameter (nm)"};
    const std::vector<std::string> names = names_in_key_order(channels, key_list);
    // With keys {"0", "2"} this gives 9 + 2 = 11 entries, the last "Counts in Channel 2 ({name})".
    for (std::size_t i = 0; i < key_list.size(); ++i)
        out.push_back("Counts in Channel " + key_list[i] + " (" + names[i] + ")");
    return out;
}

std::vector<std::string> split_parameters(SplitListKind kind, const data::ChannelMap& channels,
                                          const std::vector<std::string>& key_list) {
    // The check counts keys, so any two or more keys enable the channel-dependent choices.
    const bool several_channels = key_list.size() >= 2;
    std::vector<std::string> out = {"None"};
    if (kind == SplitListKind::scatter) out.push_back("None - Heatmap");
    if (several_channels) out.push_back("Biotype");
    out.insert(out.end(), {"Chip #", "Lane", "FOV"});
    if (several_channels)
        for (const std::string& name : names_in_key_order(channels, key_list)) out.push_back(name + " Positivity");
    return out;
}


}  // namespace vesiq::analysis
