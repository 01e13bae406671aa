#include "analysis/run_analysis.hpp"

#include <exception>
#include <type_traits>
#include <utility>

#include "analysis/lanelens.hpp"
#include "data/preprocess.hpp"
#include "figures/cluster_count.hpp"
#include "figures/merged_hists.hpp"
#include "figures/stacked_hists.hpp"
#include "workbook/summary_stats.hpp"

namespace vesiq::analysis {

namespace {

// Runs one step: tells the observer, and turns any failure into a RunError
// that names the step.
template <class F>
auto step(const StepObserver& observer, const char* name, F&& body) {
    if (observer) observer(name, false);
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            if (observer) observer(name, true);
        } else {
            auto result = body();
            if (observer) observer(name, true);
            return result;
        }
    } catch (const RunError&) {
        throw;
    } catch (const std::exception& e) {
        throw RunError(name, e.what());
    }
}

}  // namespace

RunResult run_analysis(RunInputs in, const StepObserver& observer) {
    RunResult out;

    // 1. Classification: the classified cluster table, the dataset means
    // table, the population map and key_list.
    data::PreProcessResult classified =
        step(observer, "preProcess", [&] { return data::preProcess(in.clusters, in.samples, in.channels); });
    in.clusters = table::Table();  // from here on only the classified table counts
    table::Table& means = classified.data_mean_by_dataset;

    // 2. Lengths of the sample names, for the figures' height and labels.
    const std::vector<std::size_t> lens = step(observer, "lanelens", [&] { return lanelens(classified.data); });

    // Every figure takes its style from the run's own color mode, so a white
    // run after a black one in the same program gets light figures again.

    // 3. "Cluster Counts by FOV".
    out.cluster_counts_png = step(observer, "clusterCount", [&] {
        return figures::clusterCount(means, in.folder, lens, in.resolution_dpi, in.color_mode, in.svg, in.order,
                                     in.palettes);
    });

    // 4. Both biotype distribution figures; adds the " Norm" columns that the
    // workbook reads, so it must come before step 5.
    out.biotype_png = step(observer, "stackedHists", [&] {
        return figures::stackedHists(means, in.folder, lens, in.resolution_dpi, classified.populations, in.color_mode,
                                     in.svg, in.order, in.palettes);
    });

    // 5. The summary workbook.
    out.workbook = step(observer, "summaryStats", [&] {
        return workbook::summaryStats(means, classified.data, classified.populations, in.folder, classified.key_list,
                                      in.channels, in.samples);
    });

    // 6. The plot context; the classified table moves into it.
    step(observer, "graph_params", [&] {
        PlotContext& g = out.graph_params;
        g.data = std::move(classified.data);
        g.channels = in.channels;
        g.folder = in.folder;
        g.resolution_dpi = in.resolution_dpi;
        g.populations = classified.populations;
        g.color_mode = in.color_mode;
        g.svg = in.svg;
        g.key_list = classified.key_list;
        g.logo = in.logo;
        g.order = in.order;
        g.palettes = in.palettes;
    });

    // 7. Both marker positivity figures, with more than one channel only.
    if (in.channels.size() > 1) {
        out.marker_png = step(observer, "mergedHists", [&] {
            return figures::mergedHists(means, in.channels, in.folder, lens, in.resolution_dpi, in.color_mode, in.svg,
                                        in.order, in.palettes);
        });
    }
    return out;
}

}  // namespace vesiq::analysis
