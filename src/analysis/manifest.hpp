#pragma once
// The run manifest: which files and settings produced a run's outputs, written
// beside the workbook as "Run Manifest {date time}.json" (the workbook's own
// date and time), and the check that the files are still what it says.
//
//   std::filesystem::path m = write_run_manifest(record);          // atomic
//   VerifyResult v = verify_manifest(m);
//   for (const std::string& p : v.problems) base::report(p);      // "changed: 'a_results_batch.csv' ..."
//   v.ok()
//
// The manifest is one JSON object: "vesiq_version", "created", "folder", the
// "command" of a headless run (its arguments) or null, the run's "choices"
// (channels, colour mode, resolution, SVG, excluded lanes, keep-lane-names,
// sample order), the "sample_table", the palette ("palette_file" and the two
// colour lists "sample_palette" and "sample_trendline_palette"), "inputs"
// (name, size, SHA-256 of every result file, the palette file and
// "sample_name.csv"), "outputs" (every file the run wrote) and "failure":
// null, or the message of what failed after the manifest was written (a
// headless run's custom figure), so that a failed run's manifest says so. Files are named
// relative to the manifest's folder, so a moved folder still verifies.
//
// The palette members sit at the top level, in the palette file's own form.
// Loading passes over manifests when it looks for the folder's palette file
// (data::is_manifest_file_name), so a manifest never becomes a later run's
// palette.
//
// Texts are UTF-8 with invalid bytes written as U+FFFD; a file name that is
// not UTF-8 carries its bytes too (file_record.hpp).

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/run_inputs.hpp"
#include "data/channels.hpp"
#include "data/color_mode.hpp"
#include "data/palettes.hpp"
#include "table/table.hpp"

namespace vesiq::analysis {

// "Run Manifest {date time}.json" for the workbook "Summary Statistics {date time}.xlsx".
std::string run_manifest_name(const std::filesystem::path& workbook);

// The input files of a run, as the folder holds them before it writes:
// the result files and the palette file, as loading picks them.
struct RunInputFiles {
    std::vector<std::string> results;
    std::optional<std::string> palette;
};
RunInputFiles find_run_input_files(const std::filesystem::path& folder);

// The records (name, size, SHA-256) of the result files and the palette file,
// in that order, as the manifest lists them first among its inputs. The run
// does not change these files, so it may make their records early, while it
// computes; stop() between files gives up (the list is then incomplete).
// Throws as file_record does.
std::vector<nlohmann::ordered_json> input_file_records(const std::filesystem::path& folder,
                                                       const RunInputFiles& files,
                                                       const std::function<bool()>& stop = {});

struct RunRecord {
    const RunInputs& inputs;                     // the run's choices and sample table
    std::chrono::system_clock::time_point when;  // the time that names the workbook
    RunInputFiles input_files;
    std::vector<std::string> outputs;  // names in the folder, in writing order
    // input_file_records(folder, input_files) made ahead; made while writing when absent.
    std::optional<std::vector<nlohmann::ordered_json>> input_records = {};
};

// Writes the manifest into the results folder, named by `when` as the
// workbook is; returns its path. Throws naming
// the file that cannot be read or written.
std::filesystem::path write_run_manifest(const RunRecord& record);

// Marks a written run manifest as the record of a failed run: its "failure"
// becomes the message. Never throws (the failure itself is what the caller
// reports): a manifest that cannot be marked is told in a warning. An empty
// path (no manifest written) does nothing.
void mark_run_failed(const std::filesystem::path& manifest, std::string_view failure);

struct VerifyResult {
    std::size_t checked = 0;
    // One line per file that no longer matches: "missing: 'NAME'",
    // "refused: 'NAME' (...)" for a name that leads out of the manifest's
    // folder (never read, so nothing about it is told), or
    // "changed: 'NAME' (size A -> B, SHA-256 X -> Y)".
    std::vector<std::string> problems;
    bool ok() const { return problems.empty(); }
};

// Re-hashes every file of the manifest's "inputs" and "outputs" (a run
// manifest or a custom figure's), each file once however often it is listed.
// Only files inside the manifest's folder, symbolic links followed, are read:
// an absolute name, a ".." part or a link out of the folder is refused.
// Throws std::runtime_error naming the
// manifest when it cannot be read or is not a manifest.
VerifyResult verify_manifest(const std::filesystem::path& manifest);

}  // namespace vesiq::analysis
