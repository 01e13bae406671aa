#pragma once
// The three standard figures of every analysis run, in the order the run
// draws them, and the conventions they share.
//
//   clusterCount    cluster_count.hpp   "Cluster Counts by FOV"
//   stackedHists    stacked_hists.hpp   "Biotype Distribution by Sample" or its
//                                       normalised version (after add_norm_columns)
//   mergedHists     merged_hists.hpp    "Marker Positivity by Sample" or its
//                                       normalised version (two or three channels)
//
// Each routine takes the run's output settings (output_settings.hpp) and a
// request of its own, and stages its files (staged_files.hpp) for the run to
// put in place in its order; the run draws them side by side.
// Conventions: sample_order.hpp (sample order), colours.hpp (palette rules and
// the contrast colour), sample_stats.hpp (per-sample mean and population
// standard deviation), figure_size.hpp (sizes, label rotation),
// output_files.hpp (file names, SVG before PNG), norm_columns.hpp.

#include "figures/cluster_count.hpp"
#include "figures/colours.hpp"
#include "figures/figure_error.hpp"
#include "figures/figure_size.hpp"
#include "figures/merged_hists.hpp"
#include "figures/norm_columns.hpp"
#include "figures/output_files.hpp"
#include "figures/output_settings.hpp"
#include "figures/sample_order.hpp"
#include "figures/sample_stats.hpp"
#include "figures/stacked_hists.hpp"
#include "figures/staged_files.hpp"
