// vesiq-batch: the analysis run of the windows, without windows, for one
// results folder. What the start window, the Experiment Details window and
// the Sample Order window would ask for comes from the command line; sample
// names and chips come from the folder's "sample_name.csv".

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/manifest.hpp"
#include "analysis/run_analysis.hpp"
#include "base/atomic_file.hpp"
#include "base/diagnostics.hpp"
#include "data/load_results.hpp"
#include "data/sample_table.hpp"
#include "data/whole_number.hpp"
#include "data/color_mode.hpp"
#include "figures/figure_size.hpp"
#include "plot/figure.hpp"
#include "plot/style.hpp"

namespace {

using namespace vesiq;

constexpr const char* usage_text =
    R"(Usage: vesiq-batch FOLDER [options]
       vesiq-batch --verify MANIFEST

Runs the whole analysis on the results folder FOLDER without windows: classifies
every cluster, writes the standard figures ("Cluster Counts by FOV", both
"Biotype Distribution by Sample" figures and, with two or three channels, both
"Marker Positivity by Sample" figures) as PNG, and the summary workbook
"Summary Statistics {date time}.xlsx", all into FOLDER. Beside every figure
goes a CSV of the numbers it draws ("..._data.csv"), and last the run manifest
"Run Manifest {date time}.json": the command, the sample table, the palette and
every input and output file with its size and SHA-256.

With --verify, re-hashes the files a manifest (a run's or a custom figure's)
names and writes each one that is missing or changed to standard error; exit
status 0 when all match, 1 otherwise.

Sample names and chip numbers come from FOLDER/sample_name.csv as an earlier run
left it; a lane missing from it gets an empty sample name and chip 1. A file
that cannot be read stops the run and is left as it is. Once every input has
been checked, the file is written again, every lane in it, as the Experiment
Details window's Go writes it.

Options:
  --channel0 NAME       name of channel 0 (e.g. CD81); a channel without a name
  --channel1 NAME         is not used. At least one channel must be named.
  --channel2 NAME
  --color-mode TEXT     "Black" (default): dark figures with white marks; any
                          other text, e.g. "White": light figures
  --svg                 write an SVG copy beside every PNG
  --dpi N               resolution of every figure file, dots per inch
                          (default 300; a decimal is cut to its whole part)
  --exclude LANE        leave the lane out of the run (it stays in
                          sample_name.csv); may be repeated
  --keep-lane-names     use every lane's name as its sample name
  --order SAMPLE        plotting order of the samples: give every sample of
                          the run once, in order; without it samples are
                          ordered naturally (S1, S2, S10)
  --timings             after each step, write its time and memory to
                          standard error
  --help                show this text

Standard output carries only the program's own messages ("deleting lane
LANE" for every excluded lane); diagnostics go to standard error.
Exit status: 0 success, 1 the run failed (diagnostic names the step),
2 the command line is wrong.
)";

struct Options {
    std::string folder;
    std::string channel[3];
    data::ColorMode color_mode = data::ColorMode::black;
    bool svg = false;
    int dpi = 300;
    std::vector<std::string> exclude;
    bool keep_lane_names = false;
    std::vector<std::string> order;
    bool timings = false;
    bool help = false;
    std::vector<std::string> command;  // the arguments as given, for the run manifest
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options parse_options(int argc, char** argv) {
    Options o;
    bool have_folder = false, only_operands = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (only_operands || arg.empty() || arg[0] != '-' || arg == "-") {
            if (have_folder) throw UsageError("more than one results folder: '" + o.folder + "' and '" + arg + "'");
            o.folder = arg;
            have_folder = true;
            continue;
        }
        if (arg == "--") {
            only_operands = true;
            continue;
        }
        // "--name=value" or "--name value".
        std::optional<std::string> inline_value;
        if (auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
            inline_value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        auto value = [&]() -> std::string {
            if (inline_value) return *inline_value;
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        auto flag = [&] {
            if (inline_value) throw UsageError(arg + " takes no value");
        };
        if (arg == "--channel0") o.channel[0] = value();
        else if (arg == "--channel1") o.channel[1] = value();
        else if (arg == "--channel2") o.channel[2] = value();
        else if (arg == "--color-mode") o.color_mode = data::parse_color_mode(value());
        else if (arg == "--svg") {
            flag();
            o.svg = true;
        }
        else if (arg == "--dpi") {
            const std::string text = value();
            std::optional<std::int64_t> dpi = data::parse_whole_number(text);
            const int most = figures::max_standard_dpi();
            if (!dpi || *dpi < 1 || *dpi > most)
                throw UsageError("--dpi needs a whole number from 1 to " + std::to_string(most) +
                                 " (no figure can be larger than " + std::to_string(plot::kMaxPixels) +
                                 " pixels a side), not '" + text + "'");
            o.dpi = static_cast<int>(*dpi);
        } else if (arg == "--exclude") o.exclude.push_back(value());
        else if (arg == "--keep-lane-names") {
            flag();
            o.keep_lane_names = true;
        }
        else if (arg == "--order") o.order.push_back(value());
        else if (arg == "--timings") {
            flag();
            o.timings = true;
        } else if (arg == "--help" || arg == "-h") {
            flag();
            o.help = true;
        }
        else throw UsageError("unknown option '" + arg + "'");
    }
    if (!o.help && !have_folder) throw UsageError("no results folder given");
    return o;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "'" : ", '") + s + "'";
    return out;
}

// Time and memory of each step, on standard error. The peak is the largest
// resident size during the step: the kernel's high-water mark is reset
// before each step where it allows it.
class StepTimes {
public:
    explicit StepTimes(bool on) : on_(on) {
        if (on_) std::fprintf(stderr, "%-14s %10s %12s %12s\n", "step", "seconds", "peak MiB", "after MiB");
    }
    void begin() {
        if (!on_) return;
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = std::chrono::steady_clock::now();
    }
    void end(std::string_view step) {
        if (!on_) return;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::fprintf(stderr, "%-14.*s %10.3f %12.1f %12.1f\n", static_cast<int>(step.size()), step.data(), seconds,
                     status_kib("VmHWM:") / 1024.0, status_kib("VmRSS:") / 1024.0);
    }

private:
    static double status_kib(std::string_view key) {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line))
            if (line.starts_with(key)) return std::strtod(line.c_str() + key.size(), nullptr);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss);
    }
    bool on_;
    std::chrono::steady_clock::time_point start_;
};

