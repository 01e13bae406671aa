#pragma once
// Records of files for the manifests written beside the outputs: each file by
// its name in the folder, its size and its SHA-256, as JSON.
//
//   nlohmann::ordered_json r = file_record("/data/run1", "Cluster Counts by FOV.png");
//   // {"name": "Cluster Counts by FOV.png", "size": 48213, "sha256": "3a7b..."}
//   write_json(manifest, folder / "Run Manifest 2024-05-01 13-45-12.json");   // atomic
//
// Texts are UTF-8. Invalid bytes in a text (a file or sample name from an old
// file system) are written as U+FFFD, so the JSON stays valid; a file name
// that is not valid UTF-8 also carries its exact bytes in hexadecimal
// ("name_bytes"), from which record_name() gets the file back.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vesiq::figures {

// Two lower-case hexadecimal digits per byte, and back (throws
// std::invalid_argument for a text that is not such digits).
std::string hex_bytes(std::string_view bytes);
std::string bytes_from_hex(std::string_view hex);

// The record of folder/name as it is now. Throws base::DigestError naming the
// file when it cannot be read.
nlohmann::ordered_json file_record(const std::filesystem::path& folder, const std::string& name);

// The exact file name a record holds.
std::string record_name(const nlohmann::ordered_json& record);

// Indented JSON text with a final line break; invalid UTF-8 replaced.
std::string dump_json(const nlohmann::ordered_json& doc);

// Writes dump_json(doc) atomically (temporary file, then renamed).
void write_json(const nlohmann::ordered_json& doc, const std::filesystem::path& file);

}  // namespace vesiq::figures
