#include "analysis/manifest.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/diagnostics.hpp"
#include "base/json_depth.hpp"
#include "base/read_file.hpp"
#include "base/sha256.hpp"
#include "base/version.hpp"
#include "data/load_files.hpp"
#include "data/load_prefill.hpp"
#include "figures/file_record.hpp"
#include "workbook/file_name.hpp"

namespace vesiq::analysis {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// run_manifest_name strips this prefix and the suffix below only where present: "Summary
// Statistics X.xlsx" gives "Run Manifest X.json", and a name lacking either keeps that part.
constexpr std::string_view workbook_prefix = "Summary Statistics ";
constexpr std::string_view workbook_suffix = ".xlsx";
// A manifest lists files; even a folder of ten thousand stays far below this.
constexpr std::size_t max_manifest_bytes = std::size_t{64} << 20;
// verify_manifest refuses any text nested deeper than this, before it parses the text.
constexpr std::size_t max_manifest_depth = 32;

json cell_json(const table::Column& column, std::size_t row) {
    // A missing cell is written as JSON null, whatever the column's type.
    if (column.is_missing(row)) return nullptr;
    switch (column.type()) {
        case table::ColumnType::whole:
            return column.wholes()[row];
        case table::ColumnType::real: {
            const double v = column.reals()[row];
            // JSON has no NaN or infinity, so a non-finite real is stored as its formatted text
            // instead of a number.
            return std::isfinite(v) ? json(v) : json(column.format(row));
        }
        default:
            return column.format(row);
    }
}

// One object per row, the members in column order.
json table_json(const table::Table& t) {
    json rows = json::array();
    for (std::size_t r = 0; r < t.rows(); ++r) {
        json row = json::object();
        // ordered_json keeps insertion order, so the members follow column order; a repeated
        // column name overwrites the earlier member.
        for (const table::Column& c : t) row[c.name()] = cell_json(c, r);
        rows.push_back(std::move(row));
    }
    return rows;
}

json choices_json(const RunInputs& in) {
    json channels = json::array();
    for (const data::Channel& c : in.channels) channels.push_back({{"key", c.key}, {"name", c.name}});
    // An absent sample order is written as null, not as an empty list.
    return {{"channels", std::move(channels)},
            {"color_mode", data::color_mode_text(in.output.color_mode)},
            {"resolution_dpi", in.output.resolution_dpi},
            {"svg", in.output.svg},
            {"sample_statistics", in.sample_statistics},
            {"excluded_lanes", in.choices.excluded_lanes},
            {"keep_lane_names", in.choices.keep_lane_names},
            {"sample_order", in.output.order ? json(*in.output.order) : json(nullptr)}};
}

std::string size_change(const json& record, const base::FileDigest& now) {
    // record.value("size", null) is dumped as JSON text, so a record without a size shows "size
    // null -> 12", and one without a sha256 shows "?".
    return "size " + record.value("size", json(nullptr)).dump() + " -> " + std::to_string(now.size) + ", SHA-256 " +
           record.value("sha256", std::string("?")) + " -> " + now.sha256;
}

// The file a manifest's name stands for, when it lies inside `folder` (a
// canonical path) once every symbolic link on the way is followed; nothing
// for an absolute name, a name with a ".." part or a NUL byte, or one that
// leads out of the folder. A manifest may come from anyone: what lies
// outside its folder is never read, so neither its size nor its hash can tell
// anything about it.
std::optional<fs::path> file_inside(const fs::path& folder, const std::string& name) {
    // An empty name cannot be a file, and a NUL byte would cut the name short once it is handed to
    // the system.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    const fs::path relative(name);
    // An absolute name, or any name with a root, would ignore the folder when appended to it.
    if (relative.has_root_path()) return std::nullopt;
    // ".." is refused by its path parts, even where it would resolve back inside the folder.
    for (const fs::path& part : relative)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    // weakly_canonical follows the links of the part that exists and normalises the rest, so an
    // absent file still resolves and is later reported as missing. Any error refuses the name.
    fs::path resolved = fs::weakly_canonical(folder / relative, ec);
    if (ec) return std::nullopt;
    // Comparing path parts rather than text keeps "/run2/x" from passing for the folder "/run";
    // every part of the folder must start the resolved path.
    const auto [stop, _] = std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end());
    // The folder itself (a name like "." or a link back to it) is no file inside it.
    if (stop != folder.end() || resolved == folder) return std::nullopt;
    return resolved;
}

}  // namespace

