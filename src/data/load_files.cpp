/*
 * Lists a results folder once and picks the result files and the palette from that one listing, so
 * both searches see the same entries in the same order. Only list_folder reads the folder's
 * entries, and it turns each failure into a LoadError naming the folder. The finders filter those
 * names and test candidate paths. stamp_of reads file metadata with POSIX stat.
 */
#include "data/load_files.hpp"

#include <sys/stat.h>

#include "data/load_error.hpp"

namespace vesiq::data {

namespace fs = std::filesystem;

std::vector<std::string> list_folder(const fs::path& folder) {
    std::error_code ec;
    const bool exists = fs::exists(folder, ec);
    // A loop of symbolic links (or a path too long, a folder on the way that
    // cannot be searched) is no absent folder: the system's reason is told.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        throw LoadError("cannot open results folder '" + folder.string() + "': " + ec.message());
    if (!exists) throw LoadError("results folder '" + folder.string() + "' does not exist");
    // An error here also yields false, so a folder that cannot be inspected is reported as not a
    // folder.
    if (!fs::is_directory(folder, ec))
        throw LoadError("results folder '" + folder.string() + "' is not a folder");
    std::vector<std::string> names;
    fs::directory_iterator it(folder, ec), end;
    if (ec) throw LoadError("cannot list results folder '" + folder.string() + "': " + ec.message());
    // This increment overload reports failure in ec instead of throwing, so ec is checked on each
    // pass and again after the loop.
    for (; it != end; it.increment(ec)) {
        if (ec) throw LoadError("cannot list results folder '" + folder.string() + "': " + ec.message());
        names.push_back(it->path().filename().string());
    }
    if (ec) throw LoadError("cannot list results folder '" + folder.string() + "': " + ec.message());
    return names;
}

bool is_result_file_name(std::string_view name) {
    constexpr std::string_view suffix = "results_batch.csv";
    // A name that is exactly "results_batch.csv" matches, since the size test allows equality.
    return !name.empty() && name.front() != '.' && name.size() >= suffix.size() &&
           name.substr(name.size() - suffix.size()) == suffix;
}

std::vector<fs::path> find_result_files(const fs::path& folder, const std::vector<std::string>& listing) {
    std::vector<fs::path> out;
    for (const auto& name : listing) {
        if (!is_result_file_name(name)) continue;
        std::error_code ec;
        fs::path p = folder / name;
        // An error in this test yields false, so the entry is kept as a file.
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

std::optional<FileStamp> stamp_of(const fs::path& folder, const std::string& name) {
    struct stat st {};
    // stat follows symbolic links, so the stamp describes the target file.
    if (::stat((folder / name).c_str(), &st) != 0) return std::nullopt;
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    return FileStamp{.folder = folder,
                     .name = name,
                     .device = st.st_dev,
                     .inode = st.st_ino,
                     .size = static_cast<std::uint64_t>(st.st_size),
                     .modified_ns = ns(st.st_mtim),
                     .changed_ns = ns(st.st_ctim)};
}

}  // namespace vesiq::data
