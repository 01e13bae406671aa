// vesiq-batch: the analysis run of the windows, without windows, for one
// results folder, then any number of custom figures. What the start window,
// the Experiment Details window and the Sample Order window would ask for
// comes from the run options; sample names and chips come from the folder's
// "sample_name.csv"; what a plot parameter window would ask for comes from
// each PLOT and its plot options.
//
// The command line is read in two parts: the run part (FOLDER and the run
// options), then one part per PLOT, which starts at --scatter, --violin or
// --hist and holds that plot's options. Everything is read and checked
// before any file is touched.

#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "analysis/manifest.hpp"
#include "analysis/plot_vocabulary.hpp"
#include "analysis/run_analysis.hpp"
#include "base/atomic_file.hpp"
#include "base/diagnostics.hpp"
#include "base/version.hpp"
#include "data/color_mode.hpp"
#include "data/load_results.hpp"
#include "data/sample_table.hpp"
#include "data/whole_number.hpp"
#include "figures/figure_size.hpp"
#include "figures/hists.hpp"
#include "figures/scatters.hpp"
#include "figures/split.hpp"
#include "figures/violin.hpp"
#include "plot/figure.hpp"
#include "plot/style.hpp"
#include "table/large_vector.hpp"

namespace {

using namespace vesiq;

constexpr const char* usage_text =
    R"usage(Usage: vesiq-batch FOLDER [run options] [--no-standard] [PLOT [plot options]]...
       vesiq-batch --verify MANIFEST

Runs the whole analysis on the results folder FOLDER without windows: classifies
every cluster, writes the standard figures ("Cluster Counts by FOV", both
"Biotype Distribution by Sample" figures and, with two or three channels, both
"Marker Positivity by Sample" figures) as PNG, and the summary workbook
"Summary Statistics {date time}.xlsx", all into FOLDER. Then draws each PLOT,
in the order given, as the plot parameter windows draw it. Beside every figure
goes a CSV of the numbers it draws ("..._data.csv") and beside each PLOT's
figure its manifest ("... Manifest.json"); last comes the run manifest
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

Run options:
  --channel0 NAME       name of channel 0 (e.g. CD81); a channel without a name
  --channel1 NAME         is not used. At least one channel must be named.
  --channel2 NAME
  --color-mode TEXT     "Black" (default): dark figures with white marks;
                          "White": light figures
  --svg                 write an SVG copy beside every PNG
  --dpi N               resolution of every figure file, dots per inch
                          (default 300; a decimal is cut to its whole part)
  --exclude LANE        leave the lane out of the run (it stays in
                          sample_name.csv); may be repeated
  --keep-lane-names     use every lane's name as its sample name
  --order SAMPLE        plotting order of the samples: give every sample of
                          the run once, in order; without it samples are
                          ordered naturally (S1, S2, S10)
  --no-standard         classify only: no standard figure and no workbook
                          (sample_name.csv is still written); for PLOTs
  --timings             after each step, write its time and memory to
                          standard error
  --progress            write each step to standard error as it starts
                          ("vesiq-batch: preProcess ...")
  --version             show the version
  --help                show this text

PLOTs (custom figures; each may be given any number of times):
  --scatter X Y         one scatter plot per sample, Y against X
      [--split S] [--trendline] [--bins N] [--auto-scale | --limits XMIN XMAX YMIN YMAX]
      [--alpha A] [--no-legend]
  --violin P            violins of P per sample
      [--split S] [--log] [--no-legend]
  --hist P              histogram panels of P per sample
      [--split S] [--stat T] [--log] [--bin-size B] [--auto-scale | --limits XMIN XMAX]
      [--alpha A] [--no-legend]

X, Y and P are plotting parameters, column names such as "Diameter (nm)" or
"Counts in Channel 0 (CD81)"; S is a split parameter: "None", "None - Heatmap"
(scatter only), "Biotype", "Chip #", "Lane", "FOV" or "NAME Positivity". Quote
a name with blanks. Plot options apply to the PLOT before them:
  --split S             split parameter (default "None")
  --trendline           add trend lines (mean +/- SEM per bin of X)
  --bins N              trend-line bins (default 10)
  --auto-scale          axis limits from the data
  --limits ...          manual axis limits (default 0 100, and 0 100 for Y)
  --alpha A             opacity of the points or bars, 0 to 1 (default 0.5)
  --no-legend           no legend
  --log                 logarithmic scale; only values above 0
  --stat T              "Percentage", or counts for any other text (default)
  --bin-size B          histogram bin width (default 10; 30 log bins on --log)
An unknown plotting or split parameter is named on standard error with the
choices; that PLOT and those after it are not drawn.

Standard output carries only the program's own messages ("deleting lane
LANE" for every excluded lane, "Bin Size too large for dataset: ..." and
"All Values Same: Cannot Generate Heatmap" from the custom figures);
diagnostics go to standard error.
Exit status: 0 success, 1 the run or a PLOT failed (the diagnostic names the
step), 2 the command line is wrong (nothing is written).
)usage";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + in_quotes(s);
    return out;
}

