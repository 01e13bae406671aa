// The custom figure kinds' parameter tables: what they read from entered
// texts, the defaults they show, and the manifest they write, field for field
// in the order earlier manifests have.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "figures/figure_kinds.hpp"

namespace vesiq::figures {
namespace {

const table::Table kNoTable;
const data::PopulationMap kNoPopulations;
const data::Palettes kNoPalettes;
const CustomRun kRun{.data = kNoTable,
                     .output = {.folder = "/data/run1",
                                .resolution_dpi = 72,
                                .populations = kNoPopulations,
                                .order = std::vector<std::string>{"B", "A"},
                                .palettes = kNoPalettes}};

TEST(FigureKinds, EnteredTextsBecomeTheRequestAndTheRestKeepsItsDefaults) {
  const ScatterRequest s = read_request<ScatterRequest>(
      {{"xAx", {.text = "Diameter (nm)"}}, {"bins", {.text = "10.7"}}, {"trendline", {.on = true}},
       {"axes", {.limits = {"-1", "2", "0.5", "1e3"}}}},
      kRun);
  EXPECT_EQ(s.xAx, "Diameter (nm)");
  EXPECT_EQ(s.bins, 10);  // a decimal is cut toward zero
  EXPECT_TRUE(s.trendline);
  EXPECT_EQ(s.axes, (std::array<double, 4>{-1, 2, 0.5, 1000}));
  EXPECT_EQ(s.alpha, 0.5);
  EXPECT_TRUE(s.legend);
  EXPECT_EQ(s.split.text, "None");
  EXPECT_EQ(s.run.output.folder, "/data/run1");

  // Scaled from the data: the limit entries are not read at all.
  const HistRequest h = read_request<HistRequest>({{"axes", {.on = true, .limits = {"letters", "do no harm"}}}}, kRun);
  EXPECT_FALSE(h.axes);

  struct Stat {
    std::string text;
    HistStat stat;
  };
  for (const Stat& c : {Stat{"", HistStat::count}, Stat{"Count", HistStat::count},
                        Stat{"Percentage", HistStat::percentage}})
    EXPECT_EQ(read_request<HistRequest>({{"stat_Type", {.text = c.text}}}, kRun).stat_Type, c.stat) << c.text;
}

TEST(FigureKinds, TheWindowsDefaultsComeFromTheRequests) {
  const FigureKindInfo& s = figure_kind(FigureKind::scatter);
  const std::vector<std::string> scatter = {"", "None", "", "0", "0.5", "1", "0", "10"};
  EXPECT_EQ(s.default_texts, scatter);  // xAx, split, yAx, axes (not auto-scaled), alpha, legend, trendline, bins
  EXPECT_EQ(s.limit_default_texts, (std::vector<std::string>{"0", "100", "0", "100"}));
  const FigureKindInfo& h = figure_kind(FigureKind::histogram);
  EXPECT_EQ(h.default_texts[h.index("stat_Type")], "");  // the empty choice: counts
  EXPECT_EQ(h.default_texts[h.index("bin_size")], "10");
  EXPECT_EQ(h.limit_default_texts, (std::vector<std::string>{"0", "100"}));
  // Every row of a window's form names a parameter of its table, and every parameter stands in the form.
  for (FigureKind kind : figure_kinds) {
    const FigureKindInfo& k = figure_kind(kind);
    std::vector<bool> shown(k.params.size());
    for (const FormRow& row : k.form) shown[k.index(row.key)] = true;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 0) << k.word;
  }
}

// The manifests' parameters keep the keys and order earlier runs wrote: the
// figure's own choices, the run's settings, then the legend and what follows.
TEST(FigureKinds, ManifestParametersKeepTheirKeysInOrder) {
  const ScatterRequest s{.run = kRun, .xAx = "Skew", .yAx = "Circularity", .axes = std::nullopt, .bins = 3};
  EXPECT_EQ(manifest_parameters(s).dump(),
            R"({"xAx":"Skew","split":"None","yAx":"Circularity","axes":null,"alpha":0.5,"resolution_dpi":72,)"
            R"("path":"/data/run1","color_mode":"Black","svg":false,"order":["B","A"],"legend":true,)"
            R"("trendline":false,"bins":3})");
  const ViolinRequest v{.run = kRun, .plotting_Stat = "Skew", .log_scale = true};
  EXPECT_EQ(manifest_parameters(v).dump(),
            R"({"plotting_Stat":"Skew","split":"None","log_scale":true,"resolution_dpi":72,"path":"/data/run1",)"
            R"("color_mode":"Black","svg":false,"order":["B","A"],"legend":true})");
  const HistRequest h{.run = kRun, .plotting_Stat = "Skew", .stat_Type = HistStat::percentage, .bin_size = 2.5};
  EXPECT_EQ(manifest_parameters(h).dump(),
            R"({"plotting_Stat":"Skew","stat_Type":"Percentage","split":"None","log_scale":false,"bin_size":2.5,)"
            R"("axes":[0.0,100.0],"alpha":0.5,"resolution_dpi":72,"path":"/data/run1","color_mode":"Black",)"
            R"("svg":false,"order":["B","A"],"legend":true})");
  EXPECT_EQ(manifest_parameters(HistRequest{.run = kRun}).at("stat_Type"), "Count");
}

TEST(FigureKinds, ARefusalNamesTheRuleAndAShortenedText) {
  try {
    read_request<ScatterRequest>({{"alpha", {.text = std::string(500, '7')}}}, kRun);
    FAIL() << "no refusal";
  } catch (const ParamError& e) {
    EXPECT_EQ(e.param().key, "alpha");
    EXPECT_EQ(e.message_for("--alpha"), "--alpha needs a number from 0 to 1, not '" + std::string(40, '7') + "\u2026'");
    EXPECT_EQ(e.label_name(), "\"Transparency\"");
  }
  try {
    read_request<HistRequest>({{"axes", {.limits = {"0", "nan"}}}}, kRun);
    FAIL() << "no refusal";
  } catch (const ParamError& e) {
    EXPECT_EQ(e.entry(), 1u);
    EXPECT_EQ(e.message_for(e.label_name()), "\"X Axis Max\" needs a number, not 'nan'");
  }
}

}  // namespace
}  // namespace vesiq::figures
