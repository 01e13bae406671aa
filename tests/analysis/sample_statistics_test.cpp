// The statistics between samples: the replicate values taken from the dataset
// means table (lane means, the unit rule, the quantities' names), the notes
// where a test cannot be done, and the workbook a run writes, read back with
// an independent reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/plot_vocabulary.hpp"
#include "analysis/replicates.hpp"
#include "analysis/run_analysis.hpp"
#include "analysis/sample_statistics.hpp"
#include "base/diagnostics.hpp"
#include "data/populations.hpp"
#include "figures/norm_columns.hpp"
#include "figures/sample_order.hpp"
#include "figures/superplots.hpp"
#include "table/csv_reader.hpp"
#include "run_fixture.hpp"
#include "stats/descriptive.hpp"
#include "stats/group_tests.hpp"
#include "../workbook/workbook_reader.hpp"

namespace vesiq::analysis {
namespace {

using namespace testing;

// Used to blank one FOV's value, so that a quantity without a value for a FOV has to leave that
// FOV out of its replicates.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One row of a hand-made dataset means table: the FOV's sample, lane and chip, and its EV count,
// from which every other column is derived.
struct Fov {
    std::string sample, lane;
    std::int64_t chip;
    double evs;
};

// A dataset means table with every column the replicates read: "EVs" as
// given, and every other quantity's column the FOV's EVs plus the column's
// position (so each column's values differ).
table::Table means_of(const std::vector<Fov>& fovs, const data::ChannelMap& channels,
                      const std::vector<std::string>& key_list) {
    // Parallel column vectors in the order the FOVs are given, so a test can list the FOVs out of
    // lane order and still check that the replicates come back sorted.
    std::vector<std::string> samples, lanes;
    std::vector<std::int64_t> chips;
    std::vector<double> evs;
    for (const Fov& f : fovs) {
        samples.push_back(f.sample);
        lanes.push_back(f.lane);
        chips.push_back(f.chip);
        evs.push_back(f.evs);
    }
    // The four identifying columns come first, then "EVs", then one derived column per quantity
    // that replicate_values reads.
    table::Table t;
    t.add(table::Column::text("Sample Name", samples));
    t.add(table::Column::text("Lane", lanes));
    t.add(table::Column::whole("Chip #", chips));
    t.add(table::Column::real("EVs", evs));
    std::vector<std::string> columns;
    // One " Norm" column per population of the channel map, named through norm_column as the
    // figures name them.
    for (const data::Population& p : data::make_population_map(channels)) columns.push_back(figures::norm_column(p.name));
    // The " Merge %" columns are added only with two channels or more, matching the tables a run
    // makes.
    if (channels.size() > 1)
        for (const data::Channel& c : channels) columns.push_back(c.name + " Merge %");
    // The plotting parameters for the key list get their own columns; the replicates later report
    // them as "Mean " plus the parameter.
    for (const std::string& p : plotting_parameters(channels, key_list)) columns.push_back(p);
    // Column c holds EVs + c + 1, so each quantity's numbers differ. For example, a FOV with 30
    // EVs has 31 in the first population's " Norm" column.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        std::vector<double> v;
        for (double e : evs) v.push_back(e + static_cast<double>(c + 1));
        t.add(table::Column::real(columns[c], v));
    }
    return t;
}

// Lane order of the run: replicate_values orders each sample's lanes by their position in this
// column, not by the order of the means table.
table::Table sample_table(const std::vector<std::string>& lanes) {
    table::Table t;
    t.add(table::Column::text("Lane", lanes));
    return t;
}

// Looks a quantity up by its name and throws when it is missing, so a wrong name fails the test
// with that name in the message instead of reading past the list.
const QuantityReplicates& quantity(const Replicates& r, const std::string& name) {
    for (const QuantityReplicates& q : r.quantities)
        if (q.name == name) return q;
    throw std::runtime_error("no quantity " + name);
}

// Lane means of FOVs, with lanes and samples in the run's order.
TEST(ReplicateValues, LaneMeansOfFovsInRunAndLaneOrder) {
    const data::ChannelMap channels = data::make_channel_map("CD81", "CD63", "");
    const std::vector<std::string> keys = {"0", "1"};
    // S2 has L3 (one FOV, 5) and L4 (7 and 9). S1 has L1 (10 and 20) and L2 (30). The rows are
    // deliberately mixed.
    table::Table means = means_of({{"S2", "L3", 2, 5},
                                   {"S1", "L1", 1, 10},
                                   {"S1", "L1", 1, 20},
                                   {"S1", "L2", 1, 30},
                                   {"S2", "L4", 2, 7},
                                   {"S2", "L4", 2, 9}},
                                  channels, keys);
    // A FOV without a value is left out, and a lane without any value with it.
    std::vector<double> skew = means.col("Skew").numbers();
    // Row 0 is L3's only FOV, so with its Skew gone L3 has no Skew value at all and must vanish
    // from "Mean Skew".
    skew[0] = nan;
    means.set(table::Column::real("Skew", skew));
    // Lanes run L2, L1, L4, L3, and samples S2 before S1. Both orders must show in the result.
    const Replicates r = replicate_values(means, data::make_population_map(channels), channels, keys,
                                          sample_table({"L2", "L1", "L4", "L3"}), {"S2", "S1"});

    EXPECT_EQ(r.samples, (std::vector<std::string>{"S2", "S1"}));
    // Every sample has two lanes here, so lanes, not FOVs, are the replicates.
    EXPECT_TRUE(r.lane_unit);
    std::vector<std::string> names;
    for (const QuantityReplicates& q : r.quantities) names.push_back(q.name);
    // Quantity order: EVs per FOV, then each population as a percentage of EVs, then one
    // positivity per channel, then "Mean " plus each plotting parameter.
    std::vector<std::string> want = {"EVs per FOV",         "CD81 (% of EVs)",     "CD63 (% of EVs)",
                                     "CD81 + CD63 (% of EVs)", "CD81 Positivity (%)", "CD63 Positivity (%)"};
    for (const std::string& p : plotting_parameters(channels, keys)) want.push_back("Mean " + p);
    EXPECT_EQ(names, want);
    EXPECT_EQ(names.back(), "Mean Counts in Channel 1 (CD63)");

    const QuantityReplicates& evs = quantity(r, "EVs per FOV");
    ASSERT_EQ(evs.samples.size(), 2u);
    ASSERT_EQ(evs.samples[0].size(), 2u);
    // S2's lanes follow the lane table (L4 before L3), not the means table, where L3 comes first.
    EXPECT_EQ(evs.samples[0][0].lane, "L4");
    EXPECT_EQ(evs.samples[0][0].fov_values, (std::vector<double>{7, 9}));
    EXPECT_EQ(evs.samples[0][0].chip, 2);
    EXPECT_EQ(evs.samples[0][1].lane, "L3");
    EXPECT_EQ(evs.samples[1][0].lane, "L2");
    // Lane means: L4 is (7+9)/2 = 8 and L3 is 5, giving {8, 5}. For S1, L2 is 30 and L1 is
    // (10+20)/2 = 15. With false, the FOV values come flattened in lane order: 7, 9, 5.
    EXPECT_EQ(evs.values(0, true), (std::vector<double>{8, 5}));
    EXPECT_EQ(evs.values(1, true), (std::vector<double>{30, 15}));
    EXPECT_EQ(evs.values(0, false), (std::vector<double>{7, 9, 5}));

    // The columns: EVs + 1 for the first population's " Norm", and so on.
    EXPECT_EQ(quantity(r, "CD81 (% of EVs)").values(1, true), (std::vector<double>{31, 16}));
    // Only L4 remains for S2, because L3's single FOV lost its Skew.
    const QuantityReplicates& mean_skew = quantity(r, "Mean Skew");
    ASSERT_EQ(mean_skew.samples[0].size(), 1u);
    EXPECT_EQ(mean_skew.samples[0][0].lane, "L4");
}

// The lane is the unit only when every sample has at least two lanes.
TEST(ReplicateValues, UnitIsTheLaneOnlyWhenEverySampleHasTwoLanes) {
    const data::ChannelMap channels = data::make_channel_map("CD81", "", "");
    const std::vector<std::string> keys = {"0"};
    struct Case {
        const char* what;
        std::vector<Fov> fovs;
        bool lane_unit;
    };
    // In the second case B has only L3, which has two FOVs. One such sample is enough to switch
    // every quantity to FOVs as replicates.
    const Case cases[] = {
        {"two lanes each", {{"A", "L1", 1, 1}, {"A", "L2", 1, 2}, {"B", "L3", 1, 3}, {"B", "L4", 1, 4}}, true},
        {"one sample with one lane, two FOVs",
         {{"A", "L1", 1, 1}, {"A", "L2", 1, 2}, {"B", "L3", 1, 3}, {"B", "L3", 1, 4}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lane table names all four lanes even when L4 has no FOV; an unused lane does not
        // change the result.
        const Replicates r = replicate_values(means_of(c.fovs, channels, keys), data::make_population_map(channels),
                                              channels, keys, sample_table({"L1", "L2", "L3", "L4"}), {"A", "B"});
        EXPECT_EQ(r.lane_unit, c.lane_unit);
        // One channel: its single biotype is its positivity, so there is no positivity quantity.
        for (const QuantityReplicates& q : r.quantities) EXPECT_EQ(q.name.find("Positivity"), std::string::npos);
        // Index 1 is the first quantity after "EVs per FOV", that is, the first population.
        EXPECT_EQ(r.quantities[1].name, "CD81 (% of EVs)");
    }
}

// Replicates made by hand, FOVs as the unit: each quantity one case.
Replicates by_hand(const std::vector<std::pair<std::string, stats::Groups>>& quantities) {
    // Three samples with FOVs as the unit. Each non-empty group becomes a single lane "L" on chip
    // 1 holding the group's values and their mean, so the tests see the values exactly as given.
    Replicates r;
    r.samples = {"S1", "S2", "S3"};
    r.lane_unit = false;
    for (const auto& [name, groups] : quantities) {
        QuantityReplicates& q = r.quantities.emplace_back();
        q.name = name;
        for (const std::vector<double>& g : groups)
            q.samples.push_back(g.empty() ? std::vector<LaneReplicate>{}
                                          : std::vector<LaneReplicate>{{"L", 1, g, stats::mean(g)}});
    }
    return r;
}

TEST(SampleStatistics, EmptyCellsAndANoteWhereATestCannotBeDone) {
    // Four quantities, each a case: all tests possible; every value equal; S2 with a single
    // replicate; S1 without spread.
    const Replicates r = by_hand({
        {"spread", {{1, 2, 4}, {5, 6, 8.5}, {2, 3}}},
        {"constant", {{40, 40}, {40, 40, 40}, {40, 40}}},
        {"one replicate", {{21, 23.5, 22}, {30.25}, {25, 26.5, 24.75}}},
        {"one sample without spread", {{8, 8, 8}, {9.5, 11, 10.25}, {7, 9}}},
    });
    const SampleStatistics s = sample_statistics(r);
    struct Want {
        std::string omnibus_note;
        bool welch, kruskal;
        std::vector<std::string> pair_notes;  // S1-S2, S1-S3, S2-S3
    };
    // Welch ANOVA needs spread and two replicates in every sample, while Kruskal-Wallis needs only
    // that not all values are equal. In the third case Kruskal still runs, and only the pairs that
    // include S2 carry a note.
    const Want want[] = {
        {"", true, true, {"", "", ""}},
        {"Welch ANOVA: no spread in S1 (its replicates are all equal); Kruskal-Wallis: all replicates are equal",
         false,
         false,
         {"Welch t and Hedges g: no spread in either sample; Dunn: all replicates are equal",
          "Welch t and Hedges g: no spread in either sample; Dunn: all replicates are equal",
          "Welch t and Hedges g: no spread in either sample; Dunn: all replicates are equal"}},
        {"Welch ANOVA: fewer than 2 replicates in S2",
         false,
         true,
         {"Welch t and Hedges g: fewer than 2 replicates in S2", "", "Welch t and Hedges g: fewer than 2 replicates in S2"}},
        {"Welch ANOVA: no spread in S1 (its replicates are all equal)", false, true, {"", "", ""}},
    };
    ASSERT_EQ(s.omnibus.size(), 4u);
    std::vector<double> welch_p;
    for (std::size_t q = 0; q < 4; ++q) {
        SCOPED_TRACE(r.quantities[q].name);
        const OmnibusResult& o = s.omnibus[q];
        EXPECT_EQ(o.note, want[q].omnibus_note);
        EXPECT_EQ(!std::isnan(o.welch.p), want[q].welch);
        EXPECT_EQ(!std::isnan(o.kruskal.p), want[q].kruskal);
        welch_p.push_back(o.welch.p);
        // Three samples give three pairs, in the order S1-S2, S1-S3, S2-S3.
        ASSERT_EQ(s.pairwise[q].size(), 3u);
        std::vector<double> pair_p;
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(s.pairwise[q][k].note, want[q].pair_notes[k]) << k;
            pair_p.push_back(s.pairwise[q][k].welch.p);
        }
        // Holm within the quantity, over the pairs that have a p.
        const std::vector<double> holm = stats::holm(pair_p);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(std::isnan(holm[k]), std::isnan(s.pairwise[q][k].welch_p_holm));
            if (!std::isnan(holm[k])) {
                EXPECT_EQ(s.pairwise[q][k].welch_p_holm, holm[k]);
            }
        }
    }
    // BH over the omnibus rows of the run: only one row has a Welch p here.
    EXPECT_EQ(s.omnibus[0].bh_q, s.omnibus[0].welch.p);
    EXPECT_TRUE(std::isnan(s.omnibus[1].bh_q));

    // The sheets: names and headers as documented, no NaN in any cell.
    const std::vector<workbook::SheetTable> sheets = sample_statistics_sheets(r, s);
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[0].name, "Read Me");
    EXPECT_EQ(sheets[1].name, "Replicates");
    EXPECT_EQ(sheets[1].headers, (std::vector<std::string>{"Quantity", "Sample Name", "Lane", "Chip #", "FOVs", "Value"}));
    // One row per FOV per quantity: 3+3+2, 2+3+2, 3+1+3 and 3+3+2 FOVs give 8, 7, 7 and 8.
    EXPECT_EQ(sheets[1].values.size(), 8u + 7u + 7u + 8u);  // every FOV used, per quantity
    EXPECT_EQ(sheets[2].name, "Omnibus");
    EXPECT_EQ(sheets[3].name, "Pairwise");
    // Only cells that hold a double are checked, so a test that could not be done must leave a
    // non-double cell rather than a NaN.
    for (const auto& sheet : sheets)
        for (const auto& row : sheet.values)
            for (const workbook::Cell& cell : row)
                if (const double* x = std::get_if<double>(&cell)) {
                    EXPECT_TRUE(std::isfinite(*x)) << sheet.name;
                }
}

