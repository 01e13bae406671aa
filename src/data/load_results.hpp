#pragma once
// Results loading: what Go in the start window does before the Experiment Details window opens.
//
//   data::LoadRequest req{.folder = "/data/run1", .channel0 = "CD81", .channel1 = "CD63",
//                         .channel2 = "CD9", .color_mode = ColorMode::black, .svg = false};
//   data::LoadedResults r = data::load_results(req);     // throws LoadError (or a TableError
//                                                          // naming file, line and column)
//   r.lanes       // lane list, in order of first occurrence in the sorted cluster table
//   r.channels    // channel map {"0": CD81, "1": CD63, "2": CD9}
//   r.clusters    // cluster table as loaded: all result-file columns + "Lane", "FOV"
//   r.palettes    // from the first *.json of the folder, or the built-in palettes
//   r.prefill     // rows of an earlier "sample_name.csv" (load_prefill.hpp), or empty
//   r.prefill_problem  // why an existing "sample_name.csv" could not be read, or ""
//
// Steps, in order: find the "*results_batch.csv" files (listing order, no subfolders, no
// dot-files); read them into one table (column union); drop rows whose cells are all missing;
// choose the palettes; sort the rows by "dataset" (character codes, stable); choose the FOV or
// posXY scheme by the first row read and add "Lane" and "FOV"; renumber repeated acquisitions
// (load_renumber.hpp); build the channel map and the lane list; read the prefill.
//
// The color mode is only carried along: each figure takes its style from the
// mode it is given.

#include <string>
#include <vector>

#include "data/channels.hpp"
#include "data/color_mode.hpp"
#include "data/load_error.hpp"
#include "data/load_files.hpp"
#include "data/palettes.hpp"
#include "table/table.hpp"

namespace vesiq::data {

struct LoadRequest {
    std::string folder;  // the text of the path field
    std::string channel0, channel1, channel2;
    ColorMode color_mode = ColorMode::white;
    bool svg = false;
};

struct LoadedResults {
    std::string folder;  // the folder the results were read from, as requested: every output goes there
    std::vector<std::string> lanes;
    ChannelMap channels;
    table::Table clusters;
    ColorMode color_mode = ColorMode::white;
    bool svg = false;
    Palettes palettes;
    table::Table prefill;
    // Why an existing "sample_name.csv" could not be read (it names the file and line); empty
    // when it was read or there is none. The prefill is then empty. The headless run stops on
    // it; the Experiment Details window reports it and keeps the file as "sample_name.csv.bak"
    // before its Go writes a new one.
    std::string prefill_problem;
    // Dataset names left as one dataset although they carry several ids (no field-of-view part).
    std::vector<std::string> unresolved_datasets;
    // The result files and the palette file as they were read (unchanged while they were: a
    // file written to meanwhile stops the loading). The run compares them with the files it
    // hashes for its manifest (analysis::RunInputs::inputs_as_read).
    std::vector<FileStamp> inputs;
};

LoadedResults load_results(const LoadRequest& request);

}  // namespace vesiq::data
