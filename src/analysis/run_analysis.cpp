#include "analysis/run_analysis.hpp"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "analysis/lanelens.hpp"
#include "analysis/manifest.hpp"
#include "analysis/sample_statistics.hpp"
#include "data/preprocess.hpp"
#include "figures/cluster_count.hpp"
#include "figures/colours.hpp"
#include "figures/figure_data.hpp"
#include "figures/figure_size.hpp"
#include "figures/merged_hists.hpp"
#include "figures/norm_columns.hpp"
#include "figures/output_files.hpp"
#include "figures/stacked_hists.hpp"
#include "figures/staged_files.hpp"
#include "plot/figure.hpp"
#include "base/atomic_file.hpp"
#include "base/diagnostics.hpp"
#include "base/executor.hpp"
#include "workbook/summary_stats.hpp"
#include "workbook/workbook_writer.hpp"

namespace vesiq::analysis {

namespace {

// Runs one step: tells the observer, and turns any failure into a RunError
// that names the step.
template <class F>
auto step(const StepObserver& observer, RunStep which, F&& body) {
    if (observer) observer(which, false);
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            if (observer) observer(which, true);
        } else {
            auto result = body();
            if (observer) observer(which, true);
            return result;
        }
    } catch (const RunError&) {
        throw;
    } catch (const std::exception& e) {
        throw RunError(which, e.what());
    }
}

// What the figures and the workbook will need, checked before the first file
// is written, so that a run that cannot finish leaves no figure behind: the
// palette against the populations and channels, each standard figure's pixel
// size, the texts against the workbook's cell limit. A failure names the step
// that would have failed.
void check_before_writing(const RunInputs& in, const data::PreProcessResult& classified,
                          const std::vector<std::size_t>& lens) {
    const auto in_step = [](RunStep step, auto&& check) {
        try {
            check();
        } catch (const std::exception& e) {
            throw RunError(step, e.what());
        }
    };
    const std::size_t samples = lens.size();
    const auto fits = [&](figures::StandardFigure figure) {
        const figures::StandardLayout l = figures::standard_layout(figure, samples, lens);
        plot::check_raster_size(l.width_in, l.height_in, in.output.resolution_dpi);
    };
    in_step(RunStep::clusterCount, [&] {
        figures::cycled_colours(1, in.output.palettes.sample);
        fits(figures::StandardFigure::cluster_counts);
    });
    in_step(RunStep::stackedHists, [&] {
        figures::biotype_colours(classified.populations.size(), in.output.palettes.sample);
        fits(figures::StandardFigure::biotype_distribution);
    });
    in_step(RunStep::summaryStats, [&] {
        const auto check_text = [](std::string_view text, const std::string& what) {
            if (text.size() > workbook::max_cell_text && workbook::utf8_length(text) > workbook::max_cell_text)
                throw std::length_error(what + " has " + std::to_string(workbook::utf8_length(text)) +
                                        " characters; a workbook cell holds at most " +
                                        std::to_string(workbook::max_cell_text));
        };
        for (const data::Channel& c : in.channels) check_text(c.name, "the name of channel " + c.key);
        for (const table::Table* t : {&classified.data_mean_by_dataset, &in.samples}) {
            for (std::size_t c = 0; c < t->column_count(); ++c) {
                const table::Column& col = t->at(c);
                check_text(col.name(), "the column name '" + col.name().substr(0, 60) + "'");
                if (col.type() != table::ColumnType::text) continue;
                const auto& texts = col.texts();
                for (std::size_t r = 0; r < texts.size(); ++r)
                    check_text(texts[r], "the \"" + col.name() + "\" text '" + texts[r].substr(0, 60) + "...'");
            }
        }
    });
    if (in.channels.size() > 1)
        in_step(RunStep::mergedHists, [&] {
            figures::marker_colours(in.channels.size(), in.output.palettes.sample);
            fits(figures::StandardFigure::marker_positivity);
        });
}