// --- the command line ---------------------------------------------------------------------

struct RunOptions {
    std::string folder;
    std::string channel[3];
    data::ColorMode color_mode = data::ColorMode::black;
    bool svg = false;
    int dpi = 300;
    std::vector<std::string> exclude;
    bool keep_lane_names = false;
    std::vector<std::string> order;
    bool standard_outputs = true;
    bool timings = false;
    bool progress = false;
    std::vector<std::string> command;  // the arguments as given, for the run manifest
};

// The PLOTs, with the defaults of the plot parameter windows.
struct ScatterPlot {
    std::string xAx, yAx;
    std::string split = "None";
    bool trendline = false;
    int bins = 10;
    std::optional<std::array<double, 4>> axes = std::array<double, 4>{0, 100, 0, 100};
    double alpha = 0.5;
    bool legend = true;
};
struct ViolinPlot {
    std::string plotting_Stat;
    std::string split = "None";
    bool log_scale = false;
    bool legend = true;
};
struct HistPlot {
    std::string plotting_Stat;
    std::string split = "None";
    std::string stat_Type;  // empty: counts
    bool log_scale = false;
    double bin_size = 10;
    std::optional<std::array<double, 2>> axes = std::array<double, 2>{0, 100};
    double alpha = 0.5;
    bool legend = true;
};
using Plot = std::variant<ScatterPlot, ViolinPlot, HistPlot>;

struct Command {
    enum class Action { run, help, version } action = Action::run;
    RunOptions run = {};
    std::vector<Plot> plots = {};
};

// The words that start a PLOT, and how many operands each takes.
struct PlotWord {
    std::string_view word;
    int operands;
    const char* operand_text;
};
constexpr PlotWord plot_words[] = {{"--scatter", 2, "two plotting parameters, X and Y"},
                                   {"--violin", 1, "a plotting parameter"},
                                   {"--hist", 1, "a plotting parameter"}};

const PlotWord* plot_word(std::string_view arg) {
    for (const PlotWord& w : plot_words)
        if (arg == w.word) return &w;
    return nullptr;
}

// "--name" of "--name=value".
std::string option_name(std::string_view arg) { return std::string(arg.substr(0, arg.find('='))); }

bool looks_like_option(std::string_view arg) { return arg.size() > 1 && arg[0] == '-' && arg != "--"; }

double read_real(const std::string& text, const std::string& option) {
    std::optional<double> value = data::parse_real_number(text);
    if (!value) throw UsageError(option + " needs a number, not " + in_quotes(text));
    return *value;
}

