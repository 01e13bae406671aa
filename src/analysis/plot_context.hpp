#pragma once
// The plot context (`graph_params`): what an analysis run hands to the plot
// parameter windows, eleven items in their fixed order.

#include <string>
#include <vector>

#include "analysis/run_inputs.hpp"
#include "data/channels.hpp"
#include "data/color_mode.hpp"
#include "data/palettes.hpp"
#include "data/populations.hpp"
#include "figures/custom_run.hpp"
#include "table/table.hpp"

namespace vesiq::analysis {

struct PlotContext {
    table::Table data;  // the cluster table after classification
    data::ChannelMap channels;
    std::string folder;
    int resolution_dpi = 300;
    data::PopulationMap populations;
    data::ColorMode color_mode = data::ColorMode::white;
    bool svg = false;
    std::vector<std::string> key_list;
    std::string logo;
    SampleOrder order;
    data::Palettes palettes;

    // The part of every custom figure's request that comes from the run; it
    // refers to this context, which must outlive it.
    figures::CustomRun custom_run() const {
        return {.data = data,
                .resolution_dpi = resolution_dpi,
                .path = folder,
                .color_mode = color_mode,
                .svg = svg,
                .populations = populations,
                .order = order,
                .palettes = palettes};
    }
};

}  // namespace vesiq::analysis
