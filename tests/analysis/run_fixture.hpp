#pragma once
// A copy of a fixture results folder in a fresh temp folder, loaded as the
// start window's Go would, and the run inputs the Experiment Details window
// would hand over for it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "analysis/run_inputs.hpp"
#include "data/load_results.hpp"
#include "data/temp_folder.hpp"

namespace vesiq::analysis::testing {

namespace fs = std::filesystem;

// Copies the inputs of a results folder into `to` (created when missing): its
// cluster result files and "sample_name.csv", nothing else. Figures, workbooks,
// manifests and data files that an earlier run (./run.sh, a hand-run
// vesiq-batch) left beside them stay behind, so a test sees the same folder
// whatever lies in the source tree.
inline void copy_inputs(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && (name.ends_with("results_batch.csv") || name == "sample_name.csv"))
            fs::copy_file(e.path(), to / name);
    }
}

inline void copy_fixture(const std::string& name, const fs::path& to) {
    copy_inputs(fs::path(VESIQ_FIXTURES) / "batch" / name, to);
}

// Width and height from a PNG file's header (the IHDR chunk right after the
// signature); {0, 0} when the file is no PNG.
inline std::pair<int, int> png_size(const fs::path& file) {
    std::array<unsigned char, 24> head{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in || !std::equal(signature, signature + 8, head.begin()) ||
        std::string(head.begin() + 12, head.begin() + 16) != "IHDR")
        return {0, 0};
    auto be32 = [&](int at) {
        return static_cast<int>((std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
                                (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]));
    };
    return {be32(16), be32(20)};
}

// Every file name of the folder.
inline std::set<std::string> files_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// The names that start with "Summary Statistics " and end with ".xlsx".
inline std::vector<std::string> workbooks_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const std::string& n : files_in(folder))
        if (n.starts_with("Summary Statistics ") && n.ends_with(".xlsx")) out.push_back(n);
    return out;
}

// The run inputs for the fixture "three_lanes" with the given channel names;
// lanes are named by `sample_names` in lane-list order, all on chip 1.
inline RunInputs inputs_for(const fs::path& folder, std::string c0, std::string c1, std::string c2,
                            const std::vector<std::string>& sample_names) {
    data::LoadedResults loaded = data::load_results(
        {.folder = folder.string(), .channel0 = c0, .channel1 = c1, .channel2 = c2, .color_mode = data::ColorMode::white});
    RunInputs in;
    in.clusters = std::move(loaded.clusters);
    in.channels = loaded.channels;
    in.output.folder = folder.string();
    in.output.resolution_dpi = 50;  // small files, quick tests
    in.output.color_mode = data::ColorMode::white;
    in.output.palettes = loaded.palettes;
    in.inputs_as_read = loaded.inputs;
    std::vector<std::string> names;
    std::vector<std::int64_t> chips;
    for (std::size_t i = 0; i < loaded.lanes.size(); ++i) {
        names.push_back(i < sample_names.size() ? sample_names[i] : "");
        chips.push_back(1);
    }
    in.samples.add(table::Column::text("", loaded.lanes));
    in.samples.add(table::Column::text("Lane", loaded.lanes));
    in.samples.add(table::Column::text("Sample Name", std::move(names)));
    in.samples.add(table::Column::whole("Chip #", std::move(chips)));
    return in;
}

}  // namespace vesiq::analysis::testing
