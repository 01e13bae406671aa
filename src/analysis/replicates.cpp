/*
 * Turns the dataset means table into replicate values for every quantity, sample and lane. The
 * rows are grouped once into ordered lanes per sample (by_sample). Then, for each quantity, its
 * column is read, and every lane keeps its non-missing FOV values and their mean. lane_unit is
 * decided from the lane counts of that shared grouping.
 */
#include "analysis/replicates.hpp"

#include <map>
#include <optional>

#include "analysis/plot_vocabulary.hpp"
#include "figures/norm_columns.hpp"
#include "figures/sample_order.hpp"
#include "figures/sample_stats.hpp"
#include "stats/descriptive.hpp"

namespace vesiq::analysis {

std::vector<double> QuantityReplicates::values(std::size_t sample, bool lane_unit) const {
    std::vector<double> out;
    // at() throws std::out_of_range for a sample index past the end.
    for (const LaneReplicate& lane : samples.at(sample)) {
        if (lane_unit)
            out.push_back(lane.mean);
        else
            out.insert(out.end(), lane.fov_values.begin(), lane.fov_values.end());
    }
    return out;
}

namespace {

struct Quantity {
    std::string name, column;
};

std::vector<Quantity> quantities(const data::PopulationMap& populations, const data::ChannelMap& channels,
                                 const std::vector<std::string>& key_list) {
    std::vector<Quantity> out = {{"EVs per FOV", "EVs"}};
    for (const data::Population& p : populations) out.push_back({p.name + " (% of EVs)", figures::norm_column(p.name)});
    // Positivity columns exist only with several channels; a key the channel map lacks is skipped.
    if (channels.size() > 1)
        for (const std::string& key : key_list)
            if (const std::string* name = data::channel_name(channels, key))
                out.push_back({*name + " Positivity (%)", *name + " Merge %"});
    for (const std::string& parameter : plotting_parameters(channels, key_list))
        out.push_back({"Mean " + parameter, parameter});
    return out;
}

}  // namespace

Replicates replicate_values(const table::Table& means, const data::PopulationMap& populations,
                            const data::ChannelMap& channels, const std::vector<std::string>& key_list,
                            const table::Table& sample_table, const std::vector<std::string>& samples) {
    Replicates out;
    out.samples = samples;

    // The lanes of each sample, in the sample table's order (a lane the table
    // lacks comes after, as first met), each with its rows.
    std::map<std::string, std::size_t, std::less<>> lane_position;
    // Empty cells are skipped, and emplace keeps the first position of a repeated lane: lanes A,
    // B, A give A=0, B=1.
    for (const auto& lane : figures::cell_texts(sample_table.col("Lane")))
        if (lane) lane_position.emplace(*lane, lane_position.size());
    const auto lanes = figures::cell_texts(means.col("Lane"));
    const std::vector<double> chips = means.col("Chip #").numbers();
    struct LaneRows {
        std::string lane;
        double chip;
        std::vector<std::size_t> rows;
    };
    std::vector<std::vector<LaneRows>> by_sample;
    for (const std::vector<std::size_t>& rows : figures::sample_rows(means, samples)) {
        std::map<std::size_t, LaneRows> ordered;  // by lane position
        std::map<std::string, std::size_t, std::less<>> unknown;
        for (std::size_t r : rows) {
            // A row without a lane is grouped under the empty name.
            const std::string lane = lanes[r].value_or("");
            std::size_t at;
            if (auto it = lane_position.find(lane); it != lane_position.end())
                at = it->second;
            else
                at = lane_position.size() + unknown.emplace(lane, unknown.size()).first->second;
            // The chip comes from the lane's first row; later rows do not change it.
            LaneRows& l = ordered.try_emplace(at, LaneRows{lane, chips[r], {}}).first->second;
            l.rows.push_back(r);
        }
        std::vector<LaneRows> sample_lanes;
        for (auto& [at, l] : ordered) sample_lanes.push_back(std::move(l));
        by_sample.push_back(std::move(sample_lanes));
    }

    for (const Quantity& q : quantities(populations, channels, key_list)) {
        // numbers() is indexed by row, matching the row indices held in by_sample.
        const std::vector<double> values = means.col(q.column).numbers();
        QuantityReplicates& quantity = out.quantities.emplace_back();
        quantity.name = q.name;
        for (const std::vector<LaneRows>& sample_lanes : by_sample) {
            std::vector<LaneReplicate>& lanes_out = quantity.samples.emplace_back();
            for (const LaneRows& l : sample_lanes) {
                LaneReplicate lane{.lane = l.lane, .chip = l.chip, .fov_values = {}, .mean = 0};
                for (std::size_t r : l.rows)
                    if (!stats::is_missing(values[r])) lane.fov_values.push_back(values[r]);
                // The lane is dropped for this quantity only, so one sample can have different
                // lane counts across quantities.
                if (lane.fov_values.empty()) continue;
                lane.mean = stats::mean(lane.fov_values);
                lanes_out.push_back(std::move(lane));
            }
        }
    }

    // Decided on the grouped rows, before any quantity drops a lane; no samples, or any sample
    // with fewer than two lanes, means each FOV counts as a replicate.
    out.lane_unit = !by_sample.empty();
    for (const std::vector<LaneRows>& sample_lanes : by_sample)
        if (sample_lanes.size() < 2) out.lane_unit = false;
    return out;
}

}  // namespace vesiq::analysis
