/*
 * Compares the samples of a run, quantity by quantity, and writes the results as a four-sheet
 * workbook and as superplots. sample_statistics() takes the replicate values, with one group per
 * sample in the run's sample order. For each quantity it computes means with confidence intervals,
 * Welch ANOVA and Kruskal-Wallis, then Welch t, Hedges g and Dunn for every pair a < b. It adjusts
 * the pair p-values with Holm within each quantity and the Welch ANOVA p-values with
 * Benjamini-Hochberg across quantities. The sheet builders and superplot_request read Replicates
 * and SampleStatistics by index, so omnibus[q] and pairwise[q] line up with quantities[q].
 * sampleStatistics() chains the whole path: order, check the count, collect, test, write, draw.
 */
#include "analysis/sample_statistics.hpp"

#include <algorithm>
#include <cmath>

#include "base/diagnostics.hpp"
#include "base/version.hpp"
#include "figures/sample_order.hpp"
#include "stats/descriptive.hpp"
#include "workbook/file_name.hpp"
#include "workbook/workbook_writer.hpp"

namespace vesiq::analysis {

namespace {

using workbook::Cell;
using workbook::number_cell;
using workbook::text_cell;

// True when some value differs from the first. An empty vector never reaches front(), because
// any_of calls no predicate, and it yields false, as does a single value.
bool has_spread(const std::vector<double>& v) {
    return std::any_of(v.begin(), v.end(), [&](double x) { return x != v.front(); });
}

void add_note(std::string& note, const std::string& part) {
    if (!note.empty()) note += "; ";
    note += part;
}

// The first empty sample found is the whole note: it is returned at once, and no test cause is
// added.
std::string omnibus_note(const Replicates& r, const stats::Groups& groups, const OmnibusResult& o) {
    std::string note;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].empty()) {
            add_note(note, "no value in " + r.samples[i]);
            return note;
        }
    // The first cause found is named, and every group is checked for fewer than 2 values before
    // any group is checked for spread. E.g. groups {1,1,1} and {2} name the second sample's size,
    // not the first's equal values. If neither cause is found, the note says "undefined".
    if (std::isnan(o.welch.p)) {
        std::string why;
        for (std::size_t i = 0; i < groups.size() && why.empty(); ++i)
            if (groups[i].size() < 2) why = "fewer than 2 replicates in " + r.samples[i];
        for (std::size_t i = 0; i < groups.size() && why.empty(); ++i)
            if (!has_spread(groups[i])) why = "no spread in " + r.samples[i] + " (its replicates are all equal)";
        add_note(note, "Welch ANOVA: " + (why.empty() ? std::string("undefined") : why));
    }
    if (std::isnan(o.kruskal.p)) add_note(note, "Kruskal-Wallis: all replicates are equal");
    return note;
}

std::string pair_note(const Replicates& r, const stats::Groups& groups, const PairwiseResult& p) {
    std::string note;
    // Sample a's size is checked before sample b's. With both sizes at 2 or more, a NaN is put
    // down to neither sample having spread.
    if (std::isnan(p.welch.p)) {
        std::string why;
        if (groups[p.a].size() < 2)
            why = "fewer than 2 replicates in " + r.samples[p.a];
        else if (groups[p.b].size() < 2)
            why = "fewer than 2 replicates in " + r.samples[p.b];
        else
            why = "no spread in either sample";
        add_note(note, "Welch t and Hedges g: " + why);
    }
    // An empty group is reported before equal values are blamed.
    if (std::isnan(p.dunn.p))
        add_note(note, groups[p.a].empty() || groups[p.b].empty() ? "Dunn: a sample has no value"
                                                                  : "Dunn: all replicates are equal");
    return note;
}

}  // namespace

