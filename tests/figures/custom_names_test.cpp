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

// A quiet NaN stands for a missing real cell in the column-range test; a NaN never compares equal
// to anything, so results that should be NaN are checked with std::isnan.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Each case expects the parts in this order: column, "by Sample Name", an optional "with <split>
// split", then "_legend", "_xmin_", "_xmax_", "_logscale" and "_Histogram". Real limits keep one
// decimal, so 12.25 reads "12.2" and 99.95 reads "100.0".
TEST(CustomNames, HistogramFileNames) {
  const struct {
    const char* split;
    bool legend, log;
    // Limit is built here both from doubles and from std::int64_t values, and the kind it holds
    // decides whether the printed limit has a decimal point.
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
  for (const auto& c : cases)
    EXPECT_EQ(hist_file_stem("Diameter (nm)", parse_split(c.split), c.legend, c.lo, c.hi, c.log), c.name);
  // figure_path joins folder, stem and extension with a slash. With no split and legend off, the
  // stem has neither the "with ... split" part nor "_legend".
  EXPECT_EQ(figure_path("/data/run1", hist_file_stem("Skew", parse_split("None"), false, 0.0, 1.0, false), ".svg"),
            "/data/run1/Skew by Sample Name_xmin_0.0_xmax_1.0_Histogram.svg");
}

// Violin stems carry no limits: only the optional split, "_legend", "_logscale" and the "_Violin"
// ending.
TEST(CustomNames, ViolinFileNames) {
  EXPECT_EQ(violin_file_stem("Diameter (nm)", parse_split("None"), true, false),
            "Diameter (nm) by Sample Name_legend_Violin");
  EXPECT_EQ(violin_file_stem("Diameter (nm)", parse_split("Lane"), false, true),
            "Diameter (nm) by Sample Name with Lane split_logscale_Violin");
}

TEST(CustomNames, ScatterTitlesAndFileNames) {
  // The four limits are in the order xmin, xmax, ymin, ymax.
  const std::array<Limit, 4> manual{0.0, 100.0, 0.0, 1.0};
  // A scatter stem names the y column first, then the x column, then the sample after "for". Only
  // xmin has an underscore between its label and its value; the other three limits follow their
  // labels directly.
  EXPECT_EQ(scatter_file_stem("Circularity", "Diameter (nm)", "S1", parse_split("Chip #"), manual, true),
            "Circularity vs. Diameter (nm) for S1 with Chip # split_xmin_0.0_xmax100.0_ymin0.0_ymax1.0_legend");
  // The heatmap split gives no "with ... split" phrase; the title ends in "colored with Density
  // Heatmap" instead.
  EXPECT_EQ(scatter_title("Skew", "Length (nm)", "S 2", parse_split("None - Heatmap")),
            "Skew vs. Length (nm) for S 2 colored with Density Heatmap");
  // The unsplit joint plot draws no legend but its name still says "_legend".
  const std::array<Limit, 4> auto_scaled{std::int64_t{12}, std::int64_t{480}, 0.123, 0.98};
  EXPECT_EQ(scatter_file_stem("Circularity", "Number of localizations", "S1", parse_split("None"), auto_scaled, true),
            "Circularity vs. Number of localizations for S1_xmin_12_xmax480_ymin0.1_ymax1.0_legend");
  // Only the two "None" spellings get kinds of their own; each other split tried here, positivity
  // included, maps to split_joint.
  EXPECT_EQ(scatter_kind(parse_split("None")), ScatterKind::unsplit_joint);
  EXPECT_EQ(scatter_kind(parse_split("None - Heatmap")), ScatterKind::density_heatmap);
  for (const char* s : {"Biotype", "Chip #", "Lane", "FOV", "A Positivity"})
    EXPECT_EQ(scatter_kind(parse_split(s)), ScatterKind::split_joint) << s;
}

// Whether every multi-byte character of the text is whole.
bool whole_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: below 0x80 one byte, 0xC0 to 0xDF two, 0xE0 to 0xEF
    // three, 0xF0 and up four. A continuation byte (0x80 to 0xBF) in lead position gives 0.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // A sequence that would run past the end means the text was cut inside a character.
    if (length == 0 || i + length > text.size()) return false;
    // Each following byte must match 10xxxxxx, which the mask on the top two bits tests.
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  // An empty text has no characters to break and counts as whole.
  return true;
}

