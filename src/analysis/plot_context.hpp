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
};

}  // namespace vesiq::analysis
