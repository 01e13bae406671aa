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
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/custom_plot.hpp"
#include "analysis/manifest.hpp"
#include "analysis/run_analysis.hpp"
#include "analysis/run_plan.hpp"
#include "base/atomic_file.hpp"
#include "base/diagnostics.hpp"
#include "base/quoted_list.hpp"
#include "base/version.hpp"
#include "data/color_mode.hpp"
#include "data/load_prefill.hpp"
#include "data/load_results.hpp"
#include "data/sample_table.hpp"
#include "data/whole_number.hpp"
#include "figures/figure_size.hpp"
#include "figures/figure_kinds.hpp"
#include "plot/figure.hpp"
#include "plot/style.hpp"
#include "table/large_vector.hpp"

namespace {

using namespace vesiq;

// The help up to the PLOTs.
constexpr const char* usage_head =
    R"usage(Usage: vesiq-batch FOLDER [run options] [--no-standard] [--no-stats] [PLOT [plot options]]...
       vesiq-batch --verify MANIFEST

Runs the whole analysis on the results folder FOLDER without windows: classifies
every cluster, writes the standard figures ("Cluster Counts by FOV", both
"Biotype Distribution by Sample" figures and, with two or three channels, both
"Marker Positivity by Sample" figures) as PNG, and the summary workbook
"Summary Statistics {date time}.xlsx", with two samples or more the tests
between samples "Sample Statistics {date time}.xlsx" and the figure "Sample SuperPlots",
all into FOLDER. Then draws each PLOT,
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
  --no-stats            no "Sample Statistics {date time}.xlsx" and no
                          "Sample SuperPlots"
  --timings             after each step, write its time and memory to
                          standard error
  --progress            say what each step does on standard error as it
                          starts ("vesiq-batch: Classifying the clusters ...")
  --version             show the version
  --help                show this text

)usage";

// After the PLOTs' part of the help (plots_help()).
constexpr const char* usage_tail =
    R"usage(Standard output carries only the program's own messages ("deleting lane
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
    bool sample_statistics = true;
    bool timings = false;
    bool progress = false;
    std::vector<std::string> command;  // the arguments as given, for the run manifest
};

// One PLOT as given: its kind, its operands and what its options entered;
// what it leaves out takes the figure's default (figures/figure_kinds.hpp).
struct Plot {
    figures::FigureKind kind;
    std::vector<std::string> operands;
    figures::EnteredValues entered;
};

struct Command {
    enum class Action { run, help, version } action = Action::run;
    RunOptions run = {};
    std::vector<Plot> plots = {};
};

// The kind of figure a PLOT word starts, and how many operands it takes.
const figures::FigureKindInfo* plot_word(std::string_view arg) {
    const std::optional<figures::FigureKind> kind = figures::figure_kind_of_word(arg);
    return kind ? &figures::figure_kind(*kind) : nullptr;
}

std::size_t operand_count(const figures::FigureKindInfo& k) {
    return static_cast<std::size_t>(std::count_if(k.params.begin(), k.params.end(), [](const figures::ParamInfo& p) {
        return p.type == figures::ParamType::metric;
    }));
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
    // An option that takes one value: given twice, the command line is wrong.
    void text(const std::string& name, std::string& into) {
        app_->add_option(name, into)->allow_extra_args(false);
        single_.push_back(name);
    }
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
        for (const std::string& name : single_)
            if (app_->count(name) > 1) throw UsageError(name + " is given more than once");
        std::vector<std::string> rest;
        for (const std::string& a : app_->remaining())
            if (a != "--") rest.push_back(a);
        return rest;
    }

private:
    std::unique_ptr<CLI::App> app_;
    std::vector<std::string> single_;
};

// The options of one kind of PLOT, made from its parameter table. Texts and
// flags are taken as given; the table's reading turns them into values.
struct PlotPart {
    const figures::FigureKindInfo& kind;
    Part part{"plot"};
    std::vector<std::string> extra;  // operands after the plot's own
    std::vector<std::string> texts;  // per parameter: split, choice and number options
    std::deque<bool> flags;          // per parameter: checks; limits: the auto-scale flag
    std::vector<std::vector<std::string>> limits;