std::string run_manifest_name(const fs::path& workbook) {
    std::string name = workbook.filename().string();
    if (name.starts_with(workbook_prefix)) name.erase(0, workbook_prefix.size());
    if (name.ends_with(workbook_suffix)) name.resize(name.size() - workbook_suffix.size());
    return "Run Manifest " + name + ".json";
}

RunInputFiles find_run_input_files(const fs::path& folder) {
    const std::vector<std::string> listing = data::list_folder(folder);
    RunInputFiles out;
    // Only file names are kept, because the manifest names files relative to its folder.
    for (const fs::path& f : data::find_result_files(folder, listing)) out.results.push_back(f.filename().string());
    if (const auto palette = data::find_palette_file(folder, listing)) out.palette = palette->filename().string();
    return out;
}

std::vector<json> input_file_records(const fs::path& folder, const RunInputFiles& files,
                                     const std::function<bool()>& stop) {
    std::vector<json> out;
    // stop is asked before each file, and each file whose turn comes while it returns true is left
    // out of the list.
    const auto add = [&](const std::string& name) {
        if (!stop || !stop()) out.push_back(figures::file_record(folder, name));
    };
    for (const std::string& name : files.results) add(name);
    if (files.palette) add(*files.palette);
    return out;
}

fs::path write_run_manifest(const RunRecord& record) {
    const RunInputs& in = record.inputs;
    const fs::path folder(in.output.folder);

    json inputs = json::array();
    std::vector<json> records =
        record.input_records ? *record.input_records : input_file_records(folder, record.input_files);
    for (json& r : records) inputs.push_back(std::move(r));
    std::error_code ec;
    // sample_name.csv is listed after the result and palette records, and only when it is a
    // regular file; an error from the check counts as absent.
    if (fs::is_regular_file(folder / data::sample_file_name, ec))
        inputs.push_back(figures::file_record(folder, data::sample_file_name));

    json outputs = json::array();
    for (const std::string& name : record.outputs) outputs.push_back(figures::file_record(folder, name));

    json doc = {{"vesiq_version", base::version},
                {"created", workbook::timestamp_text(record.when)},
                {"folder", in.output.folder},
                {"command", in.choices.command.empty() ? json(nullptr) : json(in.choices.command)},
                {"choices", choices_json(in)},
                {"sample_table", table_json(in.samples)},
                {"palette_file", record.input_files.palette ? json(*record.input_files.palette) : json(nullptr)},
                {"sample_palette", in.output.palettes.sample},
                {"sample_trendline_palette", in.output.palettes.trendline},
                {"inputs", std::move(inputs)},
                {"outputs", std::move(outputs)},
                {"failure", nullptr}};
    // The name comes from the workbook's file name for the same time, so both files carry the same
    // date-time text.
    const fs::path file = folder / run_manifest_name(workbook::workbook_file_name(record.when));
    figures::write_json(doc, file);
    return file;
}

void mark_run_failed(const fs::path& manifest, std::string_view failure) {
    if (manifest.empty()) return;
    try {
        // The manifest is read back under the same size cap; any read, parse or write failure ends
        // in the warning below instead of propagating.
        json doc = json::parse(base::read_regular_file(manifest, max_manifest_bytes));
        doc["failure"] = std::string(failure);
        figures::write_json(doc, manifest);
    } catch (const std::exception& e) {
        base::warn("cannot mark the run manifest '" + manifest.string() + "' as failed: " + e.what());
    }
}

