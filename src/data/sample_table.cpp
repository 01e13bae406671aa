#include "data/sample_table.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "data/load_prefill.hpp"
#include "data/whole_number.hpp"
#include "table/csv_writer.hpp"

namespace vesiq::data {

std::vector<LaneEntry> prefilled_entries(std::span<const std::string> lanes, const table::Table& prefill) {
    const table::Column* pre_lane = prefill.find("Lane");
    const table::Column* pre_name = prefill.find("Sample Name");
    const table::Column* pre_chip = prefill.find("Chip #");
    std::unordered_map<std::string, std::size_t> first_row;
    if (prefill.rows() > 0 && pre_lane && pre_name && pre_chip)
        for (std::size_t r = prefill.rows(); r-- > 0;) first_row[pre_lane->format(r)] = r;

    std::vector<LaneEntry> entries;
    entries.reserve(lanes.size());
    for (const std::string& lane : lanes) {
        LaneEntry& e = entries.emplace_back(LaneEntry{lane, true, "", "1"});
        if (auto it = first_row.find(lane); it != first_row.end()) {
            e.sample_name = pre_name->format(it->second);
            e.chip = pre_chip->format(it->second);
        }
    }
    return entries;
}

std::string clean_sample_name(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), ':', '-');
    std::replace(out.begin(), out.end(), '/', '-');
    return out;
}

table::Table make_sample_table(std::span<const LaneEntry> lanes, bool keep_lane_names) {
    std::vector<std::string> labels, names;
    std::vector<std::int64_t> chips;
    labels.reserve(lanes.size());
    names.reserve(lanes.size());
    chips.reserve(lanes.size());
    for (const LaneEntry& e : lanes) {
        labels.push_back(e.lane);
        names.push_back(clean_sample_name(keep_lane_names ? e.lane : e.sample_name));
        chips.push_back(read_whole_number(e.chip, "the chip number of lane '" + e.lane + "'"));
    }
    table::Table t;
    t.add(table::Column::text("", labels));
    t.add(table::Column::text("Lane", std::move(labels)));
    t.add(table::Column::text("Sample Name", std::move(names)));
    t.add(table::Column::whole("Chip #", std::move(chips)));
    return t;
}

void write_sample_file(const table::Table& samples, std::string_view folder) {
    std::string file(folder);
    file += '/';
    file += data::sample_file_name;
    table::write_csv(samples, std::filesystem::path(file));
}

table::Table without_lanes(const table::Table& t, std::span<const std::string> excluded) {
    if (excluded.empty()) return t;
    const std::unordered_set<std::string> out(excluded.begin(), excluded.end());
    const table::Column& lane = t.col("Lane");
    std::vector<std::uint8_t> keep(t.rows());
    for (std::size_t i = 0; i < keep.size(); ++i) keep[i] = !out.contains(lane.text(i));
    return t.select(keep);
}

}  // namespace vesiq::data
