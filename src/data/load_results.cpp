#include "data/load_results.hpp"

#include <malloc.h>

#include <algorithm>
#include <string_view>

#include "base/diagnostics.hpp"
#include "base/executor.hpp"

#include "data/load_files.hpp"
#include "data/load_lanes.hpp"
#include "data/load_prefill.hpp"
#include "data/load_renumber.hpp"
#include "table/csv_reader.hpp"
#include "table/ranking.hpp"

namespace vesiq::data {

namespace fs = std::filesystem;

namespace {

// Where a row of the cluster table came from, for diagnostics.
class RowOrigins {
public:
    explicit RowOrigins(std::vector<table::FileRows> files) : files_(std::move(files)) {}
    // Only the rows flagged in `mask` remain.
    void keep(const std::vector<std::uint8_t>& mask) {
        std::vector<std::size_t> k;
        for (std::size_t i = 0; i < mask.size(); ++i)
            if (mask[i]) k.push_back(kept_.empty() ? i : kept_[i]);
        kept_ = std::move(k);
    }
    // "'folder/x_results_batch.csv', line 12"
    std::string describe(std::size_t row) const {
        const std::size_t original = kept_.empty() ? row : kept_.at(row);
        auto it = std::upper_bound(files_.begin(), files_.end(), original,
                                   [](std::size_t r, const table::FileRows& f) { return r < f.first_row; });
        if (it == files_.begin()) return "row " + std::to_string(row + 1);
        --it;
        return "'" + it->file.string() + "', line " + std::to_string(it->line_of(original - it->first_row));
    }
    const table::FileRows* first_file_with_rows() const {
        for (const auto& f : files_)
            if (f.rows) return &f;
        return nullptr;
    }
    const std::vector<table::FileRows>& files() const { return files_; }

private:
    std::vector<table::FileRows> files_;
    std::vector<std::size_t> kept_;  // original row of each current row (empty: all rows remain)
};

// Flags the rows that hold at least one value. Only rows missing in the first column can be
// empty, so the other columns are looked at for those rows alone.
std::vector<std::uint8_t> rows_with_values(const table::Table& t) {
    std::vector<std::uint8_t> keep(t.rows(), 1);
    if (t.column_count() == 0) return keep;
    std::vector<std::size_t> candidates;
    const table::Column& first = t.at(0);
    for (std::size_t i = 0; i < t.rows(); ++i)
        if (first.is_missing(i)) candidates.push_back(i);
    for (std::size_t i : candidates) {
        bool any = false;
        for (std::size_t c = 1; c < t.column_count() && !any; ++c) any = !t.at(c).is_missing(i);
        keep[i] = any;
    }
    return keep;
}

// Every row needs a dataset name: a text cell.
void check_dataset_names(table::Table& t, const RowOrigins& origins) {
    const table::Column* dataset = t.find("dataset");
    if (!dataset) {
        const table::FileRows* f = origins.first_file_with_rows();
        throw LoadError("the result files have no \"dataset\" column" +
                        (f ? " (rows without a dataset name in '" + f->file.string() + "')" : std::string()));
    }
    if (t.rows() == 0) {
        t.set(table::Column("dataset", table::ColumnType::text, 0));
        return;
    }
    if (dataset->type() != table::ColumnType::text) {
        for (std::size_t i = 0; i < t.rows(); ++i)
            if (!dataset->is_missing(i))
                throw LoadError(origins.describe(i) + ": column \"dataset\" holds " +
                                std::string(table::type_name(dataset->type())) +
                                " values, not dataset names");
        throw LoadError(origins.describe(0) + ": the row has no dataset name (its \"dataset\" cell is empty)");
    }
    const table::TextCells cells = dataset->texts();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells.missing(i))
            throw LoadError(origins.describe(i) +
                            ": the row has no dataset name (its \"dataset\" cell is empty, or its "
                            "file has no \"dataset\" column)");
}

// Ranks of rows put in order by their codes (table::order_by_codes): the codes now ascend row
// by row, so they are written anew in place, with each code's first row.
void sorted_ranks(table::Ranks& ranks) {
    std::vector<std::size_t> count(std::size_t(ranks.distinct) + 1, 0);
    for (const auto c : ranks.codes) ++count[c == table::Ranks::missing ? ranks.distinct : c];
    std::size_t row = 0;
    for (std::uint32_t k = 0; k < ranks.distinct; ++k) {
        ranks.first_row[k] = row;
        std::fill_n(ranks.codes.begin() + static_cast<std::ptrdiff_t>(row), count[k], k);
        row += count[k];
    }
    std::fill(ranks.codes.begin() + static_cast<std::ptrdiff_t>(row), ranks.codes.end(), table::Ranks::missing);
}

// The table sorted by dataset name (stable), with "Lane" and "FOV" added and repeated
// acquisitions renumbered. Only the names and the ids take part in the lanes and the
// renumbering: a second thread puts the ids in order first, then the other columns, while this
// one finds the lanes. The columns keep their order, "Lane" and "FOV" come last; a result
// file's own "Lane" or "FOV" column stays beside the names, so that adding ours fails as on
// the whole table.
table::Table sorted_with_lanes(table::Table clusters, NamingScheme scheme, const std::string& folder,
                               Renumbering& renumbering) {
    table::Ranks ranks = table::rank_cells(clusters.col("dataset"));
    // The rows of a dataset stand together in its file: the order is a few runs of rows, and
    // the list of eight bytes a row is let go before the columns take their scratch.
    const table::RowRuns order = table::runs_of(table::order_by_codes(ranks));
    sorted_ranks(ranks);
    const std::vector<std::string> names = clusters.names();
    std::vector<table::Column> named, ids, rest;
    for (table::Column& c : clusters) {
        const std::string_view name = c.name();
        (name == "dataset" || name == "Lane" || name == "FOV" ? named : name == "dataset id" ? ids : rest)
            .push_back(std::move(c));
    }
    clusters = table::Table();
    table::Table name_table(std::move(named)), id_table(std::move(ids)), rest_table(std::move(rest));
    // The id column and the other columns are sorted beside the names, as
    // tasks of the executor (only where it pays: a small table is sorted in
    // no time).
    const auto sort_ids = [&] {
        if (id_table.column_count()) id_table.reorder(order);
    };
    const auto sort_rest = [&] {
        if (rest_table.column_count()) rest_table.reorder(order);
    };
    constexpr std::size_t kThreadRows = std::size_t(1) << 16;
    base::TaskGroup ids_sorted, rest_sorted;  // after the tables: they wait before those go
    if (ranks.codes.size() >= kThreadRows) {
        ids_sorted.run(sort_ids);
        rest_sorted.run(sort_rest);
    } else {
        sort_ids();
        sort_rest();
    }
    name_table.reorder(order);
    add_lane_and_fov(name_table, scheme, ranks);
    ids_sorted.wait();
    if (!id_table.has("dataset id"))
        throw LoadError("the result files of '" + folder + "' have no \"dataset id\" column");
    name_table.add(std::move(id_table.col("dataset id")));
    renumbering = renumber_datasets(name_table, ranks);
    rest_sorted.wait();

    // The other columns are taken in turn (`rest` kept their order): looking each up by name
    // would be quadratic in the columns of a wide file.
    std::vector<table::Column> columns;
    columns.reserve(names.size() + 2);
    std::size_t next_rest = 0;
    for (const std::string& name : names)
        columns.push_back(std::move(name_table.has(name) ? name_table.col(name) : rest_table.at(next_rest++)));
    columns.push_back(std::move(name_table.col("Lane")));
    columns.push_back(std::move(name_table.col("FOV")));
    return table::Table(std::move(columns));
}

}  // namespace

