#pragma once
// Lanes and fields of view, derived from the dataset names of the cluster table.
//
// A dataset name holds "FOV" (or "posXY") followed by the field-of-view number; the rest of the
// name is the lane. One scheme applies to all rows, chosen by a single name:
//   NamingScheme s = naming_scheme_of("B3_FOV12");          // NamingScheme::fov
//   DatasetParts p = split_dataset_name("B3_FOV12", s);     // lane "B3_", fov "12"
//   add_lane_and_fov(clusters, s);                           // adds text columns "Lane", "FOV"
//   std::vector<std::string> lanes = lane_list(clusters);    // first-occurrence order

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/ranking.hpp"
#include "table/table.hpp"

namespace vesiq::data {

enum class NamingScheme { fov, posxy };

// FOV when the name contains "FOV", else posXY.
NamingScheme naming_scheme_of(std::string_view dataset_name);
std::string_view scheme_marker(NamingScheme scheme);  // "FOV" or "posXY"

struct DatasetParts {
    std::string lane;                // the name with every marker+digits run removed
    std::optional<std::string> fov;  // the digits after the first marker+digits run, as written
};

DatasetParts split_dataset_name(std::string_view name, NamingScheme scheme);

// Appends the text columns "Lane" and "FOV" ("FOV" missing where the name has no field-of-view
// part). "dataset" must be a text column without missing cells.
void add_lane_and_fov(table::Table& clusters, NamingScheme scheme);
// The same with the ranks of "dataset" as it stands (table::rank_cells), when they are at hand.
void add_lane_and_fov(table::Table& clusters, NamingScheme scheme, const table::Ranks& dataset_ranks);

// The distinct values of "Lane" in the order of their first occurrence.
std::vector<std::string> lane_list(const table::Table& clusters);

}  // namespace vesiq::data
