#pragma once
// What the Experiment Details window hands on at Go: the order context, ten
// items in their fixed order. The Sample Order window receives it whole; the
// analysis run receives the same items with no sample order.
//
//   window.set_sample_order_handler([&](ui::OrderParams p) { open_sample_order(std::move(p)); });
//   window.set_run_handler([&](ui::OrderParams p) { start_run(std::move(p), {}); });

#include <cstdint>
#include <string>

#include "data/channels.hpp"
#include "data/palettes.hpp"
#include "table/table.hpp"

namespace vesiq::ui {

struct OrderParams {
    // The cluster table as loaded, less the clusters of the excluded lanes.
    table::Table clusters;
    data::ChannelMap channels;
    // The start window's path field as it read at Go.
    std::string folder;
    // "Resolution (DPI)" of every figure file of the run.
    int resolution_dpi = 300;
    // "Black" selects the dark figure style; any other text the light one.
    std::string color_mode;
    bool svg = false;
    // Name of the Tk photo image of the logo, for "-image" in later windows.
    std::string logo;
    // The sample table of the included lanes, in lane-list order: the label
    // column "" (the lane), then "Lane", "Sample Name" (text) and "Chip #"
    // (whole number).
    table::Table samples;
    bool show_graphs = true;
    data::Palettes palettes;
};

}  // namespace vesiq::ui
