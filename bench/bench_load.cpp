// bench_load: results loading on a results folder (see make_results).
//
//   bench_load [benchmark flags] <folder>     timings of the loading steps
//   bench_load --once <folder>                one load; prints rows, bytes of the loaded columns
//                                             and the process's peak resident memory
//   bench_load --dump <file> <folder>         one load, the loaded table written to <file>: per
//                                             column its name, type, cell width and bytes, then
//                                             the cells as CSV (to compare two builds' tables)
//
// Without a folder, a folder of 100,000 clusters in 10 files is generated in the temp folder.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/load_files.hpp"
#include "data/load_renumber.hpp"
#include "data/load_results.hpp"
#include "table/csv_reader.hpp"
#include "table/csv_writer.hpp"
#include "table/large_vector.hpp"
#include "table/sort.hpp"

namespace {

std::string g_folder;

long peak_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;  // KiB on Linux
}

long current_rss_kib() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<std::filesystem::path> result_files() {
    return vesiq::data::find_result_files(g_folder, vesiq::data::list_folder(g_folder));
}

// The whole of results loading, as Go runs it.
void BM_LoadResults(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        auto r = vesiq::data::load_results({.folder = g_folder, .channel0 = "CD81", .channel1 = "CD63",
                                            .channel2 = "CD9"});
        rows = r.clusters.rows();
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(static_cast<std::int64_t>(rows) * state.iterations());
}

// What the pandas reference does: read each file, concatenate, sort by "dataset".
void BM_ReadConcatSort(benchmark::State& state) {
    const auto files = result_files();
    std::uintmax_t bytes = 0;
    for (const auto& f : files) bytes += std::filesystem::file_size(f);
    for (auto _ : state) {
        vesiq::table::Table t = vesiq::table::read_csv_files(files);
        vesiq::table::sort_by(t, "dataset");
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_ReadOnly(benchmark::State& state) {
    const auto files = result_files();
    std::uintmax_t bytes = 0;
    for (const auto& f : files) bytes += std::filesystem::file_size(f);
    for (auto _ : state) {
        vesiq::table::Table t = vesiq::table::read_csv_files(files);
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

// One file of the folder (its largest), read by one thread and by all cores (chunks of the file
// read at the same time).
void BM_ReadOneFile(benchmark::State& state) {
    std::filesystem::path largest;
    std::uintmax_t bytes = 0;
    for (const auto& f : result_files())
        if (std::filesystem::file_size(f) > bytes) {
            bytes = std::filesystem::file_size(f);
            largest = f;
        }
    const std::filesystem::path files[] = {largest};
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        vesiq::table::Table t = vesiq::table::read_csv_files(files, {.threads = threads});
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

// A header-only file of N columns (half of them repeating a name): reading must stay linear
// in the number of columns.
void BM_WideHeader(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::string text;
    for (std::size_t c = 0; c < n; ++c) {  // (appended: operator+ chains warn under -Wrestrict)
        if (c) text += ',';
        text += 'c';
        text += std::to_string(c % (n / 2 + 1));
    }
    text += '\n';
    for (auto _ : state) {
        vesiq::table::Table t = vesiq::table::read_csv_text(text);
        benchmark::DoNotOptimize(t);
    }
    state.SetComplexityN(static_cast<std::int64_t>(n));
}

// N fields of view in one lane, each acquired twice under its dataset name (two "dataset id"s):
// every second acquisition is renumbered. Must stay near-linear in N.
void BM_RenumberRepeated(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> names, lanes, fovs;
    std::vector<std::int64_t> ids;
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t copy = 0; copy < 2; ++copy) {
            names.push_back("L_FOV" + std::to_string(j));
            fovs.push_back(std::to_string(j));
            lanes.push_back("L_");
            ids.push_back(static_cast<std::int64_t>(j + copy * n));
        }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<vesiq::table::Column> cols;
        cols.push_back(vesiq::table::Column::text("dataset", names));
        cols.push_back(vesiq::table::Column::whole("dataset id", ids));
        cols.push_back(vesiq::table::Column::text("Lane", lanes));
        cols.push_back(vesiq::table::Column::text("FOV", fovs));
        vesiq::table::Table t(std::move(cols));
        state.ResumeTiming();
        auto r = vesiq::data::renumber_datasets(t);
        benchmark::DoNotOptimize(r);
    }
    state.SetComplexityN(static_cast<std::int64_t>(n));
}

BENCHMARK(BM_WideHeader)->RangeMultiplier(4)->Range(1 << 12, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RenumberRepeated)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LoadResults)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadConcatSort)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: threads (1: one after the other; 0: one per core).
BENCHMARK(BM_ReadOneFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int load_once() {
    const long before = current_rss_kib();
    const double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    auto r = vesiq::data::load_results({.folder = g_folder, .channel0 = "CD81", .channel1 = "CD63",
                                        .channel2 = "CD9"});
    const double wall = seconds(CLOCK_MONOTONIC) - wall0, cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double column_mib = static_cast<double>(r.clusters.memory_bytes()) / (1024.0 * 1024.0);
    const double peak_mib = static_cast<double>(peak_rss_kib()) / 1024.0;
    const double before_mib = static_cast<double>(before) / 1024.0;
    std::printf("rows %zu, columns %zu\n", r.clusters.rows(), r.clusters.column_count());
    std::printf("load time        %8.0f ms wall, %.0f ms CPU\n", wall * 1000, cpu * 1000);
    std::printf("loaded columns   %8.1f MiB\n", column_mib);
    std::printf("RSS before load  %8.1f MiB\n", before_mib);
    std::printf("peak RSS         %8.1f MiB  (%.2f x the columns; %.2f x counting only the growth)\n",
                peak_mib, peak_mib / column_mib, (peak_mib - before_mib) / column_mib);
    return 0;
}

int dump(const std::string& file) {
    auto r = vesiq::data::load_results({.folder = g_folder, .channel0 = "CD81", .channel1 = "CD63",
                                        .channel2 = "CD9"});
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out) return 1;
    for (const auto& c : r.clusters) {
        const int width = c.type() == vesiq::table::ColumnType::whole  ? c.wholes().width()
                          : c.type() == vesiq::table::ColumnType::text ? c.texts().width()
                                                                        : 0;
        std::fprintf(out, "%s\t%s\t%d\t%zu\n", c.name().c_str(), std::string(vesiq::table::type_name(c.type())).c_str(),
                     width, c.memory_bytes());
    }
    const std::string cells = vesiq::table::to_csv_text(r.clusters);
    std::fwrite(cells.data(), 1, cells.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    vesiq::table::map_large_blocks();  // as vesiq-batch runs
    bool once = false;
    std::string dump_file;
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0) once = true;
        else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) dump_file = argv[++i];
        else g_folder = argv[i];
    }
    std::filesystem::path generated;
    if (g_folder.empty()) {
        generated = std::filesystem::temp_directory_path() / ("vesiq_bench_" + std::to_string(getpid()));
        const std::string cmd = std::string(VESIQ_MAKE_RESULTS) + " '" + generated.string() + "' 100000 10 > /dev/null";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "bench_load: could not generate a results folder\n");
            return 1;
        }
        g_folder = generated.string();
    }
    int rc = 0;
    if (!dump_file.empty()) rc = dump(dump_file);
    else if (once) rc = load_once();
    else benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!generated.empty()) std::filesystem::remove_all(generated);
    return rc;
}