// The texts of a column of the figure's numbers ("" for an empty cell).
std::vector<std::string> texts(const table::Table& t, const std::string& column) {
    // cell_texts gives an empty optional for an empty cell, which becomes "" here.
    std::vector<std::string> out;
    for (const auto& v : figures::cell_texts(t.col(column))) out.push_back(v.value_or(""));
    return out;
}

// The SuperPlots draw the statistics' own numbers: every lane mean is the
// workbook's replicate value of that lane, every sample mean the pairwise
// sheet's mean, and the CI is Student's t interval of the replicates (numbers
// from scipy.stats.t.interval, to 1e-9). Only "EVs per FOV" and the biotypes get a panel.
TEST(SampleStatistics, SuperPlotsDataHoldsTheWorkbooksLaneAndSampleMeans) {
    const data::ChannelMap channels = data::make_channel_map("CD81", "CD63", "");
    const std::vector<std::string> keys = {"0", "1"};
    const data::PopulationMap populations = data::make_population_map(channels);
    // The same FOVs as the lane-mean test: S2 lanes average to {8, 5} and S1 lanes to {30, 15}.
    const table::Table means = means_of({{"S2", "L3", 2, 5},
                                         {"S1", "L1", 1, 10},
                                         {"S1", "L1", 1, 20},
                                         {"S1", "L2", 1, 30},
                                         {"S2", "L4", 2, 7},
                                         {"S2", "L4", 2, 9}},
                                        channels, keys);
    const Replicates r =
        replicate_values(means, populations, channels, keys, sample_table({"L2", "L1", "L4", "L3"}), {"S2", "S1"});
    ASSERT_TRUE(r.lane_unit);
    const SampleStatistics st = sample_statistics(r);
    const std::vector<workbook::SheetTable> sheets = sample_statistics_sheets(r, st);
    table::Table drawn;
    // One panel for "EVs per FOV" plus one per population. The drawn numbers land in `drawn`, read
    // below by column name.
    figures::superplots_figure(superplot_request(r, st, 1 + populations.size(), {.resolution_dpi = 30}), &drawn);

    const std::vector<std::string> quantity = texts(drawn, "Quantity"), sample = texts(drawn, "Sample Name"),
                                   mark = texts(drawn, "Mark"), lane = texts(drawn, "Lane");
    const std::vector<double> value = drawn.col("Value").numbers(), low = drawn.col("CI Low").numbers(),
                              high = drawn.col("CI High").numbers();
    // std::get throws when a cell holds the other type, so a number stored as text fails the test
    // here.
    const auto text = [](const workbook::Cell& c) { return std::get<std::string>(c); };
    const auto number = [](const workbook::Cell& c) { return std::get<double>(c); };

    // Lane means: one per replicate row of a panel's quantity, equal to its value.
    std::set<std::string> panels;
    std::size_t lane_rows = 0, replicate_rows = 0;
    // Each "Lane Mean" point must match exactly one Replicates row by quantity, sample and lane,
    // and equal its Value in column 5.
    for (std::size_t i = 0; i < mark.size(); ++i) {
        panels.insert(quantity[i]);
        if (mark[i] != "Lane Mean") continue;
        ++lane_rows;
        std::size_t found = 0;
        for (const auto& row : sheets[1].values)
            if (text(row[0]) == quantity[i] && text(row[1]) == sample[i] && text(row[2]) == lane[i]) {
                EXPECT_EQ(number(row[5]), value[i]) << quantity[i] << " " << lane[i];
                ++found;
            }
        EXPECT_EQ(found, 1u) << quantity[i] << " " << lane[i];
    }
    EXPECT_EQ(panels, (std::set<std::string>{"EVs per FOV", "CD81 (% of EVs)", "CD63 (% of EVs)",
                                             "CD81 + CD63 (% of EVs)"}));
    // Counting the replicate rows of the drawn quantities and matching them to the lane points
    // shows that every replicate is drawn.
    for (const auto& row : sheets[1].values) replicate_rows += panels.count(text(row[0]));
    EXPECT_EQ(lane_rows, replicate_rows);

    // Sample means: the pairwise sheet's Mean A and Mean B.
    std::size_t sample_rows = 0;
    for (std::size_t i = 0; i < mark.size(); ++i) {
        if (mark[i] != "Sample Mean") continue;
        ++sample_rows;
        // On the Pairwise sheet, columns 2 and 3 are Sample A and B, and 6 and 7 their means. A
        // sample mean must agree with every pair it appears in, on either side.
        for (const auto& row : sheets[3].values) {
            if (text(row[0]) != quantity[i]) continue;
            if (text(row[2]) == sample[i]) {
                EXPECT_EQ(number(row[6]), value[i]) << quantity[i];
            }
            if (text(row[3]) == sample[i]) {
                EXPECT_EQ(number(row[7]), value[i]) << quantity[i];
            }
        }
    }
    // Two samples, each with one mean point per panel.
    EXPECT_EQ(sample_rows, 2 * panels.size());

    // The CI of "EVs per FOV": S2 lanes {8, 5}, S1 lanes {30, 15}.
    const std::map<std::string, std::pair<double, double>> ci = {
        {"S2", {-12.559307104648141, 25.55930710464814}}, {"S1", {-72.79653552324072, 117.79653552324072}}};
    for (std::size_t i = 0; i < mark.size(); ++i) {
        if (mark[i] != "Sample Mean" || quantity[i] != "EVs per FOV") continue;
        // The tolerance is relative to the expected bound, taken as an absolute value because the
        // low bounds are negative.
        EXPECT_NEAR(low[i], ci.at(sample[i]).first, 1e-9 * std::abs(ci.at(sample[i]).first)) << sample[i];
        EXPECT_NEAR(high[i], ci.at(sample[i]).second, 1e-9 * std::abs(ci.at(sample[i]).second)) << sample[i];
    }
}

