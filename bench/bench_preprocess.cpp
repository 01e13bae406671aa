// bench_preprocess: classification (preProcess) on a large results folder, beside the loading of
// the same folder.
//
//   bench_preprocess [benchmark flags] [folder]   timings of loading and of classification
//   bench_preprocess --once [folder]              one load, then one classification; prints the
//                                                 wall time and the peak resident memory of each
//
// Without a folder, make_results writes one of 1,000,000 clusters in 10 files into the temp
// folder (removed afterwards). Every lane gets a sample name; all three channels are named.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/load_results.hpp"
#include "data/preprocess.hpp"
#include "table/table.hpp"

extern char** environ;

namespace {

using namespace vesiq;

std::string g_folder;
constexpr double kMiB = 1024.0 * 1024.0;

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

data::LoadedResults load() {
  return data::load_results(
      {.folder = g_folder, .channel0 = "CD81", .channel1 = "CD63", .channel2 = "CD9"});
}

// The sample table the Experiment Details window would build: one row per lane.
table::Table samples_for(const std::vector<std::string>& lanes) {
  std::vector<std::string> names;
  std::vector<std::int64_t> chips;
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    names.push_back("Sample " + std::to_string(i % 7 + 1));
    chips.push_back(static_cast<std::int64_t>(i % 3 + 1));
  }
  table::Table t;
  t.add(table::Column::text("", lanes));
  t.add(table::Column::text("Lane", lanes));
  t.add(table::Column::text("Sample Name", std::move(names)));
  t.add(table::Column::whole("Chip #", std::move(chips)));
  return t;
}

void BM_LoadResults(benchmark::State& state) {
  std::size_t rows = 0;
  for (auto _ : state) {
    auto r = std::make_unique<data::LoadedResults>(load());
    state.PauseTiming();  // freeing is not part of loading
    rows = r->clusters.rows();
    r.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_PreProcess(benchmark::State& state) {
  const data::LoadedResults loaded = load();
  const table::Table samples = samples_for(loaded.lanes);
  std::size_t rows = 0;
  for (auto _ : state) {
    auto r = std::make_unique<data::PreProcessResult>(
        data::preProcess(loaded.clusters, samples, loaded.channels));
    state.PauseTiming();  // freeing is not part of classification
    rows = r->data.rows();
    r.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(BM_LoadResults)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int run_once() {
  auto start = std::chrono::steady_clock::now();
  const data::LoadedResults loaded = load();
  const double load_s = seconds_since(start);
  const double load_peak = peak_rss_mib();
  const table::Table samples = samples_for(loaded.lanes);

  start = std::chrono::steady_clock::now();
  const data::PreProcessResult r = data::preProcess(loaded.clusters, samples, loaded.channels);
  const double classify_s = seconds_since(start);
  const double classify_peak = peak_rss_mib();

  std::printf("clusters %zu, datasets %zu, lanes %zu\n", r.data.rows(),
              r.data_mean_by_dataset.rows(), loaded.lanes.size());
  std::printf("load         %7.3f s   peak RSS %7.1f MiB   cluster table %7.1f MiB\n", load_s,
              load_peak, static_cast<double>(loaded.clusters.memory_bytes()) / kMiB);
  std::printf("preProcess   %7.3f s   peak RSS %7.1f MiB   (+%.1f MiB)   classified table %7.1f MiB\n",
              classify_s, classify_peak, classify_peak - load_peak,
              static_cast<double>(r.data.memory_bytes()) / kMiB);
  return 0;
}

// Runs make_results (no shell involved); true on success.
bool make_results(const std::filesystem::path& folder) {
  std::vector<std::string> args = {VESIQ_MAKE_RESULTS, folder.string(), "1000000", "10"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bool once = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") == 0) {
      once = true;
    } else {
      g_folder = argv[i];
    }
  }
  std::filesystem::path generated;
  if (g_folder.empty()) {
    generated = std::filesystem::temp_directory_path() /
                ("vesiq_bench_preprocess_" + std::to_string(getpid()));
    if (!make_results(generated)) {
      std::fprintf(stderr, "bench_preprocess: could not generate a results folder\n");
      return 1;
    }
    g_folder = generated.string();
  }
  int rc = 0;
  try {
    if (once) {
      rc = run_once();
    } else {
      benchmark::RunSpecifiedBenchmarks();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_preprocess: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  if (!generated.empty()) std::filesystem::remove_all(generated);
  return rc;
}
