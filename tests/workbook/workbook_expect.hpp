#pragma once
// Expectations shared by the one-, two- and three-channel workbook tests, for the fixture of
// workbook_fixture.hpp.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "workbook/summary_stats.hpp"
#include "workbook_fixture.hpp"
#include "workbook_reader.hpp"

namespace vesiq::workbook::testing {

inline constexpr double pi = std::numbers::pi;

inline const ReadSheet* find_sheet(const std::vector<ReadSheet>& sheets, const std::string& name) {
  for (const ReadSheet& s : sheets) {
    if (s.name == name) return &s;
  }
  ADD_FAILURE() << "no sheet '" << name << "'";
  return nullptr;
}

inline std::vector<std::string> sheet_names(const std::vector<ReadSheet>& sheets) {
  std::vector<std::string> names;
  for (const ReadSheet& s : sheets) names.push_back(s.name);
  return names;
}

inline std::vector<int> clusters_of(const std::string& dataset) {
  std::vector<int> ids;
  for (const Ev& e : fixture_evs()) {
    if (e.dataset == dataset) ids.push_back(e.id);
  }
  return ids;
}

inline Want number_or_empty(double x) { return std::isnan(x) ? E : Want(x); }

// The 27 cells mean, std (sample form), median of the nine shape metrics over the clusters.
inline std::vector<Want> group_stats(const std::vector<int>& ids, bool rounded) {
  std::vector<Want> out;
  for (std::size_t m = 0; m < 9; ++m) {
    std::vector<double> v;
    for (int id : ids) v.push_back(metrics_of(ev(id))[m]);
    for (double x : {ref_mean(v), ref_std_sample(v), ref_median(v)}) {
      out.push_back(number_or_empty(rounded ? ref_round2(x) : x));
    }
  }
  return out;
}

// The 27 shape cells of "Overall Cluster Stats": mean, std (sample form) and median over the
// sample's datasets of each dataset's mean.
inline std::vector<Want> overall_shape_stats(const std::vector<std::string>& datasets, bool rounded) {
  std::vector<Want> out;
  for (std::size_t m = 0; m < 9; ++m) {
    std::vector<double> per_dataset;
    for (const std::string& d : datasets) {
      std::vector<double> v;
      for (int id : clusters_of(d)) v.push_back(metrics_of(ev(id))[m]);
      per_dataset.push_back(ref_mean(v));
    }
    for (double x : {ref_mean(per_dataset), ref_std_sample(per_dataset), ref_median(per_dataset)}) {
      out.push_back(number_or_empty(rounded ? ref_round2(x) : x));
    }
  }
  return out;
}

inline const std::vector<std::string> kShapeTitles = {
    "Number of localizations", "Diameter (nm)",          "Skew",
    "Circularity",             "Density (nm^-2)",        "Area (nm^2)",
    "Discretized area (nm^2)", "Radius of gyration (nm)", "Length (nm)"};

// Two header rows of the grouped sheets from column `first`, with the merges of row 1.
inline void expect_grouped_header(const ReadSheet& s, int first,
                                  const std::vector<std::pair<std::string, std::vector<std::string>>>& groups,
                                  std::vector<std::string>& merges) {
  int c = first;
  for (const auto& [title, stats] : groups) {
    EXPECT_TRUE(cell_is(s, ref(1, c), title));
    for (std::size_t i = 0; i < stats.size(); ++i) {
      if (i > 0) {
        EXPECT_TRUE(cell_is(s, ref(1, c + static_cast<int>(i)), E));
      }
      EXPECT_TRUE(cell_is(s, ref(2, c + static_cast<int>(i)), stats[i]));
    }
    if (stats.size() > 1) {
      merges.push_back(ref(1, c) + ":" + ref(1, c + static_cast<int>(stats.size()) - 1));
    }
    c += static_cast<int>(stats.size());
  }
}

inline void expect_sample_parameters(const ReadSheet& s) {
  expect_row(s, 1, 0, {E, "Lane", "Sample Name", "Chip #"});
  expect_row(s, 2, 0, {"C1_", "C1_", "Sample 10", 1});
  expect_row(s, 3, 0, {"A1_", "A1_", "Sample 2", 1});
  expect_row(s, 4, 0, {"B1_", "B1_", "sample 1", 3});
  expect_row(s, 5, 0, {"A2_", "A2_", "Sample 2", 2});
  EXPECT_EQ(extent(s), std::make_pair(5, 3));
}

// "Overall Cluster Stats": 34 value columns, full precision or two places.
inline void expect_overall(const ReadSheet& s, bool rounded) {
  std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
      {"EVs", {"sum", "mean", "std", "median"}},
      {"Lane", {"nunique"}},
      {"dataset id", {"nunique"}},
      {"Chip #", {"nunique"}}};
  for (const std::string& t : kShapeTitles) groups.push_back({t, {"mean", "std", "median"}});
  std::vector<std::string> merges;
  expect_grouped_header(s, 1, groups, merges);
  std::sort(merges.begin(), merges.end());
  EXPECT_EQ(s.merges, merges);
  EXPECT_TRUE(cell_is(s, "A1", E));
  EXPECT_TRUE(cell_is(s, "A2", E));
  expect_row(s, 3, 0, {"Sample Name", E});

