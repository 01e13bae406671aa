#pragma once
// The replicate values behind the statistics between samples: for every
// quantity, one value per field of view (a row of the dataset means table),
// then one per lane, the mean of its fields of view.
//
//   Replicates r = replicate_values(means, populations, channels, key_list, samples, order);
//   r.lane_unit                  // every sample has at least two lanes
//   r.quantities[0].name         // "EVs per FOV"
//   r.quantities[0].samples[i]   // the lanes of r.samples[i], each with its FOV values
//   r.quantities[0].values(i, r.lane_unit)   // what the tests take for sample i
//
// The quantities, in this order, each read from one column of the dataset
// means table, so that they are the numbers the workbook and the figures show:
//   "EVs per FOV"                   "EVs"
//   "{population} (% of EVs)"       "{population} Norm", per population in
//                                   population-map order (the biotype
//                                   distribution figure's percentages; the
//                                   " Norm" columns must be there)
//   "{channel} Positivity (%)"      "{channel} Merge %", per channel in
//                                   key-list order, with two or three channels
//                                   (with one channel the single biotype is
//                                   the channel's positivity)
//   "Mean {parameter}"              the column named by the plotting parameter
//                                   (plot_vocabulary.hpp): the FOV's mean
//
// Samples stand in the run's order (the figures' sample order); lanes within
// a sample in the order of the sample table, fields of view in the table's
// order. A missing FOV value is left out, and a lane without any value with
// it.
//
// The replicate is the lane when every sample has at least two lanes; else
// each field of view counts as a replicate of its own (a pseudo-replicate:
// fields of view of one lane are not independent).

#include <cstddef>
#include <string>
#include <vector>

#include "data/channels.hpp"
#include "data/populations.hpp"
#include "table/table.hpp"

namespace vesiq::analysis {

struct LaneReplicate {
    std::string lane;
    double chip = 0;                  // "Chip #" of the lane (NaN when unknown)
    std::vector<double> fov_values;   // one per field of view with a value
    double mean = 0;                  // the mean of fov_values
};

struct QuantityReplicates {
    std::string name;  // "EVs per FOV", "CD81 (% of EVs)", ...
    // One per sample of Replicates::samples, in that order: its lanes.
    std::vector<std::vector<LaneReplicate>> samples;

    // The replicate values of sample i: its lane means, or every FOV value.
    std::vector<double> values(std::size_t sample, bool lane_unit) const;
};

struct Replicates {
    std::vector<std::string> samples;  // in run order
    bool lane_unit = false;
    std::vector<QuantityReplicates> quantities;
};

// `samples`: the sample names in the run's order. `sample_table`: the sample
// table of the included lanes (its "Lane" column gives the lane order).
Replicates replicate_values(const table::Table& data_mean_by_dataset, const data::PopulationMap& populations,
                            const data::ChannelMap& channels, const std::vector<std::string>& key_list,
                            const table::Table& sample_table, const std::vector<std::string>& samples);

}  // namespace vesiq::analysis