// Each case's stem would run past max_stem_bytes. It must fit within that limit, keep its fixed
// start and end, contain a '~', stay whole UTF-8, and differ from its sibling stem.
TEST(CustomNames, LongNamePartsAreShortenedWithAHashToStayUnderTheLimit) {
  // Two long sample names that differ only at their end; the same with "é"
  // astride the place where the name is cut.
  const std::string long_a = std::string(150, 'a') + "-1", long_b = std::string(150, 'a') + "-2";
  std::string accented;
  while (accented.size() < 160) accented += "\xc3\xa9";
  const std::array<Limit, 4> manual{0.0, 100.0, 0.0, 1.0};
  // Written out in full, ±1.7e308 has more than 300 digits, so here the limits, not the sample,
  // push the stem over. Its sibling uses the short manual limits.
  const std::array<Limit, 4> huge{-1.7e308, 1.7e308, 0.0, 1.0};  // limits of 300 digits and more
  const struct {
    const char* what;
    std::string stem, other;  // other: a second stem that must differ from the first
    std::string starts, ends;
  } cases[] = {
      {"scatter, long sample", scatter_file_stem("Circularity", "Diameter (nm)", long_a, parse_split("Chip #"), manual, true),
       scatter_file_stem("Circularity", "Diameter (nm)", long_b, parse_split("Chip #"), manual, true),
       "Circularity vs. Diameter (nm) for aaaa", " with Chip # split_xmin_0.0_xmax100.0_ymin0.0_ymax1.0_legend"},
      {"scatter, accented sample", scatter_file_stem("Skew", "Length (nm)", accented, parse_split("None"), manual, false),
       scatter_file_stem("Skew", "Length (nm)", accented + "x", parse_split("None"), manual, false),
       "Skew vs. Length (nm) for \xc3\xa9", "_xmin_0.0_xmax100.0_ymin0.0_ymax1.0"},
      {"scatter, huge limits", scatter_file_stem("Skew", "Length (nm)", "S1", parse_split("None"), huge, false),
       scatter_file_stem("Skew", "Length (nm)", "S1", parse_split("None"), manual, false),
       "Skew vs. Length (nm) for S1_xmin_-1", "_ymin0.0_ymax1.0"},
      {"histogram, long split and limit",
       hist_file_stem("Diameter (nm)", parse_split(long_a + " Positivity"), true, 0.0, 1.7e308, false),
       hist_file_stem("Diameter (nm)", parse_split(long_b + " Positivity"), true, 0.0, 1.7e308, false),
       "Diameter (nm) by Sample Name with aaaa", "_Histogram"},
      {"violin, long split", violin_file_stem("Skew", parse_split(long_a + " Positivity"), false, true),
       violin_file_stem("Skew", parse_split(long_b + " Positivity"), false, true), "Skew by Sample Name with aaaa",
       " split_logscale_Violin"},
  };
  for (const auto& c : cases) {
    EXPECT_LE(c.stem.size(), max_stem_bytes) << c.what;
    EXPECT_NE(c.stem, c.other) << c.what;
    EXPECT_TRUE(c.stem.starts_with(c.starts)) << c.what << ": " << c.stem;
    EXPECT_TRUE(c.stem.ends_with(c.ends)) << c.what << ": " << c.stem;
    // The '~' is expected in every shortened stem.
    EXPECT_NE(c.stem.find('~'), std::string::npos) << c.what << ": " << c.stem;
    EXPECT_TRUE(whole_utf8(c.stem)) << c.what << ": " << c.stem;
  }
  // Just at the limit nothing is cut.
  const std::string fits = std::string(max_stem_bytes - std::string("S vs. X for _xmin_0.0_xmax100.0_ymin0.0_ymax1.0").size(), 's');
  EXPECT_EQ(scatter_file_stem("S", "X", fits, parse_split("None"), manual, false),
            "S vs. X for " + fits + "_xmin_0.0_xmax100.0_ymin0.0_ymax1.0");
}