SampleStatistics sample_statistics(const Replicates& r) {
    SampleStatistics out;
    const std::size_t k = r.samples.size();
    std::vector<double> welch_p;
    for (const QuantityReplicates& q : r.quantities) {
        stats::Groups groups;
        // groups[i] belongs to r.samples[i]; the notes, sheets and superplots rely on this index.
        for (std::size_t i = 0; i < k; ++i) groups.push_back(q.values(i, r.lane_unit));

        OmnibusResult& o = out.omnibus.emplace_back();
        for (const auto& g : groups) {
            o.n.push_back(g.size());
            o.mean.push_back(stats::mean_ci(g));
        }
        o.welch = stats::welch_anova(groups);
        o.kruskal = stats::kruskal_wallis(groups);
        o.note = omnibus_note(r, groups, o);
        // Collected in quantity order, so q[i] from Benjamini-Hochberg below lands on omnibus[i].
        welch_p.push_back(o.welch.p);

        std::vector<PairwiseResult>& pairs = out.pairwise.emplace_back();
        // The ranks are built once from all groups together, so every pair's z uses the quantity's
        // pooled ranking.
        const stats::DunnRanks dunn(groups);
        std::vector<double> pair_welch_p, pair_dunn_p;
        // Pairs come in the order (0,1), (0,2), (1,2) for k = 3, that is k(k-1)/2 pairs; every
        // sheet and panel keeps this order.
        for (std::size_t a = 0; a < k; ++a) {
            for (std::size_t b = a + 1; b < k; ++b) {
                PairwiseResult& p = pairs.emplace_back();
                p.a = a;
                p.b = b;
                p.n_a = groups[a].size();
                p.n_b = groups[b].size();
                p.mean_a = o.mean[a].mean;
                p.mean_b = o.mean[b].mean;
                p.welch = stats::welch_t(groups[a], groups[b]);
                p.hedges_g = stats::hedges_g(groups[a], groups[b]);
                p.dunn = dunn.test(a, b);
                p.note = pair_note(r, groups, p);
                pair_welch_p.push_back(p.welch.p);
                pair_dunn_p.push_back(p.dunn.p);
            }
        }
        // The p vectors were pushed alongside pairs, so index i matches. Holm's adjustment spans
        // only the pairs of this one quantity.
        const std::vector<double> welch_holm = stats::holm(pair_welch_p), dunn_holm = stats::holm(pair_dunn_p);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            pairs[i].welch_p_holm = welch_holm[i];
            pairs[i].dunn_p_holm = dunn_holm[i];
        }
    }
    // Benjamini-Hochberg runs once over every quantity's Welch ANOVA p, so bh_q depends on all
    // quantities of the run.
    const std::vector<double> q = stats::benjamini_hochberg(welch_p);
    for (std::size_t i = 0; i < q.size(); ++i) out.omnibus[i].bh_q = q[i];
    return out;
}