LoadedResults load_results(const LoadRequest& request) {
    const fs::path folder(request.folder);
    // 1. The result files, in listing order.
    const std::vector<std::string> listing = list_folder(folder);
    const std::vector<fs::path> files = find_result_files(folder, listing);
    if (files.empty())
        throw LoadError("results folder '" + request.folder + "' holds no file ending in results_batch.csv");

    // The files' stamps before they are read, compared with those after: a file still being
    // copied or appended to would give a table of no one state of it.
    LoadedResults out;
    out.folder = request.folder;
    const auto stamp = [&](const fs::path& file) {
        if (auto s = stamp_of(folder, file.filename().string())) out.inputs.push_back(std::move(*s));
    };
    for (const fs::path& file : files) stamp(file);

    // 2. Read them all, rows appended in file order.
    std::vector<table::FileRows> file_rows;
    table::Table clusters;
    std::vector<std::string> warnings;
    try {
        clusters = table::read_csv_files(files, {.warnings = &warnings}, &file_rows);
    } catch (const table::TableError& e) {
        throw LoadError(e.what());
    }
    // The reading threads' buffers are let go, but their memory stays with the threads' heaps,
    // scattered between blocks still in use: give it back before the sorting takes its scratch.
    malloc_trim(0);
    for (const std::string& w : warnings) base::warn(w);
    RowOrigins origins(std::move(file_rows));

    // 3. Rows all of whose cells are missing go.
    {
        std::vector<std::uint8_t> keep = rows_with_values(clusters);
        if (std::find(keep.begin(), keep.end(), 0) != keep.end()) {
            clusters = clusters.select(keep);
            origins.keep(keep);
        }
    }

    // 4. Palettes: the first *.json of the listing, else the built-in ones.
    if (auto palette = find_palette_file(folder, listing)) {
        stamp(*palette);
        out.palettes = read_palette_file(*palette);
    } else {
        out.palettes = builtin_palettes();
    }
    for (const FileStamp& before : out.inputs)
        if (stamp_of(folder, before.name) != before)
            throw LoadError("'" + (folder / before.name).string() +
                            "' changed while it was read (it is still being written?); load the folder again");

    // 5. Sort by dataset name; the scheme is chosen by the row read first.
    check_dataset_names(clusters, origins);
    const std::string first_name = clusters.rows() ? clusters.col("dataset").text(0) : std::string();
    // 6.-7. Lanes, fields of view and repeated acquisitions, on the sorted names.
    Renumbering renumbering;
    clusters = sorted_with_lanes(std::move(clusters), naming_scheme_of(first_name), request.folder, renumbering);
    out.unresolved_datasets = renumbering.unresolved;
    for (const auto& name : renumbering.unresolved)
        base::warn("dataset '" + name +
                   "' carries several dataset ids but has no field-of-view number; its acquisitions stay one dataset");

    // 8.-10.
    out.channels = make_channel_map(request.channel0, request.channel1, request.channel2);
    out.lanes = lane_list(clusters);
    out.clusters = std::move(clusters);
    out.color_mode = request.color_mode;
    out.svg = request.svg;
    try {
        out.prefill = read_prefill(folder);
    } catch (const LoadError& e) {
        out.prefill_problem = e.what();
    }
    // Reading, sorting and numbering let go of as much memory again as the table holds, much
    // of it in the middle of the heap or in the reading threads' arenas: give it back now,
    // before the run makes its tables beside this one.
    malloc_trim(0);
    return out;
}

}  // namespace vesiq::data
