// Sheet names for channels whose "{name} Stats" the XLSX format would refuse.

#include "workbook/sheet_names.hpp"

#include <gtest/gtest.h>

#include "workbook_expect.hpp"

namespace vesiq::workbook {
namespace {

TEST(ChannelSheetName, ValidNamesStayAndOthersAreMadeValid) {
  const std::vector<std::string> fixed = {"Key Stats", "Sample Parameters",
                                          "Overall Cluster Stats", "Dataset Means"};
  struct Case {
    std::string channel;
    std::vector<std::string> taken;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"CD81", fixed, "CD81 Stats"},
      {"Pan-EV (TetTrio)", fixed, "Pan-EV (TetTrio) Stats"},
      {"CD9/CD63", fixed, "CD9-CD63 Stats"},
      {"a:b\\c/d?e*f[g]h", fixed, "a-b-c-d-e-f-g-h Stats"},
      {"CD\t81", fixed, "CD-81 Stats"},
      {"'CD81'", fixed, "-CD81' Stats"},                                // leading apostrophe
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", fixed, "ABCDEFGHIJKLMNOPQRSTUVWXY Stats"},  // 31: fits
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", fixed, "ABCDEFGHIJKLMNOPQRSTUVWXY Stats"},
      {"Key", fixed, "Key Stats (2)"},
      {"KEY", fixed, "KEY Stats (2)"},                                  // case is ignored
      {"Overall Cluster", fixed, "Overall Cluster Stats (2)"},
      {"Key", {"Key Stats", "key stats (2)"}, "Key Stats (3)"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", {"abcdefghijklmnopqrstuvwxy Stats"},
       "ABCDEFGHIJKLMNOPQRSTU Stats (2)"},                              // 31 again
      {"\xC3\x84hnlich", {"\xC3\xA4hnlich Stats"}, "\xC3\x84hnlich Stats (2)"},  // Ä, ä
      // Cut by characters, never inside one: 24 letters and an e-acute fill 25.
      {std::string(24, 'a') + "\xC3\xA9" + "bc", fixed, std::string(24, 'a') + "\xC3\xA9 Stats"},
      // An emoji takes two UTF-16 units and does not fit beside 24 letters.
      {std::string(24, 'a') + "\xF0\x9F\x98\x80", fixed, std::string(24, 'a') + " Stats"},
  };
  for (const Case& c : cases) {
    const std::string name = channel_sheet_name(c.channel, c.taken);
    EXPECT_EQ(name, c.expected) << c.channel;
    EXPECT_LE(sheet_name_length(name), 31U) << name;
  }
}

// Whole workbooks with such channel names: every sheet is there, and the headers inside keep the
// channel's real name.
TEST(ChannelSheetName, WorkbookKeepsEverySheetAndTheRealNames) {
  using namespace testing;
  struct Case {
    data::ChannelMap channels;
    std::vector<std::string> channel_sheets;
  };
  const std::vector<Case> cases = {
      {{{"0", "Key"}, {"1", "CD9/CD63"}, {"2", "key"}},
       {"Key Stats (2)", "CD9-CD63 Stats", "key Stats (3)"}},
      {{{"0", "A marker with a rather long name"}, {"2", "[CD63]"}},
       {"A marker with a rather lo Stats", "-CD63- Stats"}},
  };
  for (const Case& c : cases) {
    const WrittenWorkbook wb(c.channels, "names");
    const auto names = sheet_names(wb.sheets);
    ASSERT_EQ(names.size(), 6 + c.channels.size());
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
      EXPECT_EQ(names[3 + i], c.channel_sheets[i]);
      const std::string& n = c.channels[i].name;
      const ReadSheet& s = wb.sheet(c.channel_sheets[i]);
      EXPECT_TRUE(cell_is(s, "C1", "Marker Positivity: Channel " + c.channels[i].key + " (" + n +
                                       ") (N)"));
      EXPECT_TRUE(cell_is(s, "F1", "Mean " + n + " Counts in " + n + "-Positive EVs"));
    }
    EXPECT_EQ(names.back(), "Dataset Means");
  }
}

}  // namespace
}  // namespace vesiq::workbook
