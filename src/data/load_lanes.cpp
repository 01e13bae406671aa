/*
 * Splits each dataset name into a lane and a field-of-view number, then adds them to the cluster
 * table as two coded text columns "Lane" and "FOV". naming_scheme_of picks the marker once from a
 * single name, and split_dataset_name cuts every name with that marker. add_lane_and_fov takes
 * ranks of the "dataset" column, so it splits each distinct name only once and then fills the two
 * columns row by row from the rank codes. lane_list reads "Lane" back as an ordered list of
 * distinct lanes.
 */
#include "data/load_lanes.hpp"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "table/large_vector.hpp"
#include "table/ranking.hpp"

namespace vesiq::data {

NamingScheme naming_scheme_of(std::string_view dataset_name) {
    // The marker counts anywhere in the name, so "X_FOVAB" also selects the fov scheme.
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
        // A marker counts only when at least one digit follows it; "FOVx" or a marker at the very
        // end is kept in the lane text.
        if (name.substr(i, marker.size()) == marker && i + marker.size() < name.size() &&
            is_digit(name[i + marker.size()])) {
            std::size_t j = i + marker.size();
            while (j < name.size() && is_digit(name[j])) ++j;
            // Every marker-and-digits run is cut from the lane, but only the first gives the field
            // of view: "A_FOV1_FOV2" yields lane "A__" and fov "1".
            if (!parts.fov) parts.fov = std::string(name.substr(i + marker.size(), j - i - marker.size()));
            i = j;
            continue;
        }
        parts.lane += name[i++];
    }
    return parts;
}

void add_lane_and_fov(table::Table& clusters, NamingScheme scheme) {
    add_lane_and_fov(clusters, scheme, table::rank_cells(clusters.col("dataset")));
}

void add_lane_and_fov(table::Table& clusters, NamingScheme scheme, const table::Ranks& ranks) {
    const table::Column& dataset = clusters.col("dataset");
    const auto& names = dataset.texts();
    const std::size_t n = clusters.rows();
    // Split each distinct name once.
    std::vector<DatasetParts> parts;
    parts.reserve(ranks.distinct);
    // first_row[k] is a row holding the k-th distinct name, so parts[k] lines up with rank code k.
    for (std::size_t k = 0; k < ranks.distinct; ++k) parts.push_back(split_dataset_name(names[ranks.first_row[k]], scheme));

    // The two columns are built as codes of their distinct texts: one lane and one field of
    // view per distinct dataset name, a code per cell.
    struct Texts {
        // Code 0 is reserved for the empty text, so an empty lane gets code 0 and real texts start
        // at 1.
        std::vector<std::string> dictionary{std::string()};
        std::unordered_map<std::string, std::uint32_t> codes{{std::string(), 0}};
        std::uint32_t code_of(const std::string& text) {
            // emplace inserts only unseen texts, so a text's code is its position in dictionary,
            // in first-seen order.
            auto [it, added] = codes.emplace(text, static_cast<std::uint32_t>(dictionary.size()));
            if (added) dictionary.push_back(text);
            return it->second;
        }
    } lanes, fovs;
    std::vector<std::uint32_t> lane_of(parts.size()), fov_of(parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        lane_of[k] = lanes.code_of(parts[k].lane);
        // A name without a field of view gets 0 here; the two column builders below mark such
        // cells missing instead of using this code.
        fov_of[k] = parts[k].fov ? fovs.code_of(*parts[k].fov) : 0;
    }
    // Few lanes and fields of view (the usual case): codes of one byte, built as the columns
    // keep them, with 255 where a cell is missing.
    if (lanes.dictionary.size() <= UINT8_MAX && fovs.dictionary.size() <= UINT8_MAX) {
        std::vector<std::uint8_t> lane, fov;
        table::reserve_large(lane, n);
        table::reserve_large(fov, n);
        // Byte codes are worked out once per distinct name, so the row loop below is a single
        // lookup per cell.
        std::vector<std::uint8_t> lane_byte(parts.size()), fov_byte(parts.size());
        for (std::size_t k = 0; k < parts.size(); ++k) {
            lane_byte[k] = static_cast<std::uint8_t>(lane_of[k]);
            fov_byte[k] = parts[k].fov ? static_cast<std::uint8_t>(fov_of[k]) : UINT8_MAX;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const auto code = ranks.codes[i];
            const bool missing = code == table::Ranks::missing;
            // A row whose name rank is missing gets 255 in both columns.
            lane.push_back(missing ? UINT8_MAX : lane_byte[code]);
            fov.push_back(missing ? UINT8_MAX : fov_byte[code]);
        }
        clusters.add(table::Column::text_byte_codes("Lane", std::move(lanes.dictionary), std::move(lane)));
        clusters.add(table::Column::text_byte_codes("FOV", std::move(fovs.dictionary), std::move(fov)));
        return;
    }
    // (Reserved on large pages: fresh memory touched page by page costs more than the filling.)
    std::vector<std::uint32_t> lane, fov;
    table::Mask lane_missing, fov_missing;
    table::reserve_large(lane, n);
    table::reserve_large(fov, n);
    table::reserve_large(lane_missing, n);
    table::reserve_large(fov_missing, n);
    // Every cell starts as code 0 and missing; only rows with a ranked name, and for "FOV" a field
    // of view, are cleared below.
    lane.assign(n, 0);
    fov.assign(n, 0);
    lane_missing.assign(n, 1);
    fov_missing.assign(n, 1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto code = ranks.codes[i];
        if (code == table::Ranks::missing) continue;
        lane[i] = lane_of[code];
        lane_missing[i] = 0;
        if (parts[code].fov) {
            fov[i] = fov_of[code];
            fov_missing[i] = 0;
        }
    }
    clusters.add(table::Column::text_codes("Lane", std::move(lanes.dictionary), std::move(lane), std::move(lane_missing)));
    clusters.add(table::Column::text_codes("FOV", std::move(fovs.dictionary), std::move(fov), std::move(fov_missing)));
}

std::vector<std::string> lane_list(const table::Table& clusters) {
    const table::Column& lane = clusters.col("Lane");
    // Missing cells are skipped, so they never enter the list.
    const table::TextCells values = lane.texts();
    std::vector<std::string> out;
    std::unordered_set<std::string_view> seen;
    std::string_view prev;
    bool has_prev = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values.missing(i)) continue;
        // Equal neighbours, as in a table sorted by name, skip the hash lookup; seen still catches
        // values that come back later.
        if (has_prev && values[i] == prev) continue;
        prev = values[i];
        has_prev = true;
        // seen keeps views into values, which stays alive until the function returns.
        if (seen.insert(prev).second) out.push_back(values[i]);
    }
    return out;
}

}  // namespace vesiq::data