// One part of the command line (the run part or one PLOT), read by CLI11.
// Texts are taken as typed; numbers are read afterwards by the program's own
// locale-free parsing, so that a wrong one is named in the user's terms.
class Part {
public:
    explicit Part(std::string name) : app_(std::make_unique<CLI::App>("", std::move(name))) {
        app_->set_help_flag();
        app_->allow_extras();  // unknown words are named below, in the user's terms
        app_->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    void text(const std::string& name, std::string& into) { app_->add_option(name, into)->allow_extra_args(false); }
    void texts(const std::string& name, std::vector<std::string>& into) {
        app_->add_option(name, into)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)->allow_extra_args(false);
    }
    // Every value up to the next option, so that a wrong count can be named.
    void values(const std::string& name, std::vector<std::string>& into) {
        app_->add_option(name, into)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)->expected(1, 1 << 20);
    }
    void flag(const std::string& name, bool& into) { app_->add_flag(name, into)->disable_flag_override(); }
    void operands(std::vector<std::string>& into) {
        app_->add_option("operands", into)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    bool knows(std::string_view arg) const { return app_->get_option_no_throw(option_name(arg)) != nullptr; }
    bool is_flag(std::string_view arg) const {
        const CLI::Option* o = app_->get_option_no_throw(option_name(arg));
        return o && o->get_expected_max() == 0;
    }
    bool given(const std::string& name) const { return app_->count(name) > 0; }

    // Parses `args`; returns the words no option took (unknown options).
    std::vector<std::string> parse(std::vector<std::string> args) {
        for (const std::string& a : args)
            if (a.starts_with("--") && a.find('=') != std::string::npos && is_flag(a))
                throw UsageError(option_name(a) + " takes no value");
        std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
        try {
            app_->parse(args);
        } catch (const CLI::ArgumentMismatch& e) {
            const std::string what = e.what();
            throw UsageError(what.find(" required") != std::string::npos ? what.substr(0, what.find(':')) +
                                                                              " needs a value"
                                                                        : what);
        } catch (const CLI::ParseError& e) {
            throw UsageError(e.what());
        }
        std::vector<std::string> rest;
        for (const std::string& a : app_->remaining())
            if (a != "--") rest.push_back(a);
        return rest;
    }

private:
    std::unique_ptr<CLI::App> app_;
};

// The options of each PLOT, bound to the plot's fields.
struct PlotPart {
    Part part{"plot"};
    std::vector<std::string> extra;  // operands after the plot's own
    std::string bins, alpha, bin_size;
    std::vector<std::string> limits;
    bool auto_scale = false, no_legend = false;
};

void bind(PlotPart& p, ScatterPlot& s) {
    p.part.text("--split", s.split);
    p.part.flag("--trendline", s.trendline);
    p.part.text("--bins", p.bins);
    p.part.flag("--auto-scale", p.auto_scale);
    p.part.values("--limits", p.limits);
    p.part.text("--alpha", p.alpha);
    p.part.flag("--no-legend", p.no_legend);
}
void bind(PlotPart& p, ViolinPlot& v) {
    p.part.text("--split", v.split);
    p.part.flag("--log", v.log_scale);
    p.part.flag("--no-legend", p.no_legend);
}
void bind(PlotPart& p, HistPlot& h) {
    p.part.text("--split", h.split);
    p.part.text("--stat", h.stat_Type);
    p.part.flag("--log", h.log_scale);
    p.part.text("--bin-size", p.bin_size);
    p.part.flag("--auto-scale", p.auto_scale);
    p.part.values("--limits", p.limits);
    p.part.text("--alpha", p.alpha);
    p.part.flag("--no-legend", p.no_legend);
}

// Manual limits, or none with --auto-scale.
template <std::size_t N>
void read_limits(const PlotPart& p, const std::string& plot, std::optional<std::array<double, N>>& axes) {
    const bool manual = p.part.given("--limits");
    if (manual && p.auto_scale) throw UsageError(plot + ": --auto-scale and --limits exclude each other");
    if (p.auto_scale) axes.reset();
    if (!manual) return;
    const char* names = N == 4 ? "XMIN XMAX YMIN YMAX" : "XMIN XMAX";
    if (p.limits.size() != N)
        throw UsageError(plot + ": --limits needs " + std::to_string(N) + " numbers (" + names + "), not " +
                         std::to_string(p.limits.size()));
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = read_real(p.limits[i], plot + " --limits");
    axes = values;
}

