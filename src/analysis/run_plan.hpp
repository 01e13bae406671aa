#pragma once
// The run plan: what a Go of the Experiment Details window, or vesiq-batch's
// run options, decide about the folder that was loaded. Both front ends build
// one and hand its inputs to the analysis run, so that the sample table,
// "sample_name.csv", the exclusions, the sample order and the run's inputs
// have one home.
//
//   analysis::RunPlan plan(RunSource::of(loaded), {.lanes = entries, .keep_lane_names = false, .resolution_dpi = 300});
//   plan.write_sample_file();          // folder + "/sample_name.csv", every lane
//   plan.announce_exclusions();        // "deleting lane B2_" for each lane left out
//   plan.set_order({"S2", "S1"});      // every sample of the run once
//   analysis::RunInputs in = plan.inputs(std::move(loaded.clusters));
//
// The folder is the one the results were loaded from: what a start window's
// path field reads later does not move the run's files.

#include <span>
#include <string>
#include <vector>

#include "analysis/run_inputs.hpp"
#include "data/load_results.hpp"
#include "data/sample_table.hpp"

namespace vesiq::analysis {

// What a plan takes from the loaded folder besides its tables.
struct RunSource {
    std::string folder;
    data::ChannelMap channels;
    data::ColorMode color_mode = data::ColorMode::black;
    bool svg = false;
    data::Palettes palettes;

    static RunSource of(const data::LoadedResults& loaded) {
        return {loaded.folder, loaded.channels, loaded.color_mode, loaded.svg, loaded.palettes};
    }
};

struct RunPlanRequest {
    std::vector<data::LaneEntry> lanes;  // every lane of the folder, as the user left its row
    bool keep_lane_names = false;
    int resolution_dpi = 300;
    bool show_graphs = true;
    bool standard_outputs = true;
    bool sample_statistics = true;
    std::vector<std::string> command = {};  // a headless run's command line, for the run manifest
    std::string logo = {};                  // the windows' logo image, handed on to the plot windows
};

class RunPlan {
public:
    // Builds the sample table of every lane. Throws data::EntryError naming
    // the lane whose chip field holds no number.
    RunPlan(RunSource source, RunPlanRequest request);

    const std::string& folder() const { return source_.folder; }
    // The lanes left out, in lane order.
    const std::vector<std::string>& excluded() const { return excluded_; }
    // The sample names of the included lanes, each once, in lane order.
    std::vector<std::string> samples() const;

    // Writes "sample_name.csv" into the folder.
    void write_sample_file() const;
    // "deleting lane {lane}" on standard output for each lane left out.
    void announce_exclusions() const;
    // The user's plotting order: every sample of the run exactly once. Throws
    // std::runtime_error naming a sample that is not in the run, one given
    // twice, or those missing.
    void set_order(std::vector<std::string> order);

    // Throws std::runtime_error "no lane is included" when every lane is left out.
    void check_included() const;
    // The run's inputs, taking the cluster table as loaded and removing the
    // clusters of the lanes left out. Throws as check_included().
    RunInputs inputs(table::Table clusters) const;

private:
    RunSource source_;
    RunPlanRequest request_;
    table::Table all_samples_;
    std::vector<std::string> excluded_;
    figures::OrderList order_;
};

}  // namespace vesiq::analysis