TEST(CustomNames, ColumnRangeKeepsWholeNumbersWhole) {
  table::Table t;
  // The second list marks the fourth cell as missing, so the range of n is 7 to 150 and not 3 to
  // 150.
  t.add(table::Column::whole("n", {150, 7, 42, 3}, {0, 0, 0, 1}));
  // The NaN cell of x is skipped, giving a range of -3.0 to 12.25, which formats as "12.2".
  t.add(table::Column::real("x", {0.5, nan, 12.25, -3.0}));
  const std::vector<std::size_t> all{0, 1, 2, 3}, none{};
  const ColumnRange n = column_range(t.col("n"), all);
  EXPECT_EQ(format_limit(n.min), "7");
  EXPECT_EQ(format_limit(n.max), "150");
  const ColumnRange x = column_range(t.col("x"), all);
  EXPECT_EQ(format_limit(x.min), "-3.0");
  EXPECT_EQ(format_limit(x.max), "12.2");
  EXPECT_EQ(limit_value(n.max), 150.0);
  // With no rows selected the range has no value and limit_value gives NaN. The same holds when
  // the only selected row is row 1 of x, which is NaN.
  EXPECT_TRUE(std::isnan(limit_value(column_range(t.col("n"), none).min)));
  EXPECT_TRUE(std::isnan(limit_value(column_range(t.col("x"), std::vector<std::size_t>{1}).max)));
  EXPECT_TRUE(is_whole_number_column(t.col("n")));
  EXPECT_FALSE(is_whole_number_column(t.col("x")));
}

TEST(CustomNames, ConsoleMessages) {
  // Unlike file-name limits, 150.25 keeps both decimals here.
  EXPECT_EQ(bin_size_message(0.5, 150.25), "Bin Size too large for dataset: Try again. Range of data: 0.5 - 150.25");
  // Written in full, not rounded; whole numbers of a whole-number column without a point.
  EXPECT_EQ(bin_size_message(0.0, 12.345678), "Bin Size too large for dataset: Try again. Range of data: 0.0 - 12.345678");
  EXPECT_EQ(bin_size_message(std::int64_t{3}, std::int64_t{150}),
            "Bin Size too large for dataset: Try again. Range of data: 3 - 150");
  // heatmap_message is a C string, so it is wrapped in std::string for the comparison.
  EXPECT_EQ(std::string(heatmap_message), "All Values Same: Cannot Generate Heatmap");
}

TEST(CustomNames, LabelsAndLegendTitles) {
  // The "(Mean +/- SEM)" suffix is added only when the flag is true.
  EXPECT_EQ(scatter_y_label("Circularity", true), "Circularity (Mean +/- SEM)");
  EXPECT_EQ(scatter_y_label("Circularity", false), "Circularity");
  // With no split the legend is titled "Sample Name"; otherwise it takes the split's own name.
  EXPECT_EQ(legend_title(parse_split("None")), "Sample Name");
  EXPECT_EQ(legend_title(parse_split("Chip #")), "Chip #");
  EXPECT_EQ(legend_title(parse_split("CD9 Positivity")), "CD9 Positivity");
}

TEST(CustomNames, SlashesNeverMakeAPath) {
  // changed reports whether any character was replaced.
  const SafeName plain = safe_file_name("Counts in Channel 0 (CD81) by Sample Name_Violin");
  EXPECT_FALSE(plain.changed);
  EXPECT_EQ(plain.name, "Counts in Channel 0 (CD81) by Sample Name_Violin");
  // Each '/' becomes '_' and the dots stay, so "../a/b" in a column name cannot turn the file name
  // into a path.
  const SafeName slashed = safe_file_name("Counts in Channel 0 (../a/b) by Sample Name_Violin");
  EXPECT_TRUE(slashed.changed);
  EXPECT_EQ(slashed.name, "Counts in Channel 0 (.._a_b) by Sample Name_Violin");
}

}  // namespace
}  // namespace vesiq::figures