// The files a standard figure writes, in writing order.
void add_figure_files(std::vector<std::string>& names, const std::string& figure, bool svg) {
    if (svg) names.push_back(figure + ".svg");
    names.push_back(figure + ".png");
    names.push_back(figures::data_csv_name(figure));
}

// The standard figures of a run, drawn as tasks of the executor while the
// run goes on: each job renders its files out of sight (StagedFiles), and the
// run puts them in place step by step, in its own order, with finish(). Jobs
// begin in the order added. A job left unfinished when the run stops (a step
// failed) is not begun, or its files are let go once it ends.
class FigureJobs {
public:
    using Stage = std::function<void(figures::StagedFiles&)>;

    FigureJobs() = default;
    FigureJobs(const FigureJobs&) = delete;
    FigureJobs& operator=(const FigureJobs&) = delete;
    ~FigureJobs() {
        for (auto& job : jobs_) job->group.cancel();  // none begins any more
        jobs_.clear();                                // each waits for its task, if begun
    }

    // Before start().
    std::size_t add(Stage stage) {
        jobs_.push_back(std::make_unique<Job>(std::move(stage)));
        return jobs_.size() - 1;
    }

    // Queues the jobs (as many run at once as the executor has threads).
    // Figures drawn side by side share one strip budget (a strip's pixels are
    // the same whatever its height). The budget is small beside the cluster
    // table that the run holds meanwhile: a strip of a few hundred kilobytes
    // a row still has dozens of rows, and each strip draws the figure once
    // more.
    static constexpr std::size_t strip_budget = std::size_t{16} << 20;
    void start() {
        const std::size_t threads = std::min<std::size_t>(jobs_.size(), base::Executor::current().concurrency());
        plot::StripLimits strips;
        strips.max_strip_bytes = strip_budget / std::max<std::size_t>(threads, 1);
        for (auto& job : jobs_) {
            job->files = figures::StagedFiles(strips);
            job->group.run([&job = *job] {
                base::DiagnosticCapture capture;
                try {
                    job.stage(job.files);
                } catch (...) {
                    job.error = std::current_exception();
                }
                job.diagnostics = capture.take();
            });
        }
    }

    // Waits for job `index` (drawing it here when no worker has begun it),
    // puts its files in place and returns its last PNG; rethrows the job's
    // failure after the files it staged before it.
    std::string finish(std::size_t index) {
        Job& job = *jobs_.at(index);
        job.group.wait();
        // The job's diagnostics, told from this thread in run order, before its
        // files appear (as when the figure was drawn here).
        base::write_all(job.diagnostics);
        std::string png = job.files.commit();
        if (job.error) std::rethrow_exception(job.error);
        return png;
    }

private:
    struct Job {
        explicit Job(Stage s) : stage(std::move(s)) {}
        Stage stage;
        figures::StagedFiles files = {};
        std::exception_ptr error = {};
        std::vector<base::Diagnostic> diagnostics = {};
        base::TaskGroup group;  // last: goes first, waiting for the task that uses the rest
    };

    std::vector<std::unique_ptr<Job>> jobs_;
};

// The manifest's records of the run's input files (their sizes and SHA-256),
// made as tasks of the executor from the start of the run: hashing the result
// files keeps a core busy for a while, and one is free while the clusters are
// classified. The folder is listed first, as the run would list it later:
// nothing is written before the run asks for files().
class InputRecords {
public:
    InputRecords(std::filesystem::path folder, std::vector<data::FileStamp> as_read)
        : folder_(std::move(folder)), as_read_(std::move(as_read)) {
        // Stamps of another folder (the path field changed since loading) tell nothing of this one.
        if (std::any_of(as_read_.begin(), as_read_.end(),
                        [&](const data::FileStamp& s) { return s.folder != folder_; }))
            as_read_.clear();
        listing_.run([this] { list(); });
    }
    InputRecords(const InputRecords&) = delete;
    InputRecords& operator=(const InputRecords&) = delete;
    ~InputRecords() {
        stop_ = true;
        listing_.cancel();
        try {
            listing_.wait();  // a listing begun may still queue the hashing
        } catch (...) {
        }
        hashing_.cancel();
    }

