#include "data/load_files.hpp"

#include "data/load_error.hpp"

namespace vesiq::data {

namespace fs = std::filesystem;

std::vector<std::string> list_folder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec))
        throw LoadError("results folder '" + folder.string() + "' does not exist");
    if (!fs::is_directory(folder, ec))
        throw LoadError("results folder '" + folder.string() + "' is not a folder");
    std::vector<std::string> names;
    fs::directory_iterator it(folder, ec), end;
    if (ec) throw LoadError("cannot list results folder '" + folder.string() + "': " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) throw LoadError("cannot list results folder '" + folder.string() + "': " + ec.message());
        names.push_back(it->path().filename().string());
    }
    if (ec) throw LoadError("cannot list results folder '" + folder.string() + "': " + ec.message());
    return names;
}

bool is_result_file_name(std::string_view name) {
    constexpr std::string_view suffix = "results_batch.csv";
    return !name.empty() && name.front() != '.' && name.size() >= suffix.size() &&
           name.substr(name.size() - suffix.size()) == suffix;
}

std::vector<fs::path> find_result_files(const fs::path& folder, const std::vector<std::string>& listing) {
    std::vector<fs::path> out;
    for (const auto& name : listing) {
        if (!is_result_file_name(name)) continue;
        std::error_code ec;
        fs::path p = folder / name;
        if (fs::is_directory(p, ec)) continue;  // subfolders are not searched
        out.push_back(std::move(p));
    }
    return out;
}

bool is_manifest_file_name(std::string_view name) {
    return name.ends_with(" Manifest.json") || (name.starts_with("Run Manifest ") && name.ends_with(".json"));
}

std::optional<fs::path> find_palette_file(const fs::path& folder, const std::vector<std::string>& listing) {
    for (const auto& name : listing)
        if (std::string_view(name).ends_with(".json") && !is_manifest_file_name(name)) return folder / name;
    return std::nullopt;
}

}  // namespace vesiq::data