namespace {

workbook::SheetTable read_me(const Replicates& r) {
    workbook::SheetTable s;
    s.name = "Read Me";
    s.headers = {"Sample Statistics"};
    // Each line becomes a row of one text cell under the single header. The first line picks the
    // unit text from r.lane_unit, like the Unit column of the other sheets.
    const std::vector<std::string> lines = {
        std::string("Replicate unit of this run: ") + (r.lane_unit ? lane_unit_text : fov_unit_text) + ".",
        "Each quantity has one value per field of view (FOV) and one per lane, the mean of the lane's FOVs.",
        "The lane is the replicate when every sample has at least two lanes; FOVs of one lane are not independent.",
        "Otherwise each FOV counts as a replicate (pseudo-replicates), and every row says so in its Unit.",
        "Samples are compared in the run's sample order; the sheet Replicates lists every value the tests used.",
        "Omnibus: Welch's one-way ANOVA (F, df1, df2, p) and the Kruskal-Wallis test (H corrected for ties, p).",
        "BH q: Benjamini-Hochberg false discovery rate over the Welch ANOVA p of every Omnibus row of the run.",
        "Pairwise: Welch's t-test (t, Welch-Satterthwaite df, two-sided p) for every pair of samples.",
        "Difference = Mean A - Mean B, with its 95% confidence interval from Welch's t (CI Low, CI High).",
        "Hedges g: difference of means over the pooled SD, times 1 - 3 / (4 (n A + n B) - 9).",
        "Dunn z and p: Dunn's test on the ranks of all samples' replicates together, corrected for ties.",
        "Welch p Holm and Dunn p Holm: Holm's adjustment over all pairs of the same quantity.",
        "An empty cell means the test cannot be done on these values; the Note column says why.",
        "Written by vesiq " + std::string(base::version) + ".",
    };
    for (const std::string& line : lines) s.values.push_back({text_cell(line)});
    return s;
}

workbook::SheetTable replicates_sheet(const Replicates& r) {
    workbook::SheetTable s;
    s.name = "Replicates";
    s.headers = {"Quantity", "Sample Name", "Lane", "Chip #", "FOVs", "Value"};
    for (const QuantityReplicates& q : r.quantities) {
        for (std::size_t i = 0; i < r.samples.size(); ++i) {
            for (const LaneReplicate& lane : q.samples[i]) {
                // In lane units each lane gives one row holding its FOV count and mean. Otherwise
                // it gives one row per FOV, with FOVs 1. E.g. a lane with 3 FOVs gives (3, mean)
                // or three rows of (1, value).
                const auto row = [&](double fovs, double value) {
                    s.values.push_back({text_cell(q.name), text_cell(r.samples[i]), text_cell(lane.lane),
                                        number_cell(lane.chip), number_cell(fovs), number_cell(value)});
                };
                if (r.lane_unit)
                    row(static_cast<double>(lane.fov_values.size()), lane.mean);
                else
                    for (double v : lane.fov_values) row(1, v);
            }
        }
    }
    return s;
}

workbook::SheetTable omnibus_sheet(const Replicates& r, const SampleStatistics& st) {
    workbook::SheetTable s;
    s.name = "Omnibus";
    s.headers = {"Quantity", "Unit",    "Samples",  "n per sample", "Welch F", "df1",
                 "df2",      "Welch p", "Kruskal H", "Kruskal p",   "BH q",    "Note"};
    const std::string unit = r.lane_unit ? lane_unit_text : fov_unit_text;
    for (std::size_t q = 0; q < r.quantities.size(); ++q) {
        const OmnibusResult& o = st.omnibus[q];
        std::string n;
        // Builds text such as "S1: 3; S2: 4", with samples in the run's order.
        for (std::size_t i = 0; i < o.n.size(); ++i)
            n += (i ? "; " : "") + r.samples[i] + ": " + std::to_string(o.n[i]);
        s.values.push_back({text_cell(r.quantities[q].name), text_cell(unit),
                            number_cell(static_cast<double>(r.samples.size())), text_cell(n),
                            number_cell(o.welch.f), number_cell(o.welch.df1), number_cell(o.welch.df2),
                            number_cell(o.welch.p), number_cell(o.kruskal.h), number_cell(o.kruskal.p),
                            number_cell(o.bh_q), text_cell(o.note)});
    }
    return s;
}

workbook::SheetTable pairwise_sheet(const Replicates& r, const SampleStatistics& st) {
    workbook::SheetTable s;
    s.name = "Pairwise";
    s.headers = {"Quantity", "Unit",    "Sample A",     "Sample B", "n A",    "n B",
                 "Mean A",   "Mean B",  "Difference",   "CI Low",   "CI High", "Hedges g",
                 "Welch t",  "Welch df", "Welch p",     "Welch p Holm", "Dunn z", "Dunn p",
                 "Dunn p Holm", "Note"};
    const std::string unit = r.lane_unit ? lane_unit_text : fov_unit_text;
    for (std::size_t q = 0; q < r.quantities.size(); ++q) {
        // Rows follow the quantity order first, then the pair order of sample_statistics.
        for (const PairwiseResult& p : st.pairwise[q]) {
            s.values.push_back({text_cell(r.quantities[q].name), text_cell(unit), text_cell(r.samples[p.a]),
                                text_cell(r.samples[p.b]), number_cell(static_cast<double>(p.n_a)),
                                number_cell(static_cast<double>(p.n_b)), number_cell(p.mean_a),
                                number_cell(p.mean_b), number_cell(p.welch.difference), number_cell(p.welch.ci_low),
                                number_cell(p.welch.ci_high), number_cell(p.hedges_g), number_cell(p.welch.t),
                                number_cell(p.welch.df), number_cell(p.welch.p), number_cell(p.welch_p_holm),
                                number_cell(p.dunn.z), number_cell(p.dunn.p), number_cell(p.dunn_p_holm),
                                text_cell(p.note)});
        }
    }
    return s;
}

}  // namespace