void finish(const PlotPart& p, const std::string& plot, ScatterPlot& s) {
    read_limits(p, plot, s.axes);
    if (!p.alpha.empty()) s.alpha = read_real(p.alpha, plot + " --alpha");
    s.legend = !p.no_legend;
    if (!p.bins.empty()) {
        // As the window's entry: a decimal is cut toward zero.
        std::optional<std::int64_t> bins = data::parse_whole_number(p.bins);
        if (!bins) throw UsageError(plot + " --bins needs a whole number, not " + in_quotes(p.bins));
        if (*bins < 1 || *bins > (1 << 30))
            throw UsageError(plot + " --bins needs a whole number from 1 to " + std::to_string(1 << 30) + ", not " +
                             in_quotes(p.bins));
        s.bins = static_cast<int>(*bins);
    }
}
void finish(const PlotPart& p, const std::string&, ViolinPlot& v) { v.legend = !p.no_legend; }
void finish(const PlotPart& p, const std::string& plot, HistPlot& h) {
    read_limits(p, plot, h.axes);
    // A bin width of zero or less, or an opacity outside 0 to 1, is the
    // histogram's own to turn down (its console message), as in the window.
    if (!p.bin_size.empty()) h.bin_size = read_real(p.bin_size, plot + " --bin-size");
    if (!p.alpha.empty()) h.alpha = read_real(p.alpha, plot + " --alpha");
    h.legend = !p.no_legend;
}

Plot blank_plot(std::string_view word) {
    if (word == "--scatter") return ScatterPlot{};
    if (word == "--violin") return ViolinPlot{};
    return HistPlot{};
}

std::string plot_text(const Plot& plot) {
    return std::visit(
        [](const auto& p) -> std::string {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, ScatterPlot>) return "--scatter " + in_quotes(p.xAx) + " " + in_quotes(p.yAx);
            else if constexpr (std::is_same_v<P, ViolinPlot>) return "--violin " + in_quotes(p.plotting_Stat);
            else return "--hist " + in_quotes(p.plotting_Stat);
        },
        plot);
}

// A PLOT's options bound to a plot of that kind's defaults.
struct PlotKind {
    Plot plot;
    PlotPart part;
    explicit PlotKind(std::string_view word) : plot(blank_plot(word)) {
        std::visit([&](auto& p) { bind(part, p); }, plot);
    }
};

// The run part's options, bound to `o`.
struct RunPart {
    Part part{"vesiq-batch"};
    std::vector<std::string> folders;
    std::string color_mode, dpi;
    bool help = false, version = false, no_standard = false;  // --help, --version: answered before parsing

    explicit RunPart(RunOptions& o) {
        part.text("--channel0", o.channel[0]);
        part.text("--channel1", o.channel[1]);
        part.text("--channel2", o.channel[2]);
        part.text("--color-mode", color_mode);
        part.flag("--svg", o.svg);
        part.text("--dpi", dpi);
        part.texts("--exclude", o.exclude);
        part.flag("--keep-lane-names", o.keep_lane_names);
        part.texts("--order", o.order);
        part.flag("--no-standard", no_standard);
        part.flag("--timings", o.timings);
        part.flag("--progress", o.progress);
        part.flag("--version", version);
        part.flag("-h,--help", help);
        part.operands(folders);
    }
};

// A word that no option of its part took: an unknown option, or one that
// belongs elsewhere.
[[noreturn]] void misplaced(const std::string& arg, const std::string& where, const RunPart& run,
                            const std::vector<std::unique_ptr<PlotKind>>& kinds) {
    const std::string name = option_name(arg);
    if (where.empty()) {
        for (const auto& k : kinds)
            if (k->part.part.knows(name))
                throw UsageError(name + " is a plot option: give it after the --scatter, --violin or --hist it is for");
        throw UsageError("unknown option " + in_quotes(arg));
    }
    if (run.part.knows(name)) throw UsageError(name + " is a run option: give it before the first plot");
    for (const auto& k : kinds)
        if (k->part.part.knows(name)) throw UsageError(name + " is not an option of " + where);
    throw UsageError("unknown option " + in_quotes(arg) + " after " + where);
}