// Each test gets its own temp folder with a fresh copy of the "three_lanes" inputs.
class SampleStatisticsRun : public ::testing::Test {
protected:
    void SetUp() override { copy_fixture("three_lanes", dir()); }
    fs::path dir() const { return folder_.path() / "run"; }
    vesiq::testing::TempFolder folder_;
};

// The between-sample workbooks only; the summary workbooks start with "Summary Statistics ".
std::vector<std::string> statistics_files(const fs::path& folder) {
    std::vector<std::string> out;
    for (const std::string& n : files_in(folder))
        if (n.starts_with("Sample Statistics ")) out.push_back(n);
    return out;
}

// Header cells A1, B1, ... of a sheet read back.
std::vector<std::string> header_row(const workbook::testing::ReadSheet& sheet) {
    std::vector<std::string> out;
    for (char c = 'A'; c <= 'Z'; ++c) {
        const auto* cell = sheet.cell(std::string(1, c) + "1");
        if (!cell) break;
        out.push_back((*cell)["v"].get<std::string>());
    }
    return out;
}

TEST_F(SampleStatisticsRun, WorkbookReadBackHasTheSheetsColumnsAndNumbers) {
    // Lanes A1, B1, C1 named b, a, b: sample a has one lane, so each FOV counts.
    RunInputs in = inputs_for(dir(), "CD81", "CD63", "", {"b", "a", "b"});
    // Sample order b before a. The Omnibus "n per sample" text and the Pairwise Sample A/B follow
    // it.
    in.output.order = std::vector<std::string>{"b", "a"};
    const RunResult result = run_analysis(in);
    ASSERT_EQ(statistics_files(dir()).size(), 1u);
    const auto sheets = workbook::testing::read_workbook(result.sample_statistics);
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[0].name, "Read Me");
    EXPECT_EQ(sheets[1].name, "Replicates");
    EXPECT_EQ(sheets[2].name, "Omnibus");
    EXPECT_EQ(sheets[3].name, "Pairwise");
    EXPECT_EQ(header_row(sheets[1]), (std::vector<std::string>{"Quantity", "Sample Name", "Lane", "Chip #", "FOVs", "Value"}));
    EXPECT_EQ(header_row(sheets[2]),
              (std::vector<std::string>{"Quantity", "Unit", "Samples", "n per sample", "Welch F", "df1", "df2",
                                        "Welch p", "Kruskal H", "Kruskal p", "BH q", "Note"}));
    EXPECT_EQ(header_row(sheets[3]),
              (std::vector<std::string>{"Quantity", "Unit", "Sample A", "Sample B", "n A", "n B", "Mean A", "Mean B",
                                        "Difference", "CI Low", "CI High", "Hedges g", "Welch t", "Welch df",
                                        "Welch p", "Welch p Holm", "Dunn z", "Dunn p", "Dunn p Holm", "Note"}));

    // The replicates of "EVs per FOV", as read back: the FOVs of each sample.
    std::map<std::string, std::vector<double>> evs;
    // Scans from row 2 until column A is empty and keeps the "EVs per FOV" rows, grouped by sample
    // in sheet order.
    for (int row = 2;; ++row) {
        const auto* q = sheets[1].cell("A" + std::to_string(row));
        if (!q) break;
        if ((*q)["v"] != "EVs per FOV") continue;
        // With FOVs as the unit, each replicate row stands for one FOV.
        EXPECT_EQ((*sheets[1].cell("E" + std::to_string(row)))["v"], 1);  // one FOV each
        evs[(*sheets[1].cell("B" + std::to_string(row)))["v"].get<std::string>()].push_back(
            (*sheets[1].cell("F" + std::to_string(row)))["v"].get<double>());
    }
    // Lanes A1 (43 and 17 clusters) and C1 (31, 21) for b; B1 (36, 32) for a.
    EXPECT_EQ(evs["b"], (std::vector<double>{43, 17, 31, 21}));
    EXPECT_EQ(evs["a"], (std::vector<double>{36, 32}));

    // Its Omnibus and Pairwise rows (the first of each), with the numbers of
    // the tests on the replicates read back.
    const auto& omnibus = sheets[2];
    EXPECT_EQ((*omnibus.cell("A2"))["v"], "EVs per FOV");
    EXPECT_EQ((*omnibus.cell("B2"))["v"], fov_unit_text);
    EXPECT_EQ((*omnibus.cell("C2"))["v"], 2);
    EXPECT_EQ((*omnibus.cell("D2"))["v"], "b: 4; a: 2");
    // The p is recomputed from the values read back, so the sheet must hold the same numbers that
    // were tested.
    const stats::WelchAnova anova = stats::welch_anova({evs["b"], evs["a"]});
    EXPECT_NEAR((*omnibus.cell("H2"))["v"].get<double>(), anova.p, 1e-14 * anova.p);
    const auto& pairwise = sheets[3];
    EXPECT_EQ((*pairwise.cell("C2"))["v"], "b");
    EXPECT_EQ((*pairwise.cell("D2"))["v"], "a");
    const stats::WelchT t = stats::welch_t(evs["b"], evs["a"]);
    // Difference is Mean A minus Mean B: b's mean is 112/4 = 28 and a's is 68/2 = 34, giving −6.
    EXPECT_NEAR((*pairwise.cell("I2"))["v"].get<double>(), 28 - 34, 1e-12);
    EXPECT_NEAR((*pairwise.cell("M2"))["v"].get<double>(), t.t, 1e-14 * std::abs(t.t));
    EXPECT_NEAR((*pairwise.cell("O2"))["v"].get<double>(), t.p, 1e-14 * t.p);
    // Every row says that FOVs stood in for lanes; no cell holds text where a number belongs.
    for (int row = 2;; ++row) {
        const auto* unit = pairwise.cell("B" + std::to_string(row));
        if (!unit) break;
        EXPECT_EQ((*unit)["v"], fov_unit_text) << row;
        for (const char* col : {"E", "F", "G", "H", "I"})
            EXPECT_EQ((*pairwise.cell(col + std::to_string(row)))["t"], "n") << col << row;
    }
}