    // The input files; rethrows what listing the folder threw.
    RunInputFiles files() {
        listing_.wait();
        if (list_error_) std::rethrow_exception(list_error_);
        return files_;
    }

    // With the stamps of the files as read: waits for the records and throws
    // a RunError naming the first file that was written to, added or removed
    // since it was read (the records would not be those of the bytes read).
    void check_unchanged() {
        if (as_read_.empty()) return;
        finish();
        if (!changed_.empty()) throw RunError(RunStep::manifest, changed_ + "; load the folder again");
    }

    // Their records, or nothing when one could not be made: the manifest then
    // makes them itself and names the file it cannot read.
    std::optional<std::vector<nlohmann::ordered_json>> records() {
        finish();
        return std::move(records_);
    }

private:
    void finish() {
        listing_.wait();
        hashing_.wait();
    }

    // Lists the folder, then queues the hashing.
    void list() {
        try {
            files_ = find_run_input_files(folder_);
        } catch (...) {
            list_error_ = std::current_exception();
        }
        if (!list_error_) hashing_.run([this] { hash(); });
    }

    void hash() {
        std::vector<std::string> names = files_.results;
        if (files_.palette) names.push_back(*files_.palette);
        if (!as_read_.empty()) changed_ = listing_change(names);
        // A file whose stamp is that of its reading both before and after it
        // is hashed was hashed with the bytes that were read.
        const auto stamps = [&] {
            std::vector<std::optional<data::FileStamp>> out;
            for (const std::string& name : names) out.push_back(data::stamp_of(folder_, name));
            return out;
        };
        try {
            const auto before = as_read_.empty() ? decltype(stamps()){} : stamps();
            std::vector<nlohmann::ordered_json> r = input_file_records(folder_, files_, [this] { return stop_.load(); });
            if (!stop_) records_ = std::move(r);
            if (changed_.empty() && !as_read_.empty() && !stop_) {
                const auto after = stamps();
                for (std::size_t i = 0; i < names.size() && changed_.empty(); ++i) {
                    const auto read = std::find_if(as_read_.begin(), as_read_.end(),
                                                   [&](const data::FileStamp& s) { return s.name == names[i]; });
                    if (!before[i] || before[i] != after[i] || *before[i] != *read)
                        changed_ = "'" + (folder_ / names[i]).string() + "' changed after it was read" +
                                   (before[i] && before[i]->size != read->size
                                        ? " (size " + std::to_string(read->size) + " -> " +
                                              std::to_string(before[i]->size) + ")"
                                        : std::string());
                }
            }
        } catch (...) {
            // left to the manifest, which tells the reason in its step
        }
    }

    // Which input file is new or gone since loading read the folder, or "".
    std::string listing_change(const std::vector<std::string>& names) const {
        for (const std::string& name : names)
            if (std::none_of(as_read_.begin(), as_read_.end(),
                             [&](const data::FileStamp& s) { return s.name == name; }))
                return "'" + (folder_ / name).string() + "' was added after the folder was loaded";
        for (const data::FileStamp& s : as_read_)
            if (std::find(names.begin(), names.end(), s.name) == names.end())
                return "'" + (folder_ / s.name).string() + "' is gone since the folder was loaded";
        return {};
    }

    std::filesystem::path folder_;
    std::vector<data::FileStamp> as_read_;
    std::string changed_;  // set by the hashing, read after it is waited for
    std::atomic<bool> stop_ = false;
    RunInputFiles files_;
    std::exception_ptr list_error_;
    std::optional<std::vector<nlohmann::ordered_json>> records_;
    // Last: they go first, waiting for their tasks.
    base::TaskGroup listing_;
    base::TaskGroup hashing_;
};

}  // namespace

