/*
 * Checks that preProcess rejects bad inputs with a PreProcessError whose message names the
 * offending column or channel, and that it accepts channel names that only resemble reserved
 * columns. Each case starts from the same good cluster and sample tables, then either spoils them
 * with its change lambda or passes a clashing channel map. The case then expects the thrown
 * message to contain its fragment. A case that throws nothing is recorded as a failure, and the
 * loop still goes on to the next case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/preprocess.hpp"
#include "data/preprocess_tables.hpp"

namespace vesiq::data {
namespace {

using namespace vesiq::data::testing;

// One table-driven error case: a label for the failure output, the channel map handed to
// preProcess, a change applied to the freshly built tables, and a substring expected in what().
struct Case {
  std::string name;
  ChannelMap channels;
  std::function<void(Table& clusters, Table& samples)> change;  // spoils the good inputs
  std::string message;                                          // part of the diagnostic
};

TEST(PreProcessErrors, DiagnosticsNameTheColumnOrChannel) {
  // Cases whose fault lies only in the channel map leave both tables exactly as built.
  const auto none = [](Table&, Table&) {};
  // Keys are channel numbers written as text, and values are the names given to those channels.
  const ChannelMap two = {{"0", "CD81"}, {"1", "CD63"}};
  const std::vector<Case> cases = {
      {"no channel", {}, none, "no channel is named"},
      {"shape column absent", two, [](Table& c, Table&) { c.drop("Circularity"); },
       "no column 'Circularity'"},
      {"counts column of a named channel absent", {{"2", "CD9"}},
       [](Table& c, Table&) { c.drop("Counts in Channel 2"); }, "no column 'Counts in Channel 2'"},
      {"positivity column of a named channel absent", two,
       [](Table& c, Table&) { c.drop("Positivity in Channel 1"); },
       "no column 'Positivity in Channel 1'"},
      {"averaged column holds text", two,
       [](Table& c, Table&) {
         // The column keeps its name and row count but holds text cells, so the diagnostic must
         // come from the cell type rather than from an absent column.
         c.set(Column::text("Skew", std::vector<std::string>(c.rows(), "high")));
       },
       "column 'Skew' holds text"},
      {"counts column holds text", two,
       [](Table& c, Table&) {
         c.set(Column::text("Counts in Channel 0", std::vector<std::string>(c.rows(), "x")));
       },
       "column 'Counts in Channel 0' holds text"},
      {"positivity column holds text", two,
       [](Table& c, Table&) {
         c.set(Column::text("Positivity in Channel 0", std::vector<std::string>(c.rows(), "yes")));
       },
       "'Positivity in Channel 0' holds text"},
      {"dataset column absent", two, [](Table& c, Table&) { c.drop("dataset"); },
       "no column 'dataset'"},
      {"sample table shares no column", two, [](Table&, Table& s) { s.rename("Lane", "Lanes"); },
       "shares no column"},
      {"chip number absent", two, [](Table&, Table& s) { s.drop("Chip #"); },
       "no column 'Chip #'"},
      {"repeated channel name", {{"0", "CD81"}, {"2", "CD81"}}, none,
       "channels 0 and 2 are both named 'CD81'"},
      {"channel named like a shape column", {{"0", "CD81"}, {"1", "Skew"}}, none,
       "channel 1 ('Skew') would make the column 'Skew'"},
      {"channel named like an added column", {{"0", "EVs"}}, none,
       "channel 0 ('EVs') would make the column 'EVs'"},
      {"channel named like a carried-along column", {{"1", "cluster"}}, none,
       "channel 1 ('cluster')"},
      {"channel named like a sample table column", {{"0", "Sample Name"}}, none,
       "channel 0 ('Sample Name') would make the column 'Sample Name'"},
      {"positivity text column collides", {{"0", "X"}, {"1", "X Positivity"}}, none,
       "would both make the column 'X Positivity'"},
      {"a pair's name equals a third channel's name", {{"0", "A"}, {"1", "B"}, {"2", "A + B"}},
       none, "would both make the column 'A + B'"},
      {"merge column collides with a population", {{"0", "X"}, {"1", "X Merge"}}, none,
       "'X Merge'"},
  };
  for (const Case& c : cases) {
    // Both tables are rebuilt on every pass, so one case's change never carries into the next: two
    // datasets, L_FOV1 and L_FOV2, plus one sample row with the prefix "L_".
    Table clusters = cluster_table({{.dataset = "L_FOV1"}, {.dataset = "L_FOV2"}});
    Table samples = sample_table({{"L_", "S", 1}});
    c.change(clusters, samples);
    try {
      preProcess(clusters, samples, c.channels);
      // Reached only when preProcess returns normally, which counts as a failure for an error
      // case.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const PreProcessError& e) {
      // The match is a substring search, so the message may carry more context around the
      // fragment; on a miss the full message is printed next to the case label.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

// The counterpart of the error cases: names close to, but not equal to, reserved column names must
// pass.
TEST(PreProcessErrors, NamesThatOnlyResembleColumnsAreAccepted) {
  // "Area" is no column ("Area (nm^2)" is), and the pair makes "Area + Skew2".
  const auto r = preProcess(cluster_table({{.dataset = "L_FOV1"}}), sample_table({{"L_", "S", 1}}),
                            {{"0", "Area"}, {"1", "Skew2"}});
  // The presence of the pair column shows that the run completed and used both names verbatim.
  EXPECT_TRUE(r.data.has("Area + Skew2"));
}

}  // namespace
}  // namespace vesiq::data
