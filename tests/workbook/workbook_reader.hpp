/*
 * Turns a written workbook back into checkable data and compares it with expected cells. A test
 * makes a TempFolder, writes its workbook there and calls read_workbook, which runs an external
 * Python script to dump the file as JSON and parses that into one ReadSheet per sheet. Cells are
 * keyed by references such as "B3", which ref and column_letters build from a row and a column.
 * cell_is and expect_row then compare those cells with Want values, and extent reports the used
 * range.
 */
#pragma once
// Reads a written workbook back through an independent reader: Debian's Python with openpyxl
// (dump_workbook.py) turns it into JSON, which the tests compare with hand-computed values.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

// posix_spawn is handed this so the reader process gets the test process's environment.
extern char** environ;

namespace vesiq::workbook::testing {

using Json = nlohmann::json;

// A folder of its own for one test, removed afterwards.
class TempFolder {
 public:
  // Must be built while a test runs, since current_test_info is null outside one. The name joins
  // the process id, suite and test name, so parallel test processes and tests never share a
  // folder. remove_all first clears anything left under the same name.
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("vesiq_wb_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
             info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  // Not copyable, so exactly one object removes the folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Sorted, so tests can compare with fixed lists whatever order the directory gives.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

struct ReadSheet {
  std::string name;
  Json cells;   // reference -> {"t", "v", "bold", "border", "align"}
  std::vector<std::string> merges;
  Json widths;  // column letter -> width
  Json heights;
  std::string freeze;

  // Points into cells, so it stays valid only while the sheet lives. It is null for a reference
  // the reader did not write, which cell_is reads as an empty cell.
  const Json* cell(const std::string& ref) const {
    auto it = cells.find(ref);
    return it == cells.end() ? nullptr : &*it;
  }
};

// Runs the reader on `xlsx`; fails the test (and returns nothing) when it cannot.
inline std::vector<ReadSheet> read_workbook(const std::filesystem::path& xlsx) {
  // The JSON goes beside the workbook with the same stem (report.xlsx gives report.json) and is
  // deleted once it is parsed.
  const std::filesystem::path out = xlsx.parent_path() / (xlsx.stem().string() + ".json");
  const std::string python = VESIQ_PYTHON;
  const std::string script = std::string(VESIQ_SOURCE_DIR) + "/tests/workbook/dump_workbook.py";
  std::vector<std::string> args = {python, script, xlsx.string(), out.string()};
  std::vector<char*> argv;
  // The pointers point into the strings in args, which must outlive the spawn. posix_spawn needs
  // the null at the end.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so python must be a full path to the interpreter.
  if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    ADD_FAILURE() << "cannot start " << python;
    return {};
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Both a signal-killed reader and a nonzero exit count as failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the workbook reader failed on " << xlsx;
    return {};
  }
  std::ifstream in(out);
  const Json doc = Json::parse(in);
  std::filesystem::remove(out);
  std::vector<ReadSheet> sheets;
  // Each sheet needs all six keys, since at throws on a missing one.
  for (const Json& s : doc.at("sheets")) {
    sheets.push_back({s.at("name").get<std::string>(), s.at("cells"),
                      s.at("merges").get<std::vector<std::string>>(), s.at("widths"),
                      s.at("heights"), s.at("freeze").get<std::string>()});
  }
  return sheets;
}

// An expected cell: empty (E), a number or a text.
struct Want {
  // monostate means the cell must be absent.
  std::variant<std::monostate, double, std::string> v;
  Want() = default;
  Want(double x) : v(x) {}
  // Whole numbers become doubles, so Want{3} matches a numeric cell holding 3.0.
  Want(int x) : v(static_cast<double>(x)) {}
  Want(const char* s) : v(std::string(s)) {}
  Want(std::string s) : v(std::move(s)) {}
};
inline const Want E{};

// Bijective base 26. For example, column 27 gives c=28: letter (27%26)=1 is 'B', then c=1 gives
// 'A', so "AB".
inline std::string column_letters(int column) {  // 0 -> "A"
  std::string out;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) {
    out.insert(out.begin(), static_cast<char>('A' + (c - 1) % 26));
  }
  return out;
}
inline std::string ref(int row, int column) {  // 1-based row, 0-based column
  return column_letters(column) + std::to_string(row);
}

inline ::testing::AssertionResult cell_is(const ReadSheet& sheet, const std::string& at,
                                          const Want& wanted) {
  const auto& want = wanted.v;
  const Json* got = sheet.cell(at);
  // An empty expectation passes only when the reference has no entry at all.
  if (std::holds_alternative<std::monostate>(want)) {
    if (!got) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sheet.name << "!" << at << " should be empty, holds "
                                         << got->at("v").dump();
  }
  if (!got) return ::testing::AssertionFailure() << sheet.name << "!" << at << " is empty";
  if (const double* x = std::get_if<double>(&want)) {
    if (got->at("t") != "n") {
      return ::testing::AssertionFailure() << sheet.name << "!" << at << " should be the number "
                                           << *x << ", holds " << got->at("v").dump();
    }
    const double v = got->at("v").get<double>();
    // The tolerance is relative above 1 and absolute below it. Expecting 1000 allows ±1e-6, and
    // expecting 0.2 allows ±1e-9.
    if (std::abs(v - *x) <= 1e-9 * std::max(1.0, std::abs(*x))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sheet.name << "!" << at << " is " << v
                                         << ", expected " << *x;
  }
  const std::string& s = std::get<std::string>(want);
  // Text must be stored as a string and match exactly, so a number cell never passes as its
  // digits.
  if (got->at("t") == "s" && got->at("v") == s) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << sheet.name << "!" << at << " is " << got->at("v").dump()
                                       << ", expected the text \"" << s << "\"";
}

// Checks the cells of row `row` from column `first` (0-based) on.
inline void expect_row(const ReadSheet& sheet, int row, int first, const std::vector<Want>& wants) {
  for (std::size_t i = 0; i < wants.size(); ++i) {
    // EXPECT rather than ASSERT, so every wrong cell in the row is reported.
    EXPECT_TRUE(cell_is(sheet, ref(row, first + static_cast<int>(i)), wants[i]));
  }
}

// The highest row and column (1-based row, 0-based column) holding a value.
inline std::pair<int, int> extent(const ReadSheet& sheet) {
  // Starts at -1 so a sheet with no cells gives {0, -1}.
  int rows = 0, columns = -1;
  for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it) {
    const std::string& r = it.key();
    std::size_t i = 0;
    int c = 0;
    while (i < r.size() && std::isalpha(static_cast<unsigned char>(r[i]))) c = c * 26 + (r[i++] - 'A' + 1);
    rows = std::max(rows, std::stoi(r.substr(i)));
    columns = std::max(columns, c - 1);
  }
  return {rows, columns};
}

}  // namespace vesiq::workbook::testing
