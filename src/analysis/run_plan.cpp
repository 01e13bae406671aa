/*
 * Turns the user's lane choices into the inputs of one analysis run. The constructor builds the
 * sample table of every lane and records the lanes whose entry is not included, and every later
 * method reads those two. samples() and set_order() check a plotting order against the distinct
 * sample names of the included lanes. inputs() filters the sample and cluster tables by the
 * excluded lanes and copies the source settings, the request's options and the stored order into a
 * RunInputs. set_order() therefore has to run before inputs() for the order to reach the run.
 */
#include "analysis/run_plan.hpp"

#include <iostream>
#include <set>
#include <stdexcept>

#include "base/quoted_list.hpp"

namespace vesiq::analysis {

RunPlan::RunPlan(RunSource source, RunPlanRequest request)
    : source_(std::move(source)),
      request_(std::move(request)),
      all_samples_(data::make_sample_table(request_.lanes, request_.keep_lane_names)) {
    // The request's lane order is kept, so excluded() and the manifest's excluded_lanes list lanes
    // in that order.
    for (const data::LaneEntry& e : request_.lanes)
        if (!e.include) excluded_.push_back(e.lane);
}

std::vector<std::string> RunPlan::samples() const {
    // Excluded lanes are removed first, so a name found only on left-out lanes is not a sample of
    // the run.
    const table::Table included = data::without_lanes(all_samples_, excluded_);
    const table::Column& names = included.col("Sample Name");
    std::vector<std::string> out;
    std::set<std::string> seen;
    // The set drops repeats: two lanes named S1 yield S1 once, at the first lane's position.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (seen.insert(names.format(i)).second) out.push_back(names.format(i));
    return out;
}

void RunPlan::write_sample_file() const { data::write_sample_file(all_samples_, source_.folder); }

void RunPlan::announce_exclusions() const {
    for (const std::string& lane : excluded_) std::cout << "deleting lane " << lane << '\n';
    std::cout.flush();
}

void RunPlan::set_order(std::vector<std::string> order) {
    const std::vector<std::string> run = samples();
    const std::set<std::string> of_run(run.begin(), run.end());
    std::set<std::string> given;
    for (const std::string& s : order) {
        // The message quotes every sample of the run, so the user sees the valid names.
        if (!of_run.contains(s))
            throw std::runtime_error("no sample '" + s + "' in the run (samples: " +
                                     base::quoted_list({of_run.begin(), of_run.end()}) + ")");
        if (!given.insert(s).second) throw std::runtime_error("sample '" + s + "' given twice");
    }
    // Every given name has passed both checks, so a smaller count means some samples are absent;
    // e.g. run {S1,S2,S3} given {S2,S1} reports S3 as missing.
    if (given.size() != of_run.size()) {
        std::vector<std::string> missing;
        for (const std::string& s : of_run)
            if (!given.contains(s)) missing.push_back(s);
        throw std::runtime_error("every sample of the run must be given once; missing " + base::quoted_list(missing));
    }
    // The order is stored only after every check passes, so a call that throws leaves the previous
    // order in place.
    order_ = std::move(order);
}

void RunPlan::check_included() const {
    // Only counts are compared: excluded_ has one entry per non-included row. An empty lane list
    // (0 == 0) also throws.
    if (excluded_.size() == request_.lanes.size()) throw std::runtime_error("no lane is included");
}

RunInputs RunPlan::inputs(table::Table clusters) const {
    check_included();
    RunInputs in;
    in.samples = data::without_lanes(all_samples_, excluded_);
    // With no exclusions the loaded table is moved in whole instead of being filtered into a new
    // table.
    in.clusters = excluded_.empty() ? std::move(clusters) : data::without_lanes(clusters, excluded_);
    in.channels = source_.channels;
    in.output.folder = source_.folder;
    in.output.resolution_dpi = request_.resolution_dpi;
    in.output.color_mode = source_.color_mode;
    in.output.svg = source_.svg;
    in.logo = request_.logo;
    in.show_graphs = request_.show_graphs;
    in.standard_outputs = request_.standard_outputs;
    in.sample_statistics = request_.sample_statistics;
    in.output.palettes = source_.palettes;
    in.output.order = order_;
    in.choices = {.command = request_.command,
                  .excluded_lanes = excluded_,
                  .keep_lane_names = request_.keep_lane_names};
    return in;
}

}  // namespace vesiq::analysis