int run(const Options& o) {
    StepTimes times(o.timings);

    // The start window's Go: results loading.
    times.begin();
    data::LoadedResults loaded = data::load_results({.folder = o.folder,
                                                     .channel0 = o.channel[0],
                                                     .channel1 = o.channel[1],
                                                     .channel2 = o.channel[2],
                                                     .color_mode = o.color_mode,
                                                     .svg = o.svg});
    times.end("load_results");
    // An unreadable "sample_name.csv" stops the run before anything is written: starting from
    // empty names would overwrite the user's names with blanks.
    if (!loaded.prefill_problem.empty()) throw std::runtime_error(loaded.prefill_problem);

    for (const std::string& lane : o.exclude)
        if (std::find(loaded.lanes.begin(), loaded.lanes.end(), lane) == loaded.lanes.end())
            throw std::runtime_error("--exclude: no lane '" + lane + "' in the results folder (lanes: " +
                                     joined(loaded.lanes) + ")");

    // The Experiment Details window's Go: the sample table from the prefill,
    // "sample_name.csv", the exclusions.
    times.begin();
    std::vector<data::LaneEntry> entries = data::prefilled_entries(loaded.lanes, loaded.prefill);
    const std::set<std::string> excluded(o.exclude.begin(), o.exclude.end());
    for (data::LaneEntry& e : entries) e.include = !excluded.contains(e.lane);
    table::Table samples = data::make_sample_table(entries, o.keep_lane_names);
    std::vector<std::string> out_lanes;
    for (const data::LaneEntry& e : entries)
        if (!e.include) {
            std::cout << "deleting lane " << e.lane << '\n';
            out_lanes.push_back(e.lane);
        }
    std::cout.flush();

    analysis::RunInputs in;
    in.clusters = out_lanes.empty() ? std::move(loaded.clusters) : data::without_lanes(loaded.clusters, out_lanes);
    loaded.clusters = table::Table();
    in.samples = data::without_lanes(samples, out_lanes);
    in.channels = loaded.channels;
    in.folder = o.folder;
    in.resolution_dpi = o.dpi;
    in.color_mode = o.color_mode;
    in.svg = o.svg;
    in.show_graphs = false;
    in.palettes = loaded.palettes;
    in.choices = {.command = o.command, .excluded_lanes = out_lanes, .keep_lane_names = o.keep_lane_names};
    // "sample_name.csv" is written once classification has worked and the figures' and the
    // workbook's needs are checked: a run that cannot start leaves it as it was.
    in.before_writing = [&] { data::write_sample_file(samples, o.folder); };
    if (in.samples.rows() == 0) throw std::runtime_error("no lane is included");
    times.end("sample table");

    // The Sample Order window's Go: every sample of the run once.
    if (!o.order.empty()) {
        const table::Column& names = in.samples.col("Sample Name");
        std::set<std::string> samples_of_run;
        for (std::size_t i = 0; i < names.size(); ++i) samples_of_run.insert(names.format(i));
        std::set<std::string> given;
        for (const std::string& s : o.order) {
            if (!samples_of_run.contains(s))
                throw std::runtime_error("--order: no sample '" + s + "' in the run (samples: " +
                                         joined({samples_of_run.begin(), samples_of_run.end()}) + ")");
            if (!given.insert(s).second) throw std::runtime_error("--order: sample '" + s + "' given twice");
        }
        if (given.size() != samples_of_run.size()) {
            std::vector<std::string> missing;
            for (const std::string& s : samples_of_run)
                if (!given.contains(s)) missing.push_back(s);
            throw std::runtime_error("--order: every sample of the run must be given once; missing " +
                                     joined(missing));
        }
        in.order = o.order;
    }

    analysis::run_analysis(std::move(in), [&](std::string_view step, bool done) {
        if (done) times.end(step);
        else times.begin();
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    base::set_program_name("vesiq-batch");
    base::install_signal_cleanup();
    if (argc == 3 && std::string_view(argv[1]) == "--verify") {
        try {
            const analysis::VerifyResult v = analysis::verify_manifest(argv[2]);
            for (const std::string& problem : v.problems) base::report(problem);
            return v.ok() ? 0 : 1;
        } catch (const std::exception& e) {
            base::report(e.what());
            return 1;
        }
    }
    Options options;
    try {
        options = parse_options(argc, argv);
        options.command.assign(argv, argv + argc);
    } catch (const UsageError& e) {
        base::report(std::string(e.what()) + "; try 'vesiq-batch --help'");
        return 2;
    }
    if (options.help) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    try {
        return run(options);
    } catch (const std::bad_alloc&) {
        base::report("out of memory");
        return 1;
    } catch (const std::exception& e) {
        base::report(e.what());
        return 1;
    }
}
