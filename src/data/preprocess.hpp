#pragma once
// Biotype classification and dataset means: the first step of every analysis run.
//
//   using namespace vesiq;
//   data::ChannelMap channels = data::make_channel_map("CD81", "CD63", "CD9");
//   data::PreProcessResult r = data::preProcess(clusters, samples, channels);
//   r.data                  // one row per cluster: + "Diameter (nm)", "Sample Name", "Chip #",
//                           //   population counts, "{name} Positivity", "Biotype", "EVs"
//   r.data_mean_by_dataset  // one row per dataset, "dataset" label column first
//   r.populations           // 0: CD81, 1: CD63, 2: CD9, 0 + 1: CD81 + CD63, ...
//   r.key_list              // {"0", "1", "2"}
//
// Inputs: the cluster table as loaded (the result-file columns plus "Lane" and "FOV"), the
// sample table ("Lane", "Sample Name", "Chip #"; a column with an empty heading is taken for
// row labels and ignored) and the channel map. The inputs are not changed, so a run can be
// repeated on the same tables.
//
// Cluster table after classification:
//   - the input columns in their order, with "Number of localisations" renamed to
//     "Number of localizations", "Discretised area (nm^2)" to "Discretized area (nm^2)" and
//     "Counts in Channel {k}" to "Counts in Channel {k} ({name})" for every named channel;
//   - then "Diameter (nm)" = 2 * sqrt(area / pi) (missing area: missing diameter);
//   - the sample table's columns that the cluster table lacks ("Sample Name", "Chip #"), by an
//     inner join on the columns both have ("Lane"): a cluster whose lane has no sample row is
//     dropped;
//   - one whole-number column per population, named by the population name: the number of
//     clusters of the row's dataset with that biotype;
//   - per channel "{name} Positivity": "Positive" / "Negative" / missing;
//   - "Biotype": the population name of the channels the cluster is positive for ("" for none;
//     a missing positivity counts as not positive), and "EVs": the clusters of the row's dataset.
//   Rows are grouped by the last channel's positivity: "Negative", then "Positive", then
//   missing; within a group they keep the order of the cluster table.
//
// Dataset means table, one row per dataset in character-code order of the name (FOV10 before
// FOV2): "dataset", the eight shape means, "Counts in Channel {k} ({name})" means, population
// counts, "Diameter (nm)" mean, then "FOV", "Lane", "Chip #", "Sample Name", "EVs",
// "dataset id" (first non-missing value), and with two or three channels "{name} Merge" for
// every channel (clusters positive for it, whole number) followed by "{name} Merge %"
// (100 * Merge / EVs). Means leave missing values out.
//
// Everything is checked before anything is computed; PreProcessError names the column or the
// channel: no channel, a needed column absent, a column to be averaged holding text, a
// positivity column holding text, channel names that repeat or would make a column name that
// is already taken.

#include <stdexcept>
#include <string>
#include <vector>

#include "data/channels.hpp"
#include "data/populations.hpp"
#include "table/table.hpp"

namespace vesiq::data {

class PreProcessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PreProcessResult {
  table::Table data;                  ///< the cluster table after classification
  table::Table data_mean_by_dataset;  ///< the dataset means table
  PopulationMap populations;
  std::vector<std::string> key_list;
};

PreProcessResult preProcess(const table::Table& clusters, const table::Table& samples,
                            const ChannelMap& channels);
// The same, taking the cluster table over: its columns are let go one by one while the
// classified table is built, so that memory holds little more than one of the two. (A copy
// of a table shares its columns: a caller that keeps its own copy keeps it unchanged.) When
// the run is refused (PreProcessError), `clusters` is as it was.
PreProcessResult preProcess(table::Table&& clusters, const table::Table& samples,
                            const ChannelMap& channels);

// Which columns of the classified cluster table a caller will read. A run that reads only a
// few of them (a headless run without custom figures reads what the workbook reads) names
// them, and the others are never made: columns of the cluster table that classification does
// not read are not copied, and the per-cluster columns it adds are not built. Everything is
// checked as for the whole table; the dataset means table, the population map and key_list
// are the same. Names that the classified table does not have are left out.
struct ClassifiedColumns {
  std::vector<std::string> names;  // as the classified table names them
};
PreProcessResult preProcess(table::Table&& clusters, const table::Table& samples,
                            const ChannelMap& channels, const ClassifiedColumns& wanted);

}  // namespace vesiq::data
