#pragma once
// Dataset renumbering: an acquisition saved under a dataset name that another acquisition (with
// another "dataset id") already uses gets a field-of-view number of its own.
//
// For each dataset name N (ascending, as the names stand before renumbering) with more than one
// distinct "dataset id": the smallest id keeps N; each further id, ascending, gets
//   k = 1 + the largest last digit of the "FOV" texts of N's lane (renamed rows included),
// and every row with that id has the last character of its dataset name and of its "FOV" text
// replaced by the decimal text of k ("Lane" stays). When the name or "FOV" text so made is
// already taken by a dataset of the lane (including names given earlier in this renumbering),
// k grows by one until both are free, so two acquisitions never share a name or a "FOV".
//
//   std::vector<Renaming> done = renumber_datasets(clusters);   // needs "dataset",
//                                                                // "dataset id", "Lane", "FOV"
//
// A name without a field-of-view part that carries several ids cannot be renumbered; it is left
// alone and reported in Renumbering::unresolved.

#include <string>
#include <vector>

#include "table/ranking.hpp"
#include "table/table.hpp"

namespace vesiq::data {

struct Renaming {
    std::string from;  // dataset name N
    std::string id;    // the further "dataset id", as text
    std::string to;    // the new name of N's rows with that id
    int k = 0;
};

struct Renumbering {
    std::vector<Renaming> renamed;
    std::vector<std::string> unresolved;  // names without field of view carrying several ids
};

Renumbering renumber_datasets(table::Table& clusters);
// The same with the ranks of "dataset" as it stands (table::rank_cells), when they are at hand.
Renumbering renumber_datasets(table::Table& clusters, const table::Ranks& dataset_ranks);

}  // namespace vesiq::data