VerifyResult verify_manifest(const fs::path& manifest) {
    const std::string text = base::read_regular_file(manifest, max_manifest_bytes);
    // The JSON parser takes a NUL byte for the end of the text: whatever
    // follows one would go unread, so such a text is no manifest.
    if (text.find('\0') != std::string::npos)
        throw std::runtime_error("manifest '" + manifest.string() + "' is not valid JSON: it holds a NUL byte");
    // A manifest nests a few levels; a hostile one must not overflow the stack.
    if (base::json_nesting_depth(text, max_manifest_depth) > max_manifest_depth)
        throw std::runtime_error("manifest '" + manifest.string() + "' nests lists or objects more than " +
                                 std::to_string(max_manifest_depth) + " deep");
    json doc;
    try {
        // The parser's own message is not passed on, only that the text is not valid JSON.
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw std::runtime_error("manifest '" + manifest.string() + "' is not valid JSON");
    }
    // Only "outputs" is required; an absent "inputs" is read as an empty list below.
    if (!doc.is_object() || !doc.contains("outputs") || !doc["outputs"].is_array())
        throw std::runtime_error("'" + manifest.string() + "' is no manifest: it lists no \"outputs\"");

    std::error_code ec;
    // The folder is the manifest's real parent directory with links resolved, which is the
    // canonical form file_inside compares against.
    const fs::path folder = fs::canonical(fs::absolute(manifest, ec).parent_path(), ec);
    if (ec) throw std::runtime_error("cannot find the folder of manifest '" + manifest.string() + "': " + ec.message());
    // Each file once, however often the manifest names it.
    struct Found {
        bool missing = false;
        std::string unreadable;
        base::FileDigest digest;
    };
    // Keyed by the resolved path, so two names that reach one file, such as a link and its target,
    // share one outcome and one hash.
    std::map<fs::path, Found> seen;
    VerifyResult out;
    for (const char* list : {"inputs", "outputs"}) {
        // An absent list counts as empty; a present one that is not an array throws.
        const json& records = doc.value(list, json::array());
        if (!records.is_array()) throw std::runtime_error("manifest '" + manifest.string() + "': \"" + list + "\" is no list");
        for (const json& record : records) {
            std::string name;
            try {
                name = figures::record_name(record);
            } catch (const std::exception&) {
                throw std::runtime_error("manifest '" + manifest.string() + "': a file record of \"" + list +
                                         "\" has no usable name");
            }
            const std::string shown = figures::dump_json(json(name));
            std::string quoted = "'";  // appended: see in_quotes in figures/violin.cpp
            quoted.append(shown, 1, shown.size() - 3).append("'");
            // Every record is counted, refused and repeated ones included, and each adds at most
            // one problem line, so problems never outnumber checked.
            ++out.checked;
            const std::optional<fs::path> file = file_inside(folder, name);
            if (!file) {
                // A refused name is never touched on disk, so its line tells nothing about the
                // file it points to.
                out.problems.push_back("refused: " + quoted + " (not a file inside the manifest's folder)");
                continue;
            }
            auto [at, first] = seen.try_emplace(*file);
            Found& found = at->second;
            if (first) {
                // An error from exists counts as missing.
                if (!fs::exists(*file, ec)) {
                    found.missing = true;
                } else {
                    try {
                        // Only a DigestError is kept as the file's outcome, and every later record
                        // of the same file repeats it; other exceptions leave this function.
                        found.digest = base::sha256_file(*file);
                    } catch (const base::DigestError& e) {
                        found.unreadable = e.what();
                    }
                }
            }
            // A repeated name reuses the first record's outcome without reading the file again.
            if (found.missing) {
                out.problems.push_back("missing: " + quoted);
                continue;
            }
            if (!found.unreadable.empty()) {
                out.problems.push_back("unreadable: " + quoted + ": " + found.unreadable);
                continue;
            }
            // The sha256 must match, and the size is compared only when the record has one; a
            // record without a sha256 is compared as the empty text.
            const bool same = record.value("sha256", std::string()) == found.digest.sha256 &&
                              (!record.contains("size") || record["size"] == found.digest.size);
            if (!same) out.problems.push_back("changed: " + quoted + " (" + size_change(record, found.digest) + ")");
        }
    }
    return out;
}

}  // namespace vesiq::analysis
