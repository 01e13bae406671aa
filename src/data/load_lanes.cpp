#include "data/load_lanes.hpp"

#include <unordered_set>

#include "table/large_vector.hpp"
#include "table/ranking.hpp"

namespace vesiq::data {

NamingScheme naming_scheme_of(std::string_view dataset_name) {
    return dataset_name.find("FOV") != std::string_view::npos ? NamingScheme::fov : NamingScheme::posxy;
}

std::string_view scheme_marker(NamingScheme scheme) { return scheme == NamingScheme::fov ? "FOV" : "posXY"; }

DatasetParts split_dataset_name(std::string_view name, NamingScheme scheme) {
    const std::string_view marker = scheme_marker(scheme);
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    DatasetParts parts;
    parts.lane.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        if (name.substr(i, marker.size()) == marker && i + marker.size() < name.size() &&
            is_digit(name[i + marker.size()])) {
            std::size_t j = i + marker.size();
            while (j < name.size() && is_digit(name[j])) ++j;
            if (!parts.fov) parts.fov = std::string(name.substr(i + marker.size(), j - i - marker.size()));
            i = j;
            continue;
        }
        parts.lane += name[i++];
    }
    return parts;
}

void add_lane_and_fov(table::Table& clusters, NamingScheme scheme) {
    const table::Column& dataset = clusters.col("dataset");
    const auto& names = dataset.texts();
    const std::size_t n = clusters.rows();
    // Split each distinct name once.
    table::Ranks ranks = table::rank_cells(dataset);
    std::vector<DatasetParts> parts;
    parts.reserve(ranks.distinct);
    for (std::size_t k = 0; k < ranks.distinct; ++k) parts.push_back(split_dataset_name(names[ranks.first_row[k]], scheme));

    std::vector<std::string> lane, fov;
    table::Mask lane_missing, fov_missing;
    table::reserve_large(lane, n);
    table::reserve_large(fov, n);
    table::reserve_large(lane_missing, n);
    table::reserve_large(fov_missing, n);
    static const std::string none;
    for (std::size_t i = 0; i < n; ++i) {
        const auto code = ranks.codes[i];
        const DatasetParts* p = code == table::Ranks::missing ? nullptr : &parts[code];
        lane.push_back(p ? p->lane : none);
        lane_missing.push_back(p ? 0 : 1);
        fov.push_back(p && p->fov ? *p->fov : none);
        fov_missing.push_back(p && p->fov ? 0 : 1);
    }
    clusters.add(table::Column::text("Lane", std::move(lane), std::move(lane_missing)));
    clusters.add(table::Column::text("FOV", std::move(fov), std::move(fov_missing)));
}

std::vector<std::string> lane_list(const table::Table& clusters) {
    const table::Column& lane = clusters.col("Lane");
    const auto& values = lane.texts();
    const auto& missing = lane.mask();
    std::vector<std::string> out;
    std::unordered_set<std::string_view> seen;
    std::string_view prev;
    bool has_prev = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (missing[i]) continue;
        if (has_prev && values[i] == prev) continue;
        prev = values[i];
        has_prev = true;
        if (seen.insert(prev).second) out.push_back(values[i]);
    }
    return out;
}

}  // namespace vesiq::data
