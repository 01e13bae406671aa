#pragma once
// Statistics between samples: for every quantity of the replicate values
// (replicates.hpp), tests over all samples and between every pair of them,
// written as the workbook "Sample Statistics {date time}.xlsx" beside the
// summary workbook, with the same timestamp.
//
//   Replicates r = replicate_values(...);
//   SampleStatistics s = sample_statistics(r);
//   s.omnibus[q].welch.p, s.pairwise[q][k].welch_p_holm   // q: quantity, k: pair
//   write_sample_statistics(sample_statistics_sheets(r, s), folder, when);
//
// Omnibus, per quantity: Welch's one-way ANOVA and Kruskal-Wallis; then a
// Benjamini-Hochberg q over the Welch p of every quantity of the run.
// Pairwise, every pair (a, b) with a before b in the run's order: Welch's t
// with the difference of means (a - b) and its 95% confidence interval,
// Hedges' g, Dunn's z on the ranks of every sample's replicates together;
// the Welch p and the Dunn p each Holm-adjusted over the pairs of the
// quantity. Where a test cannot be done its cells stay empty and the "Note"
// column says why.
//
// Sheets: "Read Me", "Replicates", "Omnibus", "Pairwise".

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/replicates.hpp"
#include "figures/superplots.hpp"
#include "stats/group_tests.hpp"
#include "workbook/sheet_table.hpp"

namespace vesiq::analysis {

// The "Unit" of every row.
inline constexpr const char* lane_unit_text = "Lane";
inline constexpr const char* fov_unit_text = "FOV (pseudo-replicates: fewer than 2 lanes in a sample)";

struct OmnibusResult {
    std::vector<std::size_t> n;  // replicates per sample
    std::vector<stats::MeanCi> mean;  // per sample: the replicates' mean and its 95% CI
    stats::WelchAnova welch;
    stats::Kruskal kruskal;
    double bh_q;
    std::string note;
};

struct PairwiseResult {
    std::size_t a, b;  // sample positions, a < b
    std::size_t n_a, n_b;
    double mean_a, mean_b;
    stats::WelchT welch;
    double hedges_g;
    double welch_p_holm;
    stats::Dunn dunn;
    double dunn_p_holm;
    std::string note;
};

struct SampleStatistics {
    std::vector<OmnibusResult> omnibus;                // per quantity
    std::vector<std::vector<PairwiseResult>> pairwise;  // per quantity, per pair
};

SampleStatistics sample_statistics(const Replicates& replicates);

std::vector<workbook::SheetTable> sample_statistics_sheets(const Replicates& replicates,
                                                           const SampleStatistics& statistics);

// "Sample Statistics {timestamp}.xlsx", the timestamp as the summary
// workbook's ("Summary Statistics {timestamp}.xlsx").
std::string sample_statistics_file_name(std::chrono::system_clock::time_point when);

// Writes the sheets atomically into the folder; returns the path written.
std::filesystem::path write_sample_statistics(const std::vector<workbook::SheetTable>& sheets,
                                              const std::string& folder,
                                              std::chrono::system_clock::time_point when);

// What "Sample SuperPlots" draws: its key quantities ("EVs per FOV" and each
// biotype's percentage, the first `panels` quantities), their FOV values and
// lane means, each sample's mean and 95% CI, and the Holm-adjusted Welch p of
// every pair, as the tests computed them. The request's look (resolution,
// colour mode, SVG, palettes) is taken from `look`.
figures::SuperPlotRequest superplot_request(const Replicates& replicates, const SampleStatistics& statistics,
                                            std::size_t panels, const figures::SuperPlotRequest& look);

// The step of the analysis run: the replicate values of the dataset means
// table (with its " Norm" columns), the tests and the file, then the figure
// "Sample SuperPlots" drawn from them with the look of `look` (its samples
// and panels are filled here). With a single sample nothing is written: a
// warning says why and the path is empty. `order`: the user's sample order,
// or none (natural order).
std::filesystem::path sampleStatistics(const table::Table& data_mean_by_dataset,
                                       const data::PopulationMap& populations, const data::ChannelMap& channels,
                                       const std::vector<std::string>& key_list, const table::Table& sample_table,
                                       const std::optional<std::vector<std::string>>& order,
                                       const std::string& folder, std::chrono::system_clock::time_point when,
                                       const figures::SuperPlotRequest& look);

// Why a run gets no statistics between samples ("" when it does): a single sample.
std::string why_no_sample_statistics(std::size_t samples);

}  // namespace vesiq::analysis
