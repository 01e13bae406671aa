#pragma once
// The computing steps of an analysis run, shared by the windows and the
// headless command. In order:
//   1. preProcess      classification and the dataset means table
//   2. lanelens        lengths of the sample names
//   3. clusterCount    "Cluster Counts by FOV"
//   4. stackedHists    "Biotype Distribution by Sample" and its normalised
//                      version; adds the " Norm" columns to the means table
//   5. summaryStats    the workbook "Summary Statistics {date time}.xlsx"
//      sampleStatistics  "Sample Statistics {date time}.xlsx", the tests
//                      between samples (sample_statistics.hpp), unless
//                      RunInputs::sample_statistics is off
//   6. graph_params    the plot context for the plot parameter windows
//   7. mergedHists     "Marker Positivity by Sample" and its normalised
//                      version, with two or three channels only
// Each figure gets its numbers beside it ("..._data.csv"). Last, the run
// manifest "Run Manifest {date time}.json" (manifest.hpp) lists the inputs,
// the choices and every file written, with their SHA-256.
// The viewers and the plot parameter windows (what the windows do after
// these steps) are left to the caller. Without standard outputs
// (RunInputs::standard_outputs false) only steps 1, 2 and 6 run, then the
// manifest.
//
//   analysis::RunResult r = analysis::run_analysis(inputs);
//   r.cluster_counts_png  // folder + "/Cluster Counts by FOV.png"
//   r.graph_params.data   // the classified cluster table (none without
//                         // RunInputs::keep_cluster_table)
//
// The standard figures are drawn as tasks of the executor (base/executor.hpp) from
// before step 3 on, beside the other steps; each figure step waits for its
// figures and puts their files in place, so files, steps and failures come
// in the order above as if the figures were drawn one after another.
//
// Before step 3 writes anything, what can be known beforehand is checked: the
// palette against the populations and channels, every standard figure's pixel
// size at the run's resolution, every text of the workbook against its cell
// limit. Such a failure names the step that would have failed and leaves no
// file behind. A failing step stops the run: RunError whose message starts
// with the step's name ("stackedHists: ..."). Files written by earlier steps
// remain.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/plot_context.hpp"
#include "analysis/run_error.hpp"
#include "analysis/run_inputs.hpp"
#include "analysis/run_steps.hpp"

namespace vesiq::analysis {

struct RunResult {
    std::string cluster_counts_png;  // step 3
    std::string biotype_png;         // step 4, the normalised figure
    std::string marker_png;          // step 7, the normalised figure; "" with one channel
    std::filesystem::path workbook;  // step 5
    std::filesystem::path sample_statistics;  // after step 5; empty when not written
    PlotContext graph_params;        // step 6
    std::filesystem::path manifest;  // written last
    std::vector<std::string> outputs;  // names of the files written, in the results folder
};


// Told of each figure of RunResult (cluster_counts_png, biotype_png,
// marker_png) as soon as its file is written, while the run goes on: the
// windows start reading it for its viewer then.
using FigureObserver = std::function<void(const std::string& png)>;

// Takes the inputs over: the cluster table as loaded is let go of as soon as
// it is classified, so that the two never need memory at once for longer
// than step 1 (move the inputs in; a copy works as well).
RunResult run_analysis(RunInputs in, const StepObserver& observer = {}, const FigureObserver& on_figure = {});

}  // namespace vesiq::analysis