    explicit PlotPart(const figures::FigureKindInfo& k)
        : kind(k), texts(k.params.size()), flags(k.params.size()), limits(k.params.size()) {
        using figures::ParamType;
        for (std::size_t i = 0; i < k.params.size(); ++i) {
            const figures::ParamInfo& p = k.params[i];
            const std::string option(p.option);
            switch (p.type) {
                case ParamType::metric: break;  // an operand
                case ParamType::check: part.flag(option, flags[i]); break;
                case ParamType::limits:
                    part.values(option, limits[i]);
                    part.flag(std::string(p.auto_option), flags[i]);
                    break;
                default: part.text(option, texts[i]);
            }
        }
        part.operands(extra);
    }

    // What the options entered, checked by the figure's table.
    figures::EnteredValues entered(const std::string& plot, const std::vector<std::string>& operands) const {
        using figures::ParamType;
        figures::EnteredValues out;
        std::size_t operand = 0;
        for (std::size_t i = 0; i < kind.params.size(); ++i) {
            const figures::ParamInfo& p = kind.params[i];
            const std::string option(p.option);
            if (p.type == ParamType::metric) {
                out[std::string(p.key)].text = operands.at(operand++);
            } else if (p.type == ParamType::check) {
                if (part.given(option)) out[std::string(p.key)].on = !p.option_clears;
            } else if (p.type == ParamType::limits) {
                const bool manual = part.given(option);
                const bool from_data = flags[i];
                if (manual && from_data)
                    throw UsageError(plot + ": " + std::string(p.auto_option) + " and " + option +
                                     " exclude each other");
                const std::size_t n = p.limit_labels.size();
                if (manual && limits[i].size() != n)
                    throw UsageError(plot + ": " + option + " needs " + std::to_string(n) + " numbers (" +
                                     std::string(p.metavar) + "), not " + std::to_string(limits[i].size()));
                if (manual) out[std::string(p.key)] = {.limits = limits[i]};
                else if (from_data) out[std::string(p.key)] = {.on = true};
            } else if (part.given(option)) {
                out[std::string(p.key)].text = texts[i];
            }
        }
        try {
            figures::check_values(kind.kind, out);
        } catch (const figures::ParamError& e) {
            const figures::ParamInfo& p = e.param();
            throw UsageError(plot + " " + e.message_for(p.option.empty() ? p.key : p.option));
        }
        return out;
    }
};

std::string plot_text(const Plot& plot) {
    std::string text(figures::figure_kind(plot.kind).word);
    for (const std::string& operand : plot.operands) text += " " + in_quotes(operand);
    return text;
}

// The PLOTs' part of the help, from the figures' tables.
std::string plots_help() {
    using figures::ParamType;
    const auto padded = [](std::string head, const std::string& text) {
        head = "  " + head;
        head += head.size() < 24 ? std::string(24 - head.size(), ' ') : std::string(" ");
        return head + text + "\n";
    };
    const auto usage = [](const figures::ParamInfo& p) {
        std::string u(p.option);
        if (!p.metavar.empty()) u += " " + std::string(p.metavar);
        if (p.type == ParamType::limits) u = std::string(p.auto_option) + " | " + u;
        return "[" + u + "]";
    };
    std::string out = "PLOTs (custom figures; each may be given any number of times):\n";
    std::vector<std::string> described;
    std::string options;
    for (figures::FigureKind kind : figures::figure_kinds) {
        const figures::FigureKindInfo& k = figures::figure_kind(kind);
        std::string head(k.word);
        for (const figures::ParamInfo& p : k.params)
            if (p.type == ParamType::metric) head += " " + std::string(p.metavar);
        out += padded(head, std::string(k.summary));
        std::string line = "     ";
        for (std::size_t i = 0; i < k.params.size(); ++i) {
            const figures::ParamInfo& p = k.params[i];
            if (p.type == ParamType::metric) continue;
            const std::string u = usage(p);
            if (line.size() + 1 + u.size() > 88) {
                out += line + "\n";
                line = "     ";
            }
            line += " " + u;
            // Each option once, with its default and the values it takes.
            std::string named(p.type == ParamType::limits ? p.auto_option : p.option);
            if (p.type == ParamType::limits) {
                const std::string key = named;
                if (std::find(described.begin(), described.end(), key) == described.end()) {
                    described.push_back(key);
                    options += padded(key, "axis limits from the data");
                }
                named = std::string(p.option) + " " + std::string(p.metavar);
            } else if (!p.metavar.empty()) {
                named += " " + std::string(p.metavar);
            }
            if (std::find(described.begin(), described.end(), named) != described.end()) continue;
            described.push_back(named);
            std::string text(p.help);
            const std::string accepted = figures::accepted_values(p);
            const std::string values =
                accepted.empty() || p.type == ParamType::limits || p.type == ParamType::choice ? "" : accepted + "; ";
            if (p.type == ParamType::limits) {
                std::string d;
                for (const std::string& v : k.limit_default_texts) d += (d.empty() ? "" : " ") + v;
                text += " (default " + d + ")";
            } else if (p.type != ParamType::check) {
                std::string d = k.default_texts[i];
                if (p.type == ParamType::choice)  // the text written for the default's value
                    for (const figures::ChoiceText& c : p.choices)
                        if (c.text == d)
                            for (const figures::ChoiceText& first : p.choices)
                                if (first.value == c.value) {
                                    d = first.text;
                                    break;
                                }
                const bool text_kind = p.type == ParamType::split || p.type == ParamType::choice;
                text += " (" + values + "default " + (text_kind ? "\"" + d + "\"" : d) + ")";
            }
            options += padded(named, text);
        }
        out += line + "\n";
    }
    out += "\nX, Y and P are plotting parameters, column names such as \"Diameter (nm)\" or\n"
           "\"Counts in Channel 0 (CD81)\"; S is a split parameter: \"None\", \"None - Heatmap\"\n"
           "(scatter only), \"Biotype\", \"Chip #\", \"Lane\", \"FOV\" or \"NAME Positivity\". Quote\n"
           "a name with blanks. Plot options apply to the PLOT before them:\n";
    out += options;
    out += "A value an option does not take is named with what it takes; nothing is\n"
           "written. An unknown plotting or split parameter is named on standard error\n"
           "with the choices; that PLOT and those after it are not drawn.\n\n";
    return out;
}

