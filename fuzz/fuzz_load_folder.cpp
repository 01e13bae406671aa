// Results loading of a whole folder built from the input. The input is split
// at lines "~~~" into up to four files: a result file, a second result file,
// a palette file and "sample_name.csv" (a part left empty is not written).
// Loading either succeeds or throws LoadError / TableError.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/load_error.hpp"
#include "data/load_results.hpp"
#include "table/table.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path f = [] {
        fs::path p = fs::temp_directory_path() / ("vesiq_fuzz_load_" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (parts.size() < 3) {
        const std::size_t cut = input.find("\n~~~\n", start);
        if (cut == std::string_view::npos) break;
        parts.push_back(input.substr(start, cut - start));
        start = cut + 5;
    }
    parts.push_back(input.substr(start));
    static const char* const names[] = {"a_results_batch.csv", "b_results_batch.csv", "colours.json",
                                        "sample_name.csv"};
    for (const auto& entry : fs::directory_iterator(folder())) fs::remove(entry.path());
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].empty() || i == 0)
            std::ofstream(folder() / names[i], std::ios::binary).write(parts[i].data(), static_cast<std::streamsize>(parts[i].size()));
    try {
        const vesiq::data::LoadedResults r = vesiq::data::load_results(
            {.folder = folder().string(), .channel0 = "CD81", .channel1 = "CD63", .channel2 = "", .color_mode = vesiq::data::ColorMode::black});
        if (r.lanes.empty() && r.clusters.rows() > 0) __builtin_trap();
    } catch (const vesiq::data::LoadError&) {
    } catch (const vesiq::table::TableError&) {
    }
    return 0;
}