  // EVs per field of view: Sample 10 has 1 and 2, Sample 2 has 3 and 5, sample 1 a single 2.
  const double sqrt_half = rounded ? 0.71 : 0.7071067811865476;
  const double sqrt_two = rounded ? 1.41 : 1.4142135623730951;
  expect_row(s, 4, 0, {"Sample 10", 3, 1.5, sqrt_half, 1.5, 1, 2, 1});
  expect_row(s, 5, 0, {"Sample 2", 8, 4, sqrt_two, 4, 2, 2, 2});
  expect_row(s, 6, 0, {"sample 1", 2, 2, E, 2, 1, 1, 1});
  expect_row(s, 4, 8, overall_shape_stats({"C1_FOV1", "C1_FOV2"}, rounded));
  expect_row(s, 5, 8, overall_shape_stats({"A1_FOV1", "A2_FOV1"}, rounded));
  expect_row(s, 6, 8, overall_shape_stats({"B1_FOV1"}, rounded));
  // Worked by hand: Sample 10's skew means are 0.125 and 0.3125; Sample 2's diameter means 4
  // and 6. A missing area leaves Sample 10 one area mean: no std.
  EXPECT_TRUE(cell_is(s, "O4", rounded ? 0.22 : 0.21875));
  EXPECT_TRUE(cell_is(s, "M5", sqrt_two));
  EXPECT_TRUE(cell_is(s, "Y4", E));
  EXPECT_EQ(extent(s), std::make_pair(6, 34));
}

// The nine shape columns of "Dataset Means" (Diameter first), rows A1_FOV1 .. C1_FOV2.
inline void expect_dataset_shapes(const ReadSheet& s, int first, bool rounded) {
  const std::vector<std::vector<Want>> exact = {
      {4, 20, 0.25, 0.5, 1, 14 * pi / 3, 6, 10, 14},
      {6, 30, 0.375, 0.75, 1.5, 11 * pi, 9, 15, 21},
      {6, 30, 0.375, 0.75, 1.5, 10 * pi, 9, 15, 21},
      {E, 10, 0.125, 0.25, 0.5, E, 3, 5, 7},
      {5, 25, 0.3125, 0.625, 1.25, 6.5 * pi, 7.5, 12.5, 17.5},
  };
  const std::vector<std::vector<Want>> two_places = {
      {4, 20, 0.25, 0.5, 1, 14.66, 6, 10, 14},
      {6, 30, 0.38, 0.75, 1.5, 34.56, 9, 15, 21},
      {6, 30, 0.38, 0.75, 1.5, 31.42, 9, 15, 21},
      {E, 10, 0.12, 0.25, 0.5, E, 3, 5, 7},
      {5, 25, 0.31, 0.62, 1.25, 20.42, 7.5, 12.5, 17.5},
  };
  const auto& rows = rounded ? two_places : exact;
  for (int r = 0; r < 5; ++r) expect_row(s, r + 2, first, rows[r]);
}

