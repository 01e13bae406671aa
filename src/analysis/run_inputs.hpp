#pragma once
// The inputs of one analysis run, as the Experiment Details window (no sample
// order) or the Sample Order window (with one) hand them over.
//
//   analysis::RunInputs in;
//   in.clusters = std::move(loaded.clusters);      // less the excluded lanes
//   in.samples = data::make_sample_table(entries, false);
//   in.channels = data::make_channel_map("CD81", "CD63", "CD9");
//   in.output.folder = "/data/run1";
//   in.output.order = std::vector<std::string>{"S2", "S1"};   // std::nullopt: natural order

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/channels.hpp"
#include "data/load_files.hpp"
#include "figures/output_settings.hpp"
#include "table/table.hpp"

namespace vesiq::analysis {

// What the user chose beyond the other inputs, recorded in the run manifest.
struct RunChoices {
    // The command line of a headless run, program name first; empty for a
    // run from the windows.
    std::vector<std::string> command;
    // Lanes left out in the Experiment Details window (or by --exclude).
    std::vector<std::string> excluded_lanes;
    bool keep_lane_names = false;
};

struct RunInputs {
    // The cluster table as loaded, less the clusters of the excluded lanes.
    table::Table clusters;
    data::ChannelMap channels;
    // Where and how every output is written: the results folder (the one
    // that was loaded; every output file goes to folder + "/" + name), the
    // resolution, the color mode, SVG copies, the sample order and the
    // palettes. The populations are the run's to add once it has classified
    // the clusters.
    figures::OutputSettings output;
    // Name of the Tk photo image of the logo, handed on to the plot parameter
    // windows; the computing steps do not use it.
    std::string logo;
    // The sample table of the included lanes, in lane-list order: the label
    // column "" (the lane), then "Lane", "Sample Name" (text) and "Chip #"
    // (whole number).
    table::Table samples;
    // "Show Graphs?": viewers for the standard figures after the run.
    bool show_graphs = true;
    // The standard figures and the workbook (steps 3, 4, 5 and 7). Without
    // them the run classifies and builds the plot context only, for custom
    // figures (vesiq-batch --no-standard); before_writing is still called.
    bool standard_outputs = true;
    // "Sample statistics": the tests between samples, "Sample Statistics
    // {date time}.xlsx", written with the standard outputs when the run has
    // two samples or more.
    bool sample_statistics = true;
    // The classified cluster table kept for custom figures after the run
    // (RunResult::graph_params.data). A headless run without custom figures
    // keeps none: only the columns the workbook reads are made, and they are
    // let go as soon as the workbook's tables are computed, before the
    // figures are drawn; graph_params.data is then empty.
    bool keep_cluster_table = true;
    // Called once the classification has succeeded and everything the
    // figures and the workbook need has been checked, just before the first
    // file is written (the headless run writes "sample_name.csv" here).
    std::function<void()> before_writing;
    RunChoices choices;
    // The input files as loading read them (data::LoadedResults::inputs). The run hashes the
    // files for its manifest and compares: a file written to, added or removed since it was
    // read stops the run before anything is written, so that the manifest never vouches for
    // bytes that were not analysed. Empty: not known, the files are hashed as they are.
    std::vector<data::FileStamp> inputs_as_read;
};

}  // namespace vesiq::analysis