// The run part's options, bound to `o`.
struct RunPart {
    Part part{"vesiq-batch"};
    std::vector<std::string> folders;
    std::string color_mode, dpi;
    bool help = false, version = false, no_standard = false, no_stats = false;  // --help, --version: answered before parsing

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
        part.flag("--no-stats", no_stats);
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
                            const std::vector<std::unique_ptr<PlotPart>>& kinds) {
    const std::string name = option_name(arg);
    if (where.empty()) {
        for (const auto& k : kinds)
            if (k->part.knows(name))
                throw UsageError(name + " is a plot option: give it after the --scatter, --violin or --hist it is for");
        throw UsageError("unknown option " + in_quotes(arg));
    }
    if (run.part.knows(name)) throw UsageError(name + " is a run option: give it before the first plot");
    for (const auto& k : kinds)
        if (k->part.knows(name)) throw UsageError(name + " is not an option of " + where);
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
        const figures::FigureKindInfo* word;
        std::vector<std::string> operands, options;
    };
    std::vector<PlotArgs> plot_args;
    bool only_operands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const figures::FigureKindInfo* word = only_operands ? nullptr : plot_word(arg);
        if (word) {
            PlotArgs p{word, {}, {}};
            for (std::size_t k = 0; k < operand_count(*word); ++k) {
                if (i + 1 >= argc || plot_word(argv[i + 1]))
                    throw UsageError(std::string(word->word) + " needs " + std::string(word->operands));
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
    std::vector<std::unique_ptr<PlotPart>> kinds;  // one of each kind, to tell where an option belongs
    for (figures::FigureKind kind : figures::figure_kinds)
        kinds.push_back(std::make_unique<PlotPart>(figures::figure_kind(kind)));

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
    o.sample_statistics = !run.no_stats;

    for (PlotArgs& args : plot_args) {
        const std::string where(args.word->word);
        Plot plot{.kind = args.word->kind, .operands = args.operands, .entered = {}};
        const std::string text = plot_text(plot);
        for (const std::string& operand : args.operands)
            if (looks_like_option(operand) &&
                (run.part.knows(operand) ||
                 std::any_of(kinds.begin(), kinds.end(), [&](const auto& k) { return k->part.knows(operand); })))
                throw UsageError(where + " needs " + std::string(args.word->operands) + " before its options, not " +
                                 in_quotes(operand));
        PlotPart part(*args.word);
        for (const std::string& arg : part.part.parse(args.options)) misplaced(arg, where, run, kinds);
        if (!part.extra.empty())
            throw UsageError("unexpected " + in_quotes(part.extra[0]) + " after " + text + " (quote a name with blanks)");
        plot.entered = part.entered(text, args.operands);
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

// What a run tells as it goes: --progress says what each step does as it
// starts, --timings measures it, under its short name, when it ends.
class Steps {
public:
    explicit Steps(const RunOptions& o) : progress_(o.progress), times_(o.timings) {}
    void begin(std::string_view text) {
        if (progress_) base::note(std::string(text) + " ...");
        times_.begin();
    }
    void end(std::string_view name) { times_.end(name); }

private:
    bool progress_;
    StepTimes times_;
};

int run(const Command& command) {
    const RunOptions& o = command.run;
    Steps steps(o);

    // The start window's Go: results loading.
    steps.begin("Loading the results folder");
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
                                     base::quoted_list(loaded.lanes) + ")");

    // The Experiment Details window's Go: the sample table from the prefill,
    // "sample_name.csv", the exclusions; the Sample Order window's Go: the order.
    steps.begin("Building the sample table");
    std::vector<data::LaneEntry> entries = data::prefilled_entries(loaded.lanes, loaded.prefill);
    const std::set<std::string> excluded(o.exclude.begin(), o.exclude.end());
    for (data::LaneEntry& e : entries) e.include = !excluded.contains(e.lane);
    analysis::RunPlan plan(analysis::RunSource::of(loaded), {.lanes = std::move(entries),
                                    .keep_lane_names = o.keep_lane_names,
                                    .resolution_dpi = o.dpi,
                                    .show_graphs = false,
                                    .standard_outputs = o.standard_outputs,
                                    .sample_statistics = o.sample_statistics,
                                    .command = o.command});
    plan.announce_exclusions();
    // Every lane without a sample name: the run pools them all into one unnamed sample, as the
    // windows' empty rows would. Likely not what was meant, so it is said.
    if (!o.keep_lane_names && plan.samples() == std::vector<std::string>{""}) {
        const std::string file = (std::filesystem::path(o.folder) / data::sample_file_name).string();
        base::warn("'" + file + (std::filesystem::exists(file) ? "' names no sample" : "' does not exist") +
                   ": every lane goes into one unnamed sample; give --keep-lane-names, or write the sample "
                   "names into that file (its form is in the README)");
    }
    if (!o.order.empty()) {
        try {
            plan.set_order(o.order);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string("--order: ") + e.what());
        }
    }
    analysis::RunInputs in = plan.inputs(std::move(loaded.clusters));
    loaded.clusters = table::Table();
    in.keep_cluster_table = !command.plots.empty();  // only the custom figures read it afterwards
    in.inputs_as_read = loaded.inputs;  // the run hashes the inputs only if they are as they were read
    // "sample_name.csv" is written once classification has worked and the figures' and the
    // workbook's needs are checked: a run that cannot start leaves it as it was.
    in.before_writing = [&] { plan.write_sample_file(); };
    steps.end("sample table");

    analysis::RunResult result = analysis::run_analysis(std::move(in), [&](analysis::RunStep step, bool done) {
        if (done) steps.end(analysis::step_name(step));
        else steps.begin(analysis::step_text(step));
        // The cluster table is classified: from here on the figures' buffers come and go.
        if (done && step == analysis::RunStep::preProcess) table::pool_large_blocks();
    });

    // The plot parameter windows' Plot, once per PLOT, in the order given.
    for (const Plot& plot : command.plots) {
        const std::string text = plot_text(plot);
        const std::string routine(figures::figure_kind(plot.kind).routine);
        steps.begin("Drawing " + text);
        try {
            // The histogram's guard, when it fires, says why on standard
            // output; the run goes on with the next PLOT.
            analysis::draw_custom_figure(plot.kind, plot.entered, result.graph_params);
        } catch (const std::bad_alloc&) {
            analysis::mark_run_failed(result.manifest, "out of memory");
            throw;
        } catch (const std::exception& e) {
            // The run manifest, already written, records the failure.
            const std::string what = e.what();
            const std::string message = dynamic_cast<const analysis::ChoiceError*>(&e) ? text + ": " + what
                                        : what.starts_with(routine + ":")              ? what
                                                                                       : routine + ": " + what;
            analysis::mark_run_failed(result.manifest, message);
            throw std::runtime_error(message);
        }
        steps.end(routine);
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
            std::fputs((usage_head + plots_help() + usage_tail).c_str(), stdout);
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