inline void expect_dataset_labels(const ReadSheet& s) {
  int r = 2;
  for (const char* d : {"A1_FOV1", "A2_FOV1", "B1_FOV1", "C1_FOV1", "C1_FOV2"}) {
    EXPECT_TRUE(cell_is(s, ref(r++, 0), d));
  }
  EXPECT_TRUE(cell_is(s, "A1", "dataset"));
}

// Headings and row labels set off: bold, thin border, centred. Every sheet keeps its header
// rows and label columns in view, and every used column has a readable width.
inline void expect_tidy(const ReadSheet& s, int header_rows, int label_columns) {
  const auto [rows, columns] = extent(s);
  for (auto it = s.cells.begin(); it != s.cells.end(); ++it) {
    const std::string& at = it.key();
    std::size_t i = 0;
    int c = 0;
    while (std::isalpha(static_cast<unsigned char>(at[i]))) c = c * 26 + (at[i++] - 'A' + 1);
    const int r = std::stoi(at.substr(i));
    const bool heading = r <= header_rows || c <= label_columns;
    EXPECT_EQ(it->at("bold").get<bool>(), heading) << s.name << "!" << at;
    if (heading) {
      EXPECT_EQ(it->at("border"), "thin") << s.name << "!" << at;
      EXPECT_EQ(it->at("align"), "center") << s.name << "!" << at;
    }
  }
  EXPECT_EQ(s.freeze, ref(header_rows + 1, label_columns));
  for (int c = 0; c <= columns; ++c) {
    const std::string letter = column_letters(c);
    ASSERT_TRUE(s.widths.contains(letter)) << s.name << " column " << letter;
    const double w = s.widths.at(letter).get<double>();
    EXPECT_GE(w, 8.0) << s.name << " column " << letter;
    EXPECT_LE(w, 50.0) << s.name << " column " << letter;
  }
  (void)rows;
}

// The lane that the user excluded (X1_) shows nowhere.
inline void expect_no_excluded_lane(const std::vector<ReadSheet>& sheets) {
  for (const ReadSheet& s : sheets) {
    for (auto it = s.cells.begin(); it != s.cells.end(); ++it) {
      if (it->at("t") == "s") {
        EXPECT_EQ(it->at("v").get<std::string>().find("X1_"), std::string::npos)
            << s.name << "!" << it.key();
      }
    }
  }
}

// The counts statistics of the channel sheets (rows Sample 10, Sample 2, sample 1), for the
// fixture's channel 0 (counts 4v) and channel 2 (counts 16v, cluster 12's missing), whatever
// the channels are named. Empty: no positive (or negative) cluster, or a median over a
// selection with a missing count.
inline std::vector<std::vector<Want>> channel0_rows() {
  return {{3, 0, 0, 0, E, E, E, 8, 3.27, 8, 8, 3.27, 8},
          {8, 1.5, 43.33, 23.33, 8, 3.27, 8, 12, 5.66, 12, 10.5, 5.27, 10},
          {2, 2, 100, 0, 12, 4, 12, E, E, E, 12, 4, 12}};
}
inline std::vector<std::vector<Want>> channel2_rows() {
  return {{3, 0.5, 50, 50, 16, 0, 16, 48, 0, E, 32, 16, E},
          {8, 1.5, 36.67, 3.33, 32, 13.06, 32, 40, 17.89, 40, 42, 21.07, 40},
          {2, 0, 0, 0, E, E, E, 48, 16, 48, 48, 16, 48}};
}

