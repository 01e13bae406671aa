// Writing "sample_name.csv" over an earlier one loses nothing the user typed:
// rows of lanes not in the current results, repeated lane rows and extra
// columns are kept, unchanged, after the current rows, with a warning.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/diagnostics.hpp"
#include "data/load_prefill.hpp"
#include "data/sample_table.hpp"
#include "data/temp_folder.hpp"
#include "table/table.hpp"

namespace vesiq::data {
namespace {

using vesiq::testing::TempFolder;

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SampleFile, KeepsEarlierRowsAndColumnsAfterTheCurrentLanes) {
    // The current lanes A1_, B1_, C1_ as the window leaves them.
    const std::vector<LaneEntry> entries = {
        {"A1_", true, "new a", "2"}, {"B1_", false, "=1+1", "1"}, {"C1_", true, "", "1"}};
    const std::string current = ",Lane,Sample Name,Chip #\nA1_,A1_,new a,2\nB1_,B1_,=1+1,1\nC1_,C1_,,1\n";
    const struct {
        const char* what;
        std::string earlier;  // "" for no file
        std::string written;
        std::vector<std::string> warnings;
    } cases[] = {
        {"no earlier file", "", current, {}},
        {"the same lanes", current, current, {}},
        {"a lane whose result file is away, a repeated lane, an extra column",
         ",Lane,Sample Name,Chip #,Notes\n"
         "A1_,A1_,old a,2,note a\n"
         "Z9_,Z9_,\"away, for now\",007,note z\n"
         "A1_,A1_,again a,x,note again\n",
         ",Lane,Sample Name,Chip #,Notes\n"
         "A1_,A1_,new a,2,note a\n"
         "B1_,B1_,=1+1,1,\n"
         "C1_,C1_,,1,\n"
         "Z9_,Z9_,\"away, for now\",007,note z\n"
         "A1_,A1_,again a,x,note again\n",
         {"kept 1 row of lanes that are not in the results", "kept 1 row repeating a lane"}},
        {"an earlier file without the label column, in a European spreadsheet's form",
         "Lane;Sample Name;Chip #\r\nZ9_;z;3\r\nY8_;y;4\r\n",
         current + "Z9_,Z9_,z,3\nY8_,Y8_,y,4\n",
         {"kept 2 rows of lanes that are not in the results"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        if (!c.earlier.empty()) dir.write("sample_name.csv", c.earlier);
        base::DiagnosticCapture capture;
        write_sample_file(make_sample_table(entries, false), dir.text());
        EXPECT_EQ(slurp(dir.path() / "sample_name.csv"), c.written);
        const std::vector<base::Diagnostic> told = capture.take();
        ASSERT_EQ(told.size(), c.warnings.size());
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].severity, base::Severity::warning);
            EXPECT_NE(told[i].message.find(c.warnings[i]), std::string::npos) << told[i].message;
        }
        // Written again from what it now holds, the file stays as it is, and a
        // lane that comes back gets its names again.
        const table::Table prefill = read_prefill(dir.path());
        const std::vector<std::string> lanes = {"A1_", "B1_", "C1_"};
        write_sample_file(make_sample_table(prefilled_entries(lanes, prefill), false), dir.text());
        EXPECT_EQ(slurp(dir.path() / "sample_name.csv"), c.written);
        capture.take();
    }
}

TEST(SampleFile, AnUnreadableEarlierFileIsLeftAsItIs) {
    TempFolder dir;
    const std::string broken = ",Lane,Sample Name\nA1_,A1_,a\n";  // no "Chip #"
    dir.write("sample_name.csv", broken);
    const std::vector<LaneEntry> entries = {{"A1_", true, "a", "1"}};
    EXPECT_THROW(write_sample_file(make_sample_table(entries, false), dir.text()), table::TableError);
    EXPECT_EQ(slurp(dir.path() / "sample_name.csv"), broken);
}

}  // namespace
}  // namespace vesiq::data