Command parse_command(int argc, char** argv) {
    // --help and --version win wherever they stand, even among a PLOT's options.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return {.action = Command::Action::help};
        if (arg == "--version") return {.action = Command::Action::version};
    }

    // Split the words into the run part and one part per PLOT. After "--" every
    // word is an operand of the run part.
    std::vector<std::string> run_args;
    struct PlotArgs {
        const PlotWord* word;
        std::vector<std::string> operands, options;
    };
    std::vector<PlotArgs> plot_args;
    bool only_operands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const PlotWord* word = only_operands ? nullptr : plot_word(arg);
        if (word) {
            PlotArgs p{word, {}, {}};
            for (int k = 0; k < word->operands; ++k) {
                if (i + 1 >= argc || plot_word(argv[i + 1]))
                    throw UsageError(std::string(word->word) + " needs " + word->operand_text);
                p.operands.push_back(argv[++i]);
            }
            plot_args.push_back(std::move(p));
        } else if (plot_args.empty()) {
            only_operands |= arg == "--";
            run_args.push_back(arg);
        } else {
            plot_args.back().options.push_back(arg);
        }
    }

    Command c;
    RunPart run(c.run);
    std::vector<std::unique_ptr<PlotKind>> kinds;  // one of each kind, to tell where an option belongs
    for (const PlotWord& w : plot_words) kinds.push_back(std::make_unique<PlotKind>(w.word));

    for (const std::string& arg : run.part.parse(run_args)) misplaced(arg, "", run, kinds);

    RunOptions& o = c.run;
    if (run.folders.empty()) throw UsageError("no results folder given");
    if (run.folders.size() > 1)
        throw UsageError("more than one results folder: " + in_quotes(run.folders[0]) + " and " + in_quotes(run.folders[1]));
    o.folder = run.folders[0];
    if (o.channel[0].empty() && o.channel[1].empty() && o.channel[2].empty())
        throw UsageError("no channel named: name at least one with --channel0, --channel1 or --channel2");
    if (run.part.given("--color-mode")) {
        // The start window's drop-down takes any other text as light; on a
        // command line a typo would then pass unnoticed, so only the two
        // texts are taken.
        if (run.color_mode != "Black" && run.color_mode != "White")
            throw UsageError("--color-mode is 'Black' or 'White', not " + in_quotes(run.color_mode));
        o.color_mode = data::parse_color_mode(run.color_mode);
    }
    if (run.part.given("--dpi")) {
        std::optional<std::int64_t> dpi = data::parse_whole_number(run.dpi);
        const int most = figures::max_standard_dpi();
        if (!dpi || *dpi < 1 || *dpi > most)
            throw UsageError("--dpi needs a whole number from 1 to " + std::to_string(most) +
                             " (no figure can be larger than " + std::to_string(plot::kMaxPixels) +
                             " pixels a side), not " + in_quotes(run.dpi));
        o.dpi = static_cast<int>(*dpi);
    }
    o.standard_outputs = !run.no_standard;

    for (PlotArgs& args : plot_args) {
        const std::string where(args.word->word);
        Plot plot = blank_plot(where);
        std::visit(
            [&](auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, ScatterPlot>) {
                    p.xAx = args.operands[0];
                    p.yAx = args.operands[1];
                } else {
                    p.plotting_Stat = args.operands[0];
                }
                const std::string text = plot_text(plot);
                for (const std::string& operand : args.operands)
                    if (looks_like_option(operand) &&
                        (run.part.knows(operand) ||
                         std::any_of(kinds.begin(), kinds.end(), [&](const auto& k) { return k->part.part.knows(operand); })))
                        throw UsageError(where + " needs " + args.word->operand_text + " before its options, not " +
                                         in_quotes(operand));
                PlotPart part;
                bind(part, p);
                part.part.operands(part.extra);
                for (const std::string& arg : part.part.parse(args.options)) misplaced(arg, where, run, kinds);
                if (!part.extra.empty())
                    throw UsageError("unexpected " + in_quotes(part.extra[0]) + " after " + text +
                                     " (quote a name with blanks)");
                finish(part, text, p);
            },
            plot);
        c.plots.push_back(std::move(plot));
    }
    return c;
}

