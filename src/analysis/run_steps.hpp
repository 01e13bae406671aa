#pragma once
// The steps of an analysis run, as values: each with the name of the routine
// it runs (what a failure's diagnostic starts with, "clusterCount: ...") and
// the plain words the windows' status line and vesiq-batch --progress show.
//
//   for (RunStep s : run_steps) std::cout << step_text(s);   // "Classifying the clusters", ...

#include <functional>
#include <string_view>

namespace vesiq::analysis {

enum class RunStep {
    preProcess,    // classification and the dataset means table
    lanelens,      // lengths of the sample names
    clusterCount,  // "Cluster Counts by FOV"
    stackedHists,  // "Biotype Distribution by Sample" and its normalised version
    summaryStats,  // the summary workbook
    sampleStatistics,  // "Sample Statistics {date time}.xlsx", tests between samples
    graph_params,  // the plot context for the plot parameter windows
    mergedHists,   // "Marker Positivity by Sample", two or three channels only
    manifest,      // the run manifest
    windows,       // the windows: the figures' viewers and the scatter window (not a computing step)
};

// The computing steps, in the order a run takes them.
inline constexpr RunStep run_steps[] = {RunStep::preProcess,   RunStep::lanelens,     RunStep::clusterCount,
                                        RunStep::stackedHists, RunStep::summaryStats, RunStep::sampleStatistics,
                                        RunStep::graph_params, RunStep::mergedHists,  RunStep::manifest};

// The routine's name: "preProcess", "clusterCount", ..., "windows".
std::string_view step_name(RunStep step);
// What is being done, for a person: "Drawing Cluster Counts by FOV".
std::string_view step_text(RunStep step);

// Told when each step starts (done = false) and ends (done = true).
using StepObserver = std::function<void(RunStep step, bool done)>;

}  // namespace vesiq::analysis
