#pragma once
// The plot context (`graph_params`): what an analysis run hands to the plot
// parameter windows - the classified cluster table, the channels, the run's
// output settings (with the populations of its classification), key_list and
// the logo.

#include <string>
#include <vector>

#include "data/channels.hpp"
#include "figures/custom_run.hpp"
#include "figures/output_settings.hpp"
#include "table/table.hpp"

namespace vesiq::analysis {

struct PlotContext {
    table::Table data;  // the cluster table after classification
    data::ChannelMap channels;
    figures::OutputSettings output;
    std::vector<std::string> key_list;
    std::string logo;

    // The part of every custom figure's request that comes from the run; it
    // refers to this context, which must outlive it.
    figures::CustomRun custom_run() const { return {.data = data, .output = output}; }
};

}  // namespace vesiq::analysis
