#pragma once
// The marker positivity figures: for each sample a group of bars side by side,
// one per channel, each the mean over the sample's fields of view of the EVs
// positive for that channel (whatever else they carry), with a
// one-standard-deviation error bar.
//
//   std::string png = mergedHists(means, channels, folder, lanelens, 300, ColorMode::white, false,
//                                 std::nullopt, palettes);
//   // writes "Marker Positivity by Sample" then "Normalized Marker Positivity by Sample"
//   // (each SVG first when asked for, then PNG, then "_data.csv"), whole figures, not cropped;
//   // png == folder + "/Normalized Marker Positivity by Sample.png"
//
// Reads "{channel} Merge" (count version) and "{channel} Merge %" (normalised
// version) and "Sample Name"; changes nothing in the table. Channel k takes
// sample palette colour k; the bar of channel k of sample s is centred at
// s + 0.3 k and the sample's name stands at s + 0.3. The legend lists the
// channels from the last to the first.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "data/channels.hpp"
#include "data/color_mode.hpp"
#include "data/palettes.hpp"
#include "figures/sample_order.hpp"
#include "figures/staged_files.hpp"
#include "figures/stacked_hists.hpp"
#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

inline constexpr const char* marker_positivity_name = "Marker Positivity by Sample";
inline constexpr const char* normalized_marker_positivity_name = "Normalized Marker Positivity by Sample";

std::string mergedHists(const table::Table& data_mean_by_dataset, const data::ChannelMap& channels,
                        const std::string& path, std::span<const std::size_t> lanelens, int resolution_dpi,
                        data::ColorMode color_mode, bool svg, const OrderList& order,
                        const data::Palettes& palettes);

// The files of one version as mergedHists writes them (figure, then its
// numbers), staged (staged_files.hpp) instead of put in place.
void stage_marker_positivity(StagedFiles& out, const table::Table& data_mean_by_dataset, Measure measure,
                             const data::ChannelMap& channels, const std::string& path,
                             std::span<const std::size_t> lanelens, int resolution_dpi, data::ColorMode color_mode,
                             bool svg, const OrderList& order, const data::Palettes& palettes);

// One version as mergedHists saves it, laid out. With `drawn`, also its bars
// (figure_data.hpp; series column "Channel"), channel by channel.
plot::Figure marker_positivity_figure(const table::Table& data_mean_by_dataset, Measure measure,
                                      const data::ChannelMap& channels, std::span<const std::size_t> lanelens,
                                      int resolution_dpi, data::ColorMode color_mode, const OrderList& order,
                                      const data::Palettes& palettes, table::Table* drawn = nullptr);

}  // namespace vesiq::figures
