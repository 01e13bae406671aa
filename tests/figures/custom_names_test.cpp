// File names and console messages of the custom figures.

#include "figures/custom_names.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "figures/output_files.hpp"
#include "figures/split.hpp"
#include "table/table.hpp"

namespace vesiq::figures {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(CustomNames, HistogramFileNames) {
  const struct {
    const char* split;
    bool legend, log;
    Limit lo, hi;
    const char* name;
  } cases[] = {
      {"None", true, false, 0.0, 100.0, "Diameter (nm) by Sample Name_legend_xmin_0.0_xmax_100.0_Histogram"},
      {"Chip #", false, true, 1.0, 500.0,
       "Diameter (nm) by Sample Name with Chip # split_xmin_1.0_xmax_500.0_logscale_Histogram"},
      {"CD81 Positivity", true, false, 12.25, 99.95,
       "Diameter (nm) by Sample Name with CD81 Positivity split_legend_xmin_12.2_xmax_100.0_Histogram"},
      // An auto-scaled limit of a whole-number column has no decimal point.
      {"Lane", false, false, std::int64_t{3}, std::int64_t{150},
       "Diameter (nm) by Sample Name with Lane split_xmin_3_xmax_150_Histogram"},
  };
  for (const auto& c : cases) {
    const std::string title = hist_title("Diameter (nm)", parse_split(c.split), c.legend);
    EXPECT_EQ(hist_file_stem(title, c.lo, c.hi, c.log), c.name);
  }
  EXPECT_EQ(figure_path("/data/run1", hist_file_stem(hist_title("Skew", parse_split("None"), false), 0.0, 1.0, false),
                        ".svg"),
            "/data/run1/Skew by Sample Name_xmin_0.0_xmax_1.0_Histogram.svg");
}

TEST(CustomNames, ViolinFileNames) {
  EXPECT_EQ(violin_file_stem(violin_title("Diameter (nm)", parse_split("None"), true), false),
            "Diameter (nm) by Sample Name_legend_Violin");
  EXPECT_EQ(violin_file_stem(violin_title("Diameter (nm)", parse_split("Lane"), false), true),
            "Diameter (nm) by Sample Name with Lane split_logscale_Violin");
}

TEST(CustomNames, ScatterTitlesAndFileNames) {
  const std::array<Limit, 4> manual{0.0, 100.0, 0.0, 1.0};
  EXPECT_EQ(scatter_file_stem(scatter_title("Circularity", "Diameter (nm)", "S1", parse_split("Chip #")), manual, true),
            "Circularity vs. Diameter (nm) for S1 with Chip # split_xmin_0.0_xmax100.0_ymin0.0_ymax1.0_legend");
  EXPECT_EQ(scatter_title("Skew", "Length (nm)", "S 2", parse_split("None - Heatmap")),
            "Skew vs. Length (nm) for S 2 colored with Density Heatmap");
  // The unsplit joint plot draws no legend but its name still says "_legend".
  const std::array<Limit, 4> auto_scaled{std::int64_t{12}, std::int64_t{480}, 0.123, 0.98};
  EXPECT_EQ(scatter_file_stem(scatter_title("Circularity", "Number of localizations", "S1", parse_split("None")),
                              auto_scaled, true),
            "Circularity vs. Number of localizations for S1_xmin_12_xmax480_ymin0.1_ymax1.0_legend");
  EXPECT_EQ(scatter_kind(parse_split("None")), ScatterKind::unsplit_joint);
  EXPECT_EQ(scatter_kind(parse_split("None - Heatmap")), ScatterKind::density_heatmap);
  for (const char* s : {"Biotype", "Chip #", "Lane", "FOV", "A Positivity"})
    EXPECT_EQ(scatter_kind(parse_split(s)), ScatterKind::split_joint) << s;
}

TEST(CustomNames, ColumnRangeKeepsWholeNumbersWhole) {
  table::Table t;
  t.add(table::Column::whole("n", {150, 7, 42, 3}, {0, 0, 0, 1}));
  t.add(table::Column::real("x", {0.5, nan, 12.25, -3.0}));
  const std::vector<std::size_t> all{0, 1, 2, 3}, none{};
  const ColumnRange n = column_range(t.col("n"), all);
  EXPECT_EQ(format_limit(n.min), "7");
  EXPECT_EQ(format_limit(n.max), "150");
  const ColumnRange x = column_range(t.col("x"), all);
  EXPECT_EQ(format_limit(x.min), "-3.0");
  EXPECT_EQ(format_limit(x.max), "12.2");
  EXPECT_EQ(limit_value(n.max), 150.0);
  EXPECT_TRUE(std::isnan(limit_value(column_range(t.col("n"), none).min)));
  EXPECT_TRUE(std::isnan(limit_value(column_range(t.col("x"), std::vector<std::size_t>{1}).max)));
  EXPECT_TRUE(is_whole_number_column(t.col("n")));
  EXPECT_FALSE(is_whole_number_column(t.col("x")));
}

TEST(CustomNames, ConsoleMessages) {
  EXPECT_EQ(bin_size_message(0.5, 150.25), "Bin Size too large for dataset: Try again. Range of data: 0.5 - 150.25");
  // Written in full, not rounded; whole numbers of a whole-number column without a point.
  EXPECT_EQ(bin_size_message(0.0, 12.345678), "Bin Size too large for dataset: Try again. Range of data: 0.0 - 12.345678");
  EXPECT_EQ(bin_size_message(std::int64_t{3}, std::int64_t{150}),
            "Bin Size too large for dataset: Try again. Range of data: 3 - 150");
  EXPECT_EQ(std::string(heatmap_message), "All Values Same: Cannot Generate Heatmap");
}

TEST(CustomNames, LabelsAndLegendTitles) {
  EXPECT_EQ(scatter_y_label("Circularity", true), "Circularity (Mean +/- SEM)");
  EXPECT_EQ(scatter_y_label("Circularity", false), "Circularity");
  EXPECT_EQ(legend_title(parse_split("None")), "Sample Name");
  EXPECT_EQ(legend_title(parse_split("Chip #")), "Chip #");
  EXPECT_EQ(legend_title(parse_split("CD9 Positivity")), "CD9 Positivity");
}

TEST(CustomNames, SlashesNeverMakeAPath) {
  const SafeName plain = safe_file_name("Counts in Channel 0 (CD81) by Sample Name_Violin");
  EXPECT_FALSE(plain.changed);
  EXPECT_EQ(plain.name, "Counts in Channel 0 (CD81) by Sample Name_Violin");
  const SafeName slashed = safe_file_name("Counts in Channel 0 (../a/b) by Sample Name_Violin");
  EXPECT_TRUE(slashed.changed);
  EXPECT_EQ(slashed.name, "Counts in Channel 0 (.._a_b) by Sample Name_Violin");
}

}  // namespace
}  // namespace vesiq::figures