// --- the run ----------------------------------------------------------------------------------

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

// What a run tells as it goes: --progress names each step as it starts,
// --timings measures it when it ends.
class Steps {
public:
    explicit Steps(const RunOptions& o) : progress_(o.progress), times_(o.timings) {}
    void begin(std::string_view step) {
        if (progress_) base::note(std::string(step) + " ...");
        times_.begin();
    }
    void end(std::string_view step) { times_.end(step); }

private:
    bool progress_;
    StepTimes times_;
};

// A plotting parameter names a column of the cluster table, as in the
// windows; a wrong one names itself and the window's choices.
void check_parameter(const std::string& text, const char* what, const std::string& plot,
                     const analysis::PlotContext& c) {
    if (c.data.has(text)) return;
    throw std::runtime_error(plot + ": no " + what + " " + in_quotes(text) + " (choices: " +
                             joined(analysis::plotting_parameters(c.channels, c.key_list)) + ")");
}

figures::Split checked_split(const std::string& text, analysis::SplitListKind kind, const std::string& plot,
                             const analysis::PlotContext& c) {
    const std::vector<std::string> choices = analysis::split_parameters(kind, c.channels, c.key_list);
    const bool offered = std::find(choices.begin(), choices.end(), text) != choices.end();
    std::optional<figures::Split> split;
    try {
        split = figures::parse_split(text);
    } catch (const std::exception&) {
    }
    // A split the window does not offer still works when the table has its column.
    if (offered || (split && split->divides() && c.data.has(split->column()))) return *split;
    throw std::runtime_error(plot + ": no split parameter " + in_quotes(text) + " (choices: " + joined(choices) + ")");
}

// Each custom figure as its window's Plot draws it; a failure names the routine.
void draw(const ScatterPlot& p, const std::string& plot, const analysis::PlotContext& c) {
    check_parameter(p.xAx, "X axis parameter", plot, c);
    check_parameter(p.yAx, "Y axis parameter", plot, c);
    figures::scatters({.run = c.custom_run(),
                       .xAx = p.xAx,
                       .split = checked_split(p.split, analysis::SplitListKind::scatter, plot, c),
                       .yAx = p.yAx,
                       .axes = p.axes,
                       .alpha = p.alpha,
                       .legend = p.legend,
                       .trendline = p.trendline,
                       .bins = p.bins});
}
void draw(const ViolinPlot& p, const std::string& plot, const analysis::PlotContext& c) {
    check_parameter(p.plotting_Stat, "plotting parameter", plot, c);
    figures::violin({.run = c.custom_run(),
                     .plotting_Stat = p.plotting_Stat,
                     .split = checked_split(p.split, analysis::SplitListKind::violin_or_histogram, plot, c),
                     .log_scale = p.log_scale,
                     .legend = p.legend});
}
void draw(const HistPlot& p, const std::string& plot, const analysis::PlotContext& c) {
    check_parameter(p.plotting_Stat, "plotting parameter", plot, c);
    // The guard's message, when it fires, is the histogram's own line on
    // standard output; the run goes on with the next PLOT.
    figures::hists({.run = c.custom_run(),
                    .plotting_Stat = p.plotting_Stat,
                    .stat_Type = figures::parse_hist_stat(p.stat_Type),
                    .split = checked_split(p.split, analysis::SplitListKind::violin_or_histogram, plot, c),
                    .log_scale = p.log_scale,
                    .bin_size = p.bin_size,
                    .axes = p.axes,
                    .alpha = p.alpha,
                    .legend = p.legend});
}

const char* routine(const Plot& plot) {
    constexpr const char* names[] = {"scatters", "violin", "hists"};
    return names[plot.index()];
}

