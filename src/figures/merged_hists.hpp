#pragma once
// The marker positivity figures: for each sample a group of bars side by side,
// one per channel, each the mean over the sample's fields of view of the EVs
// positive for that channel (whatever else they carry), with a
// one-standard-deviation error bar.
//
//   StagedFiles files;
//   for (Measure m : {Measure::counts, Measure::percentages})
//     mergedHists(files, settings, {.means = means, .measure = m, .channels = channels, .lanelens = lens});
//   std::string png = files.commit();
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
#include "figures/output_settings.hpp"
#include "figures/staged_files.hpp"
#include "figures/stacked_hists.hpp"
#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

inline constexpr const char* marker_positivity_name = "Marker Positivity by Sample";
inline constexpr const char* normalized_marker_positivity_name = "Normalized Marker Positivity by Sample";

// What one version draws: the dataset means table (only read), which
// version, the channels and the lengths of the sample names.
struct MarkerRequest {
  const table::Table& means;
  Measure measure = Measure::counts;
  const data::ChannelMap& channels;
  std::span<const std::size_t> lanelens;
};

// Draws one version and stages its files (figure, then its numbers;
// staged_files.hpp) for settings.folder.
void mergedHists(StagedFiles& out, const OutputSettings& settings, const MarkerRequest& request);

// One version as mergedHists saves it, laid out. With `drawn`, also its bars
// (figure_data.hpp; series column "Channel"), channel by channel.
plot::Figure marker_positivity_figure(const OutputSettings& settings, const MarkerRequest& request,
                                      table::Table* drawn = nullptr);

}  // namespace vesiq::figures
