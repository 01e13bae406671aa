#pragma once
// The three standard figures of every analysis run, in the order the run
// draws them, and the conventions they share.
//
//   clusterCount    cluster_count.hpp   "Cluster Counts by FOV"
//   stackedHists    stacked_hists.hpp   "Biotype Distribution by Sample" and its
//                                       normalised version; adds the " Norm" columns
//   mergedHists     merged_hists.hpp    "Marker Positivity by Sample" and its
//                                       normalised version (two or three channels)
//
// Conventions: sample_order.hpp (sample order), colours.hpp (palette rules and
// the contrast colour), sample_stats.hpp (per-sample mean and population
// standard deviation), figure_size.hpp (sizes, label rotation),
// output_files.hpp (file names, SVG before PNG), norm_columns.hpp. Each
// routine also stages its files without putting them in place
// (stage_cluster_count, ...; staged_files.hpp), for a run that draws its
// figures side by side.

#include "figures/cluster_count.hpp"
#include "figures/colours.hpp"
#include "figures/figure_error.hpp"
#include "figures/figure_size.hpp"
#include "figures/merged_hists.hpp"
#include "figures/norm_columns.hpp"
#include "figures/output_files.hpp"
#include "figures/sample_order.hpp"
#include "figures/sample_stats.hpp"
#include "figures/stacked_hists.hpp"
#include "figures/staged_files.hpp"