std::vector<workbook::SheetTable> sample_statistics_sheets(const Replicates& r, const SampleStatistics& st) {
    return {read_me(r), replicates_sheet(r), omnibus_sheet(r, st), pairwise_sheet(r, st)};
}

std::string sample_statistics_file_name(std::chrono::system_clock::time_point when) {
    return workbook::timestamped_file_name("Sample Statistics", when, ".xlsx");
}

std::filesystem::path write_sample_statistics(const std::vector<workbook::SheetTable>& sheets,
                                              const std::string& folder,
                                              std::chrono::system_clock::time_point when) {
    // The time stamp goes into the file name, so runs at different times write different files.
    const std::filesystem::path target = std::filesystem::path(folder) / sample_statistics_file_name(when);
    // Tens of thousands of pairs with many samples: row by row, the cells
    // need not be held in memory until the file is closed.
    workbook::write_workbook_row_by_row(target, sheets);
    return target;
}

std::filesystem::path sampleStatistics(const table::Table& means, const data::PopulationMap& populations,
                                       const data::ChannelMap& channels, const std::vector<std::string>& key_list,
                                       const table::Table& sample_table,
                                       const std::optional<std::vector<std::string>>& order,
                                       const std::string& folder, std::chrono::system_clock::time_point when,
                                       const figures::SuperPlotRequest& look) {
    // Orders the samples by the given order, or the natural one when none is given, and checks the
    // count before any replicate is collected.
    const std::vector<std::string> samples = figures::sample_order(means, order);
    // With fewer than two samples the reason is only warned, and an empty path is returned: no
    // workbook and no superplots are written.
    if (const std::string why = why_no_sample_statistics(samples.size()); !why.empty()) {
        base::warn(why);
        return {};
    }
    const Replicates r = replicate_values(means, populations, channels, key_list, sample_table, samples);
    const SampleStatistics st = sample_statistics(r);
    const std::filesystem::path written = write_sample_statistics(sample_statistics_sheets(r, st), folder, when);
    // Asks for 1 + populations panels. superplot_request also caps this at the number of
    // quantities, so only the leading quantities are drawn.
    figures::superplots(superplot_request(r, st, 1 + populations.size(), look), folder);
    return written;
}

figures::SuperPlotRequest superplot_request(const Replicates& r, const SampleStatistics& st, std::size_t panels,
                                            const figures::SuperPlotRequest& look) {
    // Starts from the caller's look, so its other fields carry over; samples and panels are
    // replaced by this run's.
    figures::SuperPlotRequest out = look;
    out.samples = r.samples;
    out.panels.clear();
    for (std::size_t q = 0; q < std::min(panels, r.quantities.size()); ++q) {
        const QuantityReplicates& quantity = r.quantities[q];
        figures::SuperPlotPanel& panel = out.panels.emplace_back();
        panel.quantity = quantity.name;
        for (std::size_t i = 0; i < r.samples.size(); ++i) {
            figures::SuperPlotSample& sample = panel.samples.emplace_back();
            for (const LaneReplicate& lane : quantity.samples[i])
                sample.lanes.push_back({.lane = lane.lane, .fov_values = lane.fov_values, .mean = lane.mean});
            const stats::MeanCi& m = st.omnibus[q].mean[i];
            sample.mean = m.mean;
            sample.ci_low = m.low;
            sample.ci_high = m.high;
        }
        // Each drawn pair carries its Holm-adjusted Welch p, the same value as the Pairwise
        // sheet's "Welch p Holm".
        for (const PairwiseResult& p : st.pairwise[q]) panel.pairs.push_back({.a = p.a, .b = p.b, .p = p.welch_p_holm});
    }
    return out;
}

// An empty string means the statistics can be written; any other text is the reason, which the
// caller warns with.
std::string why_no_sample_statistics(std::size_t samples) {
    if (samples < 2)
        return "Sample Statistics: not written, the run has a single sample (the tests compare two or more)";
    return {};
}

}  // namespace vesiq::analysis
