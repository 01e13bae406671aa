/*
 * Maps each RunStep to its routine name and its status-line text through one table, indexed by the
 * enumerator's integer value.
 */
#include "analysis/run_steps.hpp"

namespace vesiq::analysis {

namespace {

struct StepWords {
    std::string_view name, text;
};

// In the order of the enumeration.
constexpr StepWords words[] = {
    {"preProcess", "Classifying the clusters"},
    {"lanelens", "Measuring the sample names"},
    {"clusterCount", "Drawing Cluster Counts by FOV"},
    {"stackedHists", "Drawing Biotype Distribution by Sample"},
    {"summaryStats", "Writing the summary workbook"},
    {"sampleStatistics", "Comparing the samples"},
    {"graph_params", "Preparing the plot windows"},
    {"mergedHists", "Drawing Marker Positivity by Sample"},
    {"manifest", "Writing the run manifest"},
    {"windows", "Opening the figure windows"},
};

}  // namespace

// The cast indexes words directly, so the table must keep exactly one row per enumerator, in
// declaration order.
std::string_view step_name(RunStep step) { return words[static_cast<int>(step)].name; }
std::string_view step_text(RunStep step) { return words[static_cast<int>(step)].text; }

}  // namespace vesiq::analysis