RunResult run_analysis(RunInputs in, const StepObserver& observer, const FigureObserver& on_figure) {
    RunResult out;
    const auto run_start = std::filesystem::file_time_type::clock::now();
    InputRecords input_records{std::filesystem::path(in.output.folder), in.inputs_as_read};

    // 1. Classification: the classified cluster table, the dataset means
    // table, the population map and key_list.
    // Without a table to keep, classification makes only the columns that
    // the workbook and the sample name lengths read.
    const bool keep_table = in.keep_cluster_table;
    data::PreProcessResult classified = step(observer, RunStep::preProcess, [&] {
        if (keep_table) return data::preProcess(std::move(in.clusters), in.samples, in.channels);
        data::ClassifiedColumns wanted;
        if (in.standard_outputs) wanted.names = workbook::summary_cluster_columns(in.channels);
        wanted.names.emplace_back("Sample Name");
        return data::preProcess(std::move(in.clusters), in.samples, in.channels, wanted);
    });
    in.clusters = table::Table();  // from here on only the classified table counts
    in.output.populations = classified.populations;
    malloc_trim(0);  // the loaded columns' memory, before the figures and the workbook take theirs
    table::Table& means = classified.data_mean_by_dataset;

    // 2. Lengths of the sample names, for the figures' height and labels.
    const std::vector<std::size_t> lens = step(observer, RunStep::lanelens, [&] { return lanelens(classified.data); });

    // Nothing is written before everything that can be known beforehand is checked.
    if (in.standard_outputs) check_before_writing(in, classified, lens);
    // The input files as loading chose them, before this run adds any file.
    RunInputFiles input_files;
    try {
        input_files = input_records.files();
    } catch (const std::exception& e) {
        throw RunError(RunStep::manifest, e.what());
    }
    input_records.check_unchanged();
    // What an earlier run killed outright (kill -9) left in the folder.
    if (const std::size_t n = base::remove_stale_temp_files(in.output.folder, run_start))
        base::note("removed " + std::to_string(n) + " temporary file" + (n == 1 ? "" : "s") +
                   " that an interrupted earlier run left in '" + in.output.folder + "'");
    const auto when = std::chrono::system_clock::now();
    if (in.before_writing) in.before_writing();

    // Every figure takes its style from the run's own color mode, so a white
    // run after a black one in the same program gets light figures again.
    //
    // The figures depend only on the dataset means table, so they are drawn
    // on worker threads from here on, while the steps below go on; each step
    // then puts its files in place in turn. The " Norm" columns that the
    // normalised biotype figure, the marker figures and the workbook read are
    // added now, before any worker starts, so that from here on the table is
    // only read; the figures drawn before them in a run one after the other
    // read the table as it was.
    const table::Table before_norm = means;  // shares its columns with `means`
    const table::Table& with_norm = means;
    const bool marker_figures = in.standard_outputs && in.channels.size() > 1;
    // The workbook's tables are computed beside the figures, as a job of
    // their own; the file is written in its turn below.
    std::vector<workbook::SheetTable> sheets;
    // Declared after everything the jobs read, so that it waits for them
    // before any of that goes away.
    FigureJobs jobs;
    std::size_t cluster_job = 0, sheets_job = 0, biotype_counts_job = 0, biotype_shares_job = 0, marker_counts_job = 0,
                marker_shares_job = 0;
    // Without a table to keep, the workbook's tables are computed first
    // (their failure is told in their step, as ever), and the cluster table
    // is let go before any figure takes its memory.
    std::exception_ptr sheets_error;
    if (in.standard_outputs) {
        figures::add_norm_columns(means, classified.populations);
        if (!keep_table) {
            try {
                sheets = workbook::summary_sheets(means, classified.data, classified.populations, classified.key_list,
                                                  in.channels, in.samples);
            } catch (...) {
                sheets_error = std::current_exception();
            }
            classified.data = table::Table();
            malloc_trim(0);
        }
        cluster_job = jobs.add([&](figures::StagedFiles& files) {
            figures::clusterCount(files, in.output, {.means = before_norm, .lanelens = lens});
        });
        // Second, so that the longest jobs begin first and the last ones are short.
        sheets_job = jobs.add([&](figures::StagedFiles&) {
            if (sheets_error) std::rethrow_exception(sheets_error);
            if (!keep_table) return;
            sheets = workbook::summary_sheets(means, classified.data, classified.populations, classified.key_list,
                                              in.channels, in.samples);
        });
        const auto biotype = [&](const table::Table& table, figures::Measure measure) {
            return jobs.add([&, source = &table, measure](figures::StagedFiles& files) {
                figures::stackedHists(files, in.output, {.means = *source, .measure = measure, .lanelens = lens});
            });
        };
        biotype_counts_job = biotype(before_norm, figures::Measure::counts);
        biotype_shares_job = biotype(with_norm, figures::Measure::percentages);
        if (marker_figures) {
            for (figures::Measure measure : {figures::Measure::counts, figures::Measure::percentages}) {
                (measure == figures::Measure::counts ? marker_counts_job : marker_shares_job) =
                    jobs.add([&, measure](figures::StagedFiles& files) {
                        figures::mergedHists(
                            files, in.output,
                            {.means = with_norm, .measure = measure, .channels = in.channels, .lanelens = lens});
                    });
            }
        }
        jobs.start();
    }

    // 3. "Cluster Counts by FOV".
    if (in.standard_outputs) {
        out.cluster_counts_png = step(observer, RunStep::clusterCount, [&] { return jobs.finish(cluster_job); });
        add_figure_files(out.outputs, figures::cluster_counts_name, in.output.svg);
        if (on_figure) on_figure(out.cluster_counts_png);
    }

    // 4. Both biotype distribution figures.
    if (in.standard_outputs) {
        out.biotype_png = step(observer, RunStep::stackedHists, [&] {
            jobs.finish(biotype_counts_job);
            return jobs.finish(biotype_shares_job);
        });
        add_figure_files(out.outputs, figures::biotype_distribution_name, in.output.svg);
        add_figure_files(out.outputs, figures::normalized_biotype_distribution_name, in.output.svg);
        if (on_figure) on_figure(out.biotype_png);
    }

    // 5. The summary workbook.
    if (in.standard_outputs) out.workbook = step(observer, RunStep::summaryStats, [&] {
        jobs.finish(sheets_job);
        return workbook::write_summary(sheets, in.output.folder, when);
    });
    if (!out.workbook.empty()) out.outputs.push_back(out.workbook.filename().string());

    // The tests between samples, beside the workbook and with its time.
    if (in.standard_outputs && in.sample_statistics) {
        out.sample_statistics = step(observer, RunStep::sampleStatistics, [&] {
            return sampleStatistics(with_norm, classified.populations, in.channels, classified.key_list, in.samples,
                                    in.output.order, in.output.folder, when,
                                    {.resolution_dpi = in.output.resolution_dpi,
                                     .color_mode = in.output.color_mode,
                                     .svg = in.output.svg,
                                     .palettes = in.output.palettes});
        });
        if (!out.sample_statistics.empty()) {
            out.outputs.push_back(out.sample_statistics.filename().string());
            add_figure_files(out.outputs, figures::superplots_name, in.output.svg);
        }
    }

    // 6. The plot context; the classified table moves into it.
    step(observer, RunStep::graph_params, [&] {
        PlotContext& g = out.graph_params;
        if (keep_table) g.data = std::move(classified.data);
        g.channels = in.channels;
        g.output = in.output;
        g.key_list = classified.key_list;
        g.logo = in.logo;
    });

    // 7. Both marker positivity figures, with more than one channel only.
    if (marker_figures) {
        out.marker_png = step(observer, RunStep::mergedHists, [&] {
            jobs.finish(marker_counts_job);
            return jobs.finish(marker_shares_job);
        });
        add_figure_files(out.outputs, figures::marker_positivity_name, in.output.svg);
        add_figure_files(out.outputs, figures::normalized_marker_positivity_name, in.output.svg);
        if (on_figure) on_figure(out.marker_png);
    }

    // The record of the run, beside the workbook.
    out.manifest = step(observer, RunStep::manifest, [&] {
        return write_run_manifest({.inputs = in,
                                   .when = when,
                                   .input_files = input_files,
                                   .outputs = out.outputs,
                                   .input_records = input_records.records()});
    });
    return out;
}

}  // namespace vesiq::analysis