int run(const Command& command) {
    const RunOptions& o = command.run;
    Steps steps(o);

    // The start window's Go: results loading.
    steps.begin("load_results");
    data::LoadedResults loaded = data::load_results({.folder = o.folder,
                                                     .channel0 = o.channel[0],
                                                     .channel1 = o.channel[1],
                                                     .channel2 = o.channel[2],
                                                     .color_mode = o.color_mode,
                                                     .svg = o.svg});
    steps.end("load_results");
    // An unreadable "sample_name.csv" stops the run before anything is written: starting from
    // empty names would overwrite the user's names with blanks.
    if (!loaded.prefill_problem.empty()) throw std::runtime_error(loaded.prefill_problem);

    for (const std::string& lane : o.exclude)
        if (std::find(loaded.lanes.begin(), loaded.lanes.end(), lane) == loaded.lanes.end())
            throw std::runtime_error("--exclude: no lane '" + lane + "' in the results folder (lanes: " +
                                     joined(loaded.lanes) + ")");

    // The Experiment Details window's Go: the sample table from the prefill,
    // "sample_name.csv", the exclusions.
    steps.begin("sample table");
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
    in.standard_outputs = o.standard_outputs;
    in.keep_cluster_table = !command.plots.empty();  // only the custom figures read it afterwards
    in.palettes = loaded.palettes;
    in.inputs_as_read = loaded.inputs;
    in.choices = {.command = o.command, .excluded_lanes = out_lanes, .keep_lane_names = o.keep_lane_names};
    // "sample_name.csv" is written once classification has worked and the figures' and the
    // workbook's needs are checked: a run that cannot start leaves it as it was.
    in.before_writing = [&] { data::write_sample_file(samples, o.folder); };
    if (in.samples.rows() == 0) throw std::runtime_error("no lane is included");
    steps.end("sample table");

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

    analysis::RunResult result = analysis::run_analysis(std::move(in), [&](std::string_view step, bool done) {
        if (done) steps.end(step);
        else steps.begin(step);
        // The cluster table is classified: from here on the figures' buffers come and go.
        if (done && step == "preProcess") table::pool_large_blocks();
    });

    // The plot parameter windows' Plot, once per PLOT, in the order given.
    for (const Plot& plot : command.plots) {
        const std::string text = plot_text(plot);
        const std::string step = std::string(routine(plot)) + " " + text.substr(text.find(' ') + 1);
        steps.begin(step);
        try {
            std::visit([&](const auto& p) { draw(p, text, result.graph_params); }, plot);
        } catch (const std::bad_alloc&) {
            analysis::mark_run_failed(result.manifest, "out of memory");
            throw;
        } catch (const std::exception& e) {
            const std::string name = routine(plot);
            const std::string what = e.what();
            const std::string message =
                what.starts_with(name + ":") || what.starts_with(text) ? what : name + ": " + what;
            analysis::mark_run_failed(result.manifest, message);
            throw std::runtime_error(message);
        }
        steps.end(routine(plot));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    vesiq::table::map_large_blocks();  // the run's peak counts the tables it holds, not those it let go
    base::set_program_name("vesiq-batch");
    base::install_signal_cleanup();
    if (argc >= 2 && std::string_view(argv[1]) == "--verify") {
        if (argc != 3) {
            base::report("--verify takes one manifest file and nothing else; try 'vesiq-batch --help'");
            return 2;
        }
        try {
            const analysis::VerifyResult v = analysis::verify_manifest(argv[2]);
            for (const std::string& problem : v.problems) base::report(problem);
            return v.ok() ? 0 : 1;
        } catch (const std::exception& e) {
            base::report(e.what());
            return 1;
        }
    }
    Command command;
    try {
        command = parse_command(argc, argv);
        command.run.command.assign(argv, argv + argc);
    } catch (const UsageError& e) {
        base::report(std::string(e.what()) + "; try 'vesiq-batch --help'");
        return 2;
    }
    switch (command.action) {
        case Command::Action::help:
            std::fputs(usage_text, stdout);
            return 0;
        case Command::Action::version:
            std::printf("vesiq-batch %s\n", base::version);
            return 0;
        case Command::Action::run:
            break;
    }
    try {
        return run(command);
    } catch (const std::bad_alloc&) {
        base::report("out of memory");
        return 1;
    } catch (const std::exception& e) {
        base::report(e.what());
        return 1;
    }
}
