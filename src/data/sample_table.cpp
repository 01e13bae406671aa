/*
 * Builds the per-lane sample table from the window's entries and writes it to the sample file,
 * merged with the file already there so that rows and columns the user added survive.
 * prefilled_entries seeds the entries from an earlier file, and make_sample_table turns entries
 * into a table. write_sample_file reads the earlier file first, passes both tables to
 * merge_sample_rows, writes the result and warns about rows kept. without_lanes filters a finished
 * table by lane.
 */
#include "data/sample_table.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "base/diagnostics.hpp"
#include "data/load_error.hpp"
#include "data/load_prefill.hpp"
#include "data/whole_number.hpp"
#include "table/csv_writer.hpp"

namespace vesiq::data {

std::vector<LaneEntry> prefilled_entries(std::span<const std::string> lanes, const table::Table& prefill) {
    const table::Column* pre_lane = prefill.find("Lane");
    const table::Column* pre_name = prefill.find("Sample Name");
    const table::Column* pre_chip = prefill.find("Chip #");
    std::unordered_map<std::string, std::size_t> first_row;
    // Walking the rows backwards lets each lane's earlier row overwrite its later ones, so the map
    // ends holding the first row of each lane. With no rows, or without any of the three columns,
    // the map stays empty and every lane keeps the defaults.
    if (prefill.rows() > 0 && pre_lane && pre_name && pre_chip)
        for (std::size_t r = prefill.rows(); r-- > 0;) first_row[pre_lane->format(r)] = r;

    std::vector<LaneEntry> entries;
    entries.reserve(lanes.size());
    for (const std::string& lane : lanes) {
        LaneEntry& e = entries.emplace_back(LaneEntry{lane, true, "", "1"});
        if (auto it = first_row.find(lane); it != first_row.end()) {
            // The cells go back into the fields as format() renders them, so the chip is parsed
            // again only in make_sample_table.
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
        // Cleaning also applies to lane names kept as sample names: a lane "A:1" is stored as
        // "A-1".
        names.push_back(clean_sample_name(keep_lane_names ? e.lane : e.sample_name));
        // One chip field without a number throws EntryError and stops the whole table; "2.7"
        // becomes 2.
        chips.push_back(read_whole_number(e.chip, "the chip number of lane '" + e.lane + "'"));
    }
    table::Table t;
    // The order matters: labels is copied here and only then moved into "Lane".
    t.add(table::Column::text("", labels));
    t.add(table::Column::text("Lane", std::move(labels)));
    t.add(table::Column::text("Sample Name", std::move(names)));
    t.add(table::Column::whole("Chip #", std::move(chips)));
    return t;
}

MergedSamples merge_sample_rows(const table::Table& current, const table::Table& earlier) {
    MergedSamples out;
    const table::Column* old_lane = earlier.find("Lane");
    // With no earlier rows or no "Lane" column there is nothing to keep.
    if (earlier.rows() == 0 || !old_lane) {
        out.table = current;
        return out;
    }
    const std::vector<std::string> own = {"", "Lane", "Sample Name", "Chip #"};
    std::vector<std::string> extra;
    // The earlier file's columns beyond the four this program writes, in their file order.
    for (const table::Column& c : earlier)
        if (std::find(own.begin(), own.end(), c.name()) == own.end()) extra.push_back(c.name());

    // The earlier row each current lane took its cells from: the first of its lane.
    const table::Column& lane = current.col("Lane");
    std::unordered_map<std::string, std::size_t> first_row;
    for (std::size_t r = earlier.rows(); r-- > 0;) first_row[old_lane->format(r)] = r;
    std::unordered_set<std::string> current_lanes;
    for (std::size_t r = 0; r < current.rows(); ++r) current_lanes.insert(lane.format(r));
    std::vector<std::size_t> kept;
    // An earlier row is kept unless it is the first row of a lane still present. For example, with
    // earlier lanes A, B, A and current lane A, row 1 counts as absent, row 2 as repeated, and row
    // 0 gives way to the current row.
    for (std::size_t r = 0; r < earlier.rows(); ++r) {
        const std::string name = old_lane->format(r);
        if (!current_lanes.contains(name)) {
            kept.push_back(r);
            ++out.absent_lanes;
        } else if (first_row.at(name) != r) {
            kept.push_back(r);
            ++out.repeated;
        }
    }
    // Returning the current table here keeps its column types, so "Chip #" stays a whole-number
    // column.
    if (kept.empty() && extra.empty()) {
        out.table = current;
        return out;
    }

    // Every cell as text, as written: the kept rows' chip cells need not be numbers.
    std::vector<std::string> names = own;
    names.insert(names.end(), extra.begin(), extra.end());
    std::vector<std::vector<std::string>> cells(names.size());
    // The current table must hold all four own columns. Extra cells come from the lane's first
    // earlier row, or are empty for a lane the earlier file lacks.
    for (std::size_t r = 0; r < current.rows(); ++r) {
        const auto from = first_row.find(lane.format(r));
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (c < own.size()) cells[c].push_back(current.col(names[c]).format(r));
            else cells[c].push_back(from == first_row.end() ? "" : earlier.col(names[c]).format(from->second));
        }
    }
    // Kept rows follow the current ones in their earlier order, every cell read from the earlier
    // file.
    for (std::size_t r : kept)
        for (std::size_t c = 0; c < names.size(); ++c) {
            const table::Column* col = earlier.find(names[c]);
            // An earlier file without the label column: the lane, as this program writes it.
            cells[c].push_back(col ? col->format(r) : old_lane->format(r));
        }
    // Every column is text, so kept chip cells such as "2.7" are written back as they were.
    for (std::size_t c = 0; c < names.size(); ++c) out.table.add(table::Column::text(names[c], std::move(cells[c])));
    return out;
}

void write_sample_file(const table::Table& samples, std::string_view folder) {
    std::string file(folder);
    file += '/';
    file += data::sample_file_name;
    table::Table earlier;
    // The earlier file is read before anything is written, so a failure to read it reports the
    // file and leaves it untouched.
    try {
        earlier = read_prefill(std::filesystem::path(std::string(folder)), /*chips_as_written=*/true);
    } catch (const LoadError& e) {
        throw table::TableError(std::string(e.what()) + "; '" + file + "' is left as it is");
    }
    const MergedSamples merged = merge_sample_rows(samples, earlier);
    table::write_csv(merged.table, std::filesystem::path(file));
    // Pluralises the count: 1 gives "1 row", 3 gives "3 rows".
    const auto rows = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); };
    if (merged.absent_lanes)
        base::warn("'" + file + "': kept " + rows(merged.absent_lanes) +
                   " of lanes that are not in the results, unchanged, after the current lanes");
    if (merged.repeated)
        base::warn("'" + file + "': kept " + rows(merged.repeated) +
                   " repeating a lane, unchanged, after the current lanes (only a lane's first row is used)");
}

table::Table without_lanes(const table::Table& t, std::span<const std::string> excluded) {
    if (excluded.empty()) return t;
    const std::unordered_set<std::string> out(excluded.begin(), excluded.end());
    const table::Column& lane = t.col("Lane");
    // One byte per row, 1 when the row's lane is not excluded, passed to select as the row mask.
    std::vector<std::uint8_t> keep(t.rows());
    for (std::size_t i = 0; i < keep.size(); ++i) keep[i] = !out.contains(lane.text(i));
    return t.select(keep);
}

}  // namespace vesiq::data
