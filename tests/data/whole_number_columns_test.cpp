// Which columns of the classified cluster table are whole-number columns: the
// custom figures' file names write an auto-scaled limit of such a column
// without a decimal point, so the type must mean "written as whole numbers in
// every result file, no cell missing" all the way from the files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/load_results.hpp"
#include "data/preprocess.hpp"
#include "data/sample_table.hpp"
#include "data/temp_folder.hpp"

namespace vesiq::data {
namespace {

using table::ColumnType;

TEST(WholeNumberColumns, SurviveLoadingAndClassificationOnlyWhenWholeEverywhere) {
  vesiq::testing::TempFolder folder;
  const std::string header =
      "dataset,dataset id,Number of localisations,Skew,Circularity,Density (nm^-2),Area (nm^2),"
      "Discretised area (nm^2),Radius of gyration (nm),Length (nm),Counts in Channel 0,"
      "Positivity in Channel 0\n";
  // Number of localisations: whole in both files. Skew: one empty cell.
  // Circularity: "3.0" in the second file. Density: whole in one, real in the
  // other. Area: whole everywhere. Counts: whole everywhere.
  folder.write("a_results_batch.csv", header +
                                          "L1_FOV1,1,150,2,1,5,300,310,4,7,9,True\n"
                                          "L1_FOV1,1,20,,1,6,100,110,4,7,8,False\n");
  folder.write("b_results_batch.csv", header +
                                          "L2_FOV1,2,35,3,3.0,5.5,200,210,4,7,7,True\n");
  LoadedResults loaded = load_results({.folder = folder.text(), .channel0 = "CD81", .channel1 = "", .channel2 = ""});
  const table::Table samples = make_sample_table(prefilled_entries(loaded.lanes, loaded.prefill), false);
  const PreProcessResult r = preProcess(loaded.clusters, samples, loaded.channels);

  const struct {
    const char* column;
    ColumnType type;
  } cases[] = {
      {"Number of localizations", ColumnType::whole},  // renamed, still whole
      {"Area (nm^2)", ColumnType::whole},
      {"Radius of gyration (nm)", ColumnType::whole},
      {"Counts in Channel 0 (CD81)", ColumnType::whole},
      {"Skew", ColumnType::real},          // a cell missing
      {"Circularity", ColumnType::real},   // "3.0" is not written as a whole number
      {"Density (nm^-2)", ColumnType::real},
      {"Diameter (nm)", ColumnType::real},  // computed
  };
  for (const auto& c : cases) EXPECT_EQ(r.data.col(c.column).type(), c.type) << c.column;
  EXPECT_EQ(r.data.col("Number of localizations").wholes().size(), 3u);
}

TEST(WholeNumberColumns, AColumnAbsentFromOneFileIsNotWhole) {
  vesiq::testing::TempFolder folder;
  const std::string shapes =
      "dataset,dataset id,Number of localisations,Skew,Circularity,Density (nm^-2),Area (nm^2),"
      "Discretised area (nm^2),Radius of gyration (nm),Counts in Channel 0,Positivity in Channel 0";
  folder.write("a_results_batch.csv", shapes + ",Length (nm)\nL1_FOV1,1,150,2,1,5,300,310,4,9,True,7\n");
  folder.write("b_results_batch.csv", shapes + "\nL2_FOV1,2,35,3,3,5,200,210,4,7,True\n");
  LoadedResults loaded = load_results({.folder = folder.text(), .channel0 = "CD81", .channel1 = "", .channel2 = ""});
  const table::Table samples = make_sample_table(prefilled_entries(loaded.lanes, loaded.prefill), false);
  const PreProcessResult r = preProcess(loaded.clusters, samples, loaded.channels);
  EXPECT_EQ(r.data.col("Length (nm)").type(), ColumnType::real);
  EXPECT_EQ(r.data.col("Circularity").type(), ColumnType::whole);
}

}  // namespace
}  // namespace vesiq::data