// The run writes the figure beside the workbook and lists it; its FOV points
// and sample means are the workbook's numbers as read back (FOVs as
// replicates here: sample a has one lane).
TEST_F(SampleStatisticsRun, SuperPlotsBesideTheWorkbookWithItsNumbers) {
    // One channel, lanes named b, a, b. Sample a has a single lane, so FOVs are the replicates.
    RunInputs in = inputs_for(dir(), "CD81", "", "", {"b", "a", "b"});
    in.output.order = std::vector<std::string>{"b", "a"};
    const RunResult result = run_analysis(in);
    // Both the picture and its numbers must exist and be listed among the run's outputs.
    for (const char* name : {"Sample SuperPlots.png", "Sample SuperPlots_data.csv"}) {
        EXPECT_TRUE(fs::is_regular_file(dir() / name)) << name;
        EXPECT_NE(std::find(result.outputs.begin(), result.outputs.end(), name), result.outputs.end()) << name;
    }
    const auto sheets = workbook::testing::read_workbook(result.sample_statistics);
    const table::Table drawn = table::read_csv(dir() / "Sample SuperPlots_data.csv");
    const std::vector<std::string> quantity = texts(drawn, "Quantity"), sample = texts(drawn, "Sample Name"),
                                   mark = texts(drawn, "Mark");
    const std::vector<double> value = drawn.col("Value").numbers(), low = drawn.col("CI Low").numbers(),
                              high = drawn.col("CI High").numbers();

    // FOV points from the figure's CSV and FOV rows from the workbook, each grouped by sample in
    // file order. The maps must match value for value.
    std::map<std::string, std::vector<double>> fovs, workbook_fovs;
    for (std::size_t i = 0; i < mark.size(); ++i)
        if (quantity[i] == "EVs per FOV" && mark[i] == "FOV") fovs[sample[i]].push_back(value[i]);
    for (int row = 2;; ++row) {
        const auto* q = sheets[1].cell("A" + std::to_string(row));
        if (!q) break;
        if ((*q)["v"] == "EVs per FOV")
            workbook_fovs[(*sheets[1].cell("B" + std::to_string(row)))["v"].get<std::string>()].push_back(
                (*sheets[1].cell("F" + std::to_string(row)))["v"].get<double>());
    }
    EXPECT_EQ(fovs, workbook_fovs);

    // b {43, 17, 31, 21} and a {36, 32}: the pairwise sheet's means, and
    // scipy.stats.t.interval(0.95, n - 1, mean, sem).
    const double mean_b = (*sheets[3].cell("G2"))["v"].get<double>(), mean_a = (*sheets[3].cell("H2"))["v"].get<double>();
    struct Want {
        double mean, low, high;
    };
    // Worked numbers: b has a mean of 28 and an SEM of √(404/3)/2 ≈ 5.80, and t(0.975, 3) ≈ 3.182
    // gives 28 ± 18.47. a has a mean of 34 and an SEM of 2, and t(0.975, 1) ≈ 12.706 gives 34 ±
    // 25.41.
    const std::map<std::string, Want> want = {{"b", {mean_b, 9.534496910114047, 46.46550308988596}},
                                              {"a", {mean_a, 8.58759052713581, 59.41240947286419}}};
    std::size_t seen = 0;
    for (std::size_t i = 0; i < mark.size(); ++i) {
        if (quantity[i] != "EVs per FOV" || mark[i] != "Sample Mean") continue;
        ++seen;
        const Want& w = want.at(sample[i]);
        EXPECT_EQ(value[i], w.mean) << sample[i];
        // Both bounds are positive here, so the relative tolerance needs no abs.
        EXPECT_NEAR(low[i], w.low, 1e-9 * w.low) << sample[i];
        EXPECT_NEAR(high[i], w.high, 1e-9 * w.high) << sample[i];
    }
    EXPECT_EQ(seen, 2u);
}

