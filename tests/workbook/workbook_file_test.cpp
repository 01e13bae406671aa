// The workbook file: its name, its place, replacing an older file, and leaving nothing behind
// when writing fails.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "workbook/file_name.hpp"
#include "workbook/summary_stats.hpp"
#include "workbook/workbook_writer.hpp"
#include "workbook_expect.hpp"

namespace vesiq::workbook::testing {
namespace {

using Clock = std::chrono::system_clock;

// 1 May 2024, 13:45:12 local time, plus the given microseconds.
Clock::time_point may_first(long microseconds) {
  // Fills a broken-down local time: tm_year counts from 1900 and tm_mon from zero, so 124 and 4
  // mean 2024 and May, and tm_isdst = -1 lets mktime work out daylight saving itself, so the
  // instant is 13:45:12 on the local clock whatever the season.
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 4;
  t.tm_mday = 1;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 12;
  t.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&t)) + std::chrono::microseconds(microseconds);
}

// Writes the run's workbook at a fixed instant, so the file name it gets is known in advance; the
// sample table can be swapped to feed odd or failing inputs.
std::filesystem::path write(const Classified& run, const std::filesystem::path& folder,
                            Clock::time_point when, const Table& samples = sample_table()) {
  const auto& r = run.result;
  return summaryStats(r.data_mean_by_dataset, r.data, r.populations, folder.string(), r.key_list,
                      run.channels, samples, when);
}

// Reads the whole file as raw bytes, so the zip signature and the older placeholder text can be
// compared exactly.
std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const data::ChannelMap kTwo = {{"0", "CD81"}, {"1", "CD63"}};

// Traced: 7 microseconds print as six zero-padded digits, .000007, and zero drops the fraction
// entirely; the file name swaps the time's colons for hyphens.
TEST(WorkbookFile, NameCarriesTheTimeWithMicrosecondsUnlessZero) {
  struct Case {
    long microseconds;
    std::string timestamp, file;
  };
  const std::vector<Case> cases = {
      {123456, "2024-05-01 13:45:12.123456", "Summary Statistics 2024-05-01 13-45-12.123456.xlsx"},
      {7, "2024-05-01 13:45:12.000007", "Summary Statistics 2024-05-01 13-45-12.000007.xlsx"},
      {0, "2024-05-01 13:45:12", "Summary Statistics 2024-05-01 13-45-12.xlsx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timestamp_text(may_first(c.microseconds)), c.timestamp);
    EXPECT_EQ(workbook_file_name(may_first(c.microseconds)), c.file);
  }
}

TEST(WorkbookFile, WrittenIntoTheResultsFolderReplacingAnOlderFile) {
  TempFolder folder;
  const std::string name = "Summary Statistics 2024-05-01 13-45-12.xlsx";
  // A file already holds the exact name that may_first(0) yields, so writing must replace it
  // rather than pick another name or fail.
  std::ofstream(folder.path() / name) << "an older file";
  const Classified run = classify(kTwo);
  const auto path = write(run, folder.path(), may_first(0));
  EXPECT_EQ(path, folder.path() / name);
  // Only the workbook: no temporary file is left beside it.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{name});
  // "PK" opens every zip archive, and an xlsx workbook is one.
  EXPECT_EQ(contents(path).substr(0, 2), "PK");
  EXPECT_EQ(read_workbook(path).size(), 8U);
}

TEST(WorkbookFile, FailureLeavesTheOlderFileAndNoTemporaryFile) {
  const std::string name = "Summary Statistics 2024-05-01 13-45-12.xlsx";
  struct Case {
    std::string what;
    Classified run;
    Table samples;
    std::string message;  // part of the error message
  };
  // Two ways to fail: a Norm column the channel sheets need is dropped, and a sample name of 40000
  // characters exceeds the cell limit.
  Classified without_norm = classify(kTwo);
  without_norm.result.data_mean_by_dataset.drop("CD81 Norm");
  Table long_name = sample_table();
  long_name.col("Sample Name").set_text(0, std::string(40000, 'x'));  // over 32767 characters
  std::vector<Case> cases;
  cases.push_back({"a missing Norm column", without_norm, sample_table(), "'CD81 Norm'"});
  cases.push_back({"a text too long for a cell", classify(kTwo, long_name), long_name,
                   "of sheet 'Key Stats'"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder per case with the older file in it; after the error, that file must keep its
    // text and be the only entry.
    TempFolder folder;
    std::ofstream(folder.path() / name) << "an older file";
    try {
      write(c.run, folder.path(), may_first(0), c.samples);
      // Reached only when write returned without throwing WorkbookError.
      ADD_FAILURE() << "no error";
    } catch (const WorkbookError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{name});
    EXPECT_EQ(contents(folder.path() / name), "an older file");
  }
}

TEST(WorkbookFile, UnwritableFolderIsNamedInTheError) {
  TempFolder folder;
  // The target folder does not exist, and the error text must contain its full path.
  const auto missing = folder.path() / "no such folder";
  try {
    write(classify(kTwo), missing, may_first(0));
    ADD_FAILURE() << "no error";
  } catch (const WorkbookError& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
}

// An empty channel map and a four-channel map both give an empty path and leave the folder empty.
TEST(WorkbookFile, NothingWrittenForNoChannelOrMoreThanThree) {
  TempFolder folder;
  const Classified run = classify(kTwo);
  const auto& r = run.result;
  for (const data::ChannelMap& channels :
       {data::ChannelMap{}, data::ChannelMap{{"0", "A"}, {"1", "B"}, {"2", "C"}, {"3", "D"}}}) {
    const auto path = summaryStats(r.data_mean_by_dataset, r.data, r.populations,
                                   folder.path().string(), r.key_list, channels, sample_table());
    EXPECT_TRUE(path.empty());
  }
  EXPECT_TRUE(folder.entries().empty());
}

// Texts reach the sheet exactly: markup characters, a tab, a control character, and a text
// that the format would read as an escaped character ("_x0042_" is "B" unless escaped itself).
TEST(WorkbookFile, TextsAreWrittenAsTheyAre) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // Only a full _xHHHH_ pattern, four hex digits with either case of x, gets its underscore
  // escaped as _x005F_; three digits, a non-hex G or a missing closing underscore stay as typed.
  for (const Case& c : {Case{"_x0042_", "_x005F_x0042_"}, Case{"a_X00e9_b", "a_x005F_X00e9_b"},
                        Case{"__x0041__x0042_", "__x005F_x0041__x005F_x0042_"}, Case{"_x004_", "_x004_"},
                        Case{"_x00G1_", "_x00G1_"}, Case{"_x0041", "_x0041"}})
    EXPECT_EQ(excel_cell_text(c.typed), c.stored) << c.typed;

  TempFolder folder;
  Table samples = sample_table();
  const std::string odd = "<Sample & \"2\">\tA\x01 _x0042_";
  // Both rows get the same odd name, so it appears as a single sample name in the sheets.
  for (std::size_t r : {1, 3}) samples.col("Sample Name").set_text(r, odd);
  const auto sheets = read_workbook(write(classify(kTwo, samples), folder.path(), may_first(0), samples));
  ASSERT_EQ(sheets.size(), 8U);
  EXPECT_TRUE(cell_is(sheets[1], "C3", odd));
  EXPECT_TRUE(cell_is(sheets[0], "A2", odd));  // "<" sorts before "S"
}

}  // namespace
}  // namespace vesiq::workbook::testing
