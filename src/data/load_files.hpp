#pragma once
// Finding the input files of a results folder, in the order the folder listing yields them.
//
//   std::vector<std::string> names = list_folder(folder);          // listing order
//   std::vector<fs::path> results = find_result_files(folder, names);
//   std::optional<fs::path> palette = find_palette_file(folder, names);

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesiq::data {

// The names of the folder's entries in listing order. Throws LoadError when the folder does not
// exist or cannot be listed.
std::vector<std::string> list_folder(const std::filesystem::path& folder);

// A cluster result file name: matches "*results_batch.csv", not starting with a dot.
bool is_result_file_name(std::string_view name);

// The result files directly in the folder (files only, no subfolders), in listing order.
std::vector<std::filesystem::path> find_result_files(const std::filesystem::path& folder,
                                                     const std::vector<std::string>& listing);

// The manifests vesiq writes itself: "Run Manifest {date time}.json" and
// "{figure} Manifest.json". They end in ".json" but are never palettes.
bool is_manifest_file_name(std::string_view name);

// The first entry whose name ends in ".json" (exactly this lower-case ending),
// if any, passing over vesiq's own manifests.
std::optional<std::filesystem::path> find_palette_file(const std::filesystem::path& folder,
                                                       const std::vector<std::string>& listing);

// What tells whether a file was written to, without reading it: its device and inode, its size
// and the times of its last change (nanoseconds). Every write changes the size or the times, so
// a file whose stamp is the same before and after it was read, and again before and after it
// was hashed, was hashed with the bytes that were read.
struct FileStamp {
    std::filesystem::path folder;  // as given to stamp_of()
    std::string name;              // in that folder
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of folder/name; nothing when the file cannot be looked at.
std::optional<FileStamp> stamp_of(const std::filesystem::path& folder, const std::string& name);

}  // namespace vesiq::data