TEST_F(SampleStatisticsRun, NoFileWithOneSampleOrWhenSwitchedOff) {
    struct Case {
        const char* what;
        std::vector<std::string> samples;
        bool on;
        std::string note;  // "" for none
    };
    // Three lanes all named a make one sample, and the run reports why_no_sample_statistics(1).
    // Switching the statistics off writes no file and reports nothing.
    const Case cases[] = {
        {"a single sample", {"a", "a", "a"}, true, why_no_sample_statistics(1)},
        {"switched off", {"a", "b", "c"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir());
        copy_fixture("three_lanes", dir());
        RunInputs in = inputs_for(dir(), "CD81", "", "", c.samples);
        in.sample_statistics = c.on;
        // Collects the diagnostics raised during the run; take() hands them over for the check of
        // the "Sample Statistics" notes below.
        base::DiagnosticCapture capture;
        const RunResult r = run_analysis(in);
        // No statistics file means the result holds an empty path.
        EXPECT_TRUE(r.sample_statistics.empty());
        EXPECT_TRUE(statistics_files(dir()).empty());
        EXPECT_FALSE(workbooks_in(dir()).empty());  // the summary workbook as ever
        std::vector<std::string> notes;
        for (const base::Diagnostic& d : capture.take())
            if (d.message.starts_with("Sample Statistics")) notes.push_back(d.message);
        EXPECT_EQ(notes, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    }
}

}  // namespace
}  // namespace vesiq::analysis