inline void expect_channel_sheet(const ReadSheet& s, const std::string& key, const std::string& n,
                                 const std::vector<std::vector<Want>>& rows) {
  expect_row(s, 1, 0,
             {E, "Total EVs", "Marker Positivity: Channel " + key + " (" + n + ") (N)",
              "Marker Positivity: Channel " + key + " (" + n + ") (%)", "St Dev",
              "Mean " + n + " Counts in " + n + "-Positive EVs",
              "St Dev " + n + " Counts in " + n + "-Positive EVs",
              "Median " + n + " Counts in " + n + "-Positive EVs",
              "Mean " + n + " Counts in " + n + "-Negative EVs",
              "St Dev " + n + " Counts in " + n + "-Negative EVs",
              "Median " + n + " Counts in " + n + "-Negative EVs",
              "Mean " + n + " Counts in All EVs", "St Dev " + n + " Counts in All EVs",
              "Median " + n + " Counts in All EVs"});
  const char* samples[] = {"Sample 10", "Sample 2", "sample 1"};
  for (int r = 0; r < 3; ++r) {
    EXPECT_TRUE(cell_is(s, ref(r + 2, 0), samples[r]));
    expect_row(s, r + 2, 1, rows[r]);
  }
  EXPECT_EQ(extent(s), std::make_pair(4, 13));
  expect_tidy(s, 1, 1);
}

// Rows of a grouped sheet: sample (only on the first row of its run), group name, clusters.
struct GroupRow {
  Want sample;
  Want group;
  std::vector<int> clusters;
};

inline void expect_group_sheet(const ReadSheet& s, const std::string& title,
                        const std::vector<GroupRow>& rows, std::vector<std::string> label_merges,
                        bool rounded) {
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const std::string& t : kShapeTitles) groups.push_back({t, {"mean", "std", "median"}});
  std::vector<std::string> merges;
  expect_grouped_header(s, 2, groups, merges);
  EXPECT_EQ(merges.front(), "C1:E1");
  EXPECT_EQ(merges.back(), "AA1:AC1");
  merges.insert(merges.end(), label_merges.begin(), label_merges.end());
  std::sort(merges.begin(), merges.end());
  EXPECT_EQ(s.merges, merges);
  for (const char* at : {"A1", "A2", "B1", "B2"}) EXPECT_TRUE(cell_is(s, at, E));
  expect_row(s, 3, 0, {"Sample Name", title, E});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 4;
    SCOPED_TRACE("row " + std::to_string(r));
    expect_row(s, r, 0, {rows[i].sample, rows[i].group});
    expect_row(s, r, 2, group_stats(rows[i].clusters, rounded));
  }
  EXPECT_EQ(extent(s), std::make_pair(static_cast<int>(rows.size()) + 3, 28));
  expect_tidy(s, 3, 2);
}

// The fixture's workbook for a channel map, written into a folder of its own and read back.
class WrittenWorkbook {
 public:
  WrittenWorkbook(const data::ChannelMap& channels, const std::string& tag)
      : folder_(std::filesystem::temp_directory_path() /
                ("vesiq_wb_" + tag + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const Classified run = classify(channels);
    const auto& r = run.result;
    file = summaryStats(r.data_mean_by_dataset, r.data, r.populations, folder_.string(),
                        r.key_list, run.channels, sample_table());
    sheets = read_workbook(file);
  }
  ~WrittenWorkbook() { std::filesystem::remove_all(folder_); }
  WrittenWorkbook(const WrittenWorkbook&) = delete;
  WrittenWorkbook& operator=(const WrittenWorkbook&) = delete;

  const ReadSheet& sheet(const std::string& name) const {
    const ReadSheet* s = find_sheet(sheets, name);
    if (!s) throw std::runtime_error("no sheet " + name);
    return *s;
  }

  std::filesystem::path file;
  std::vector<ReadSheet> sheets;

 private:
  std::filesystem::path folder_;
};

}  // namespace vesiq::workbook::testing
