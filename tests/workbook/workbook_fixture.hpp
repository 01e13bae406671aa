#pragma once
// A small results folder in memory for the workbook tests: 13 clusters in five fields of view of
// three samples, plus a lane that the user excluded. Every shape metric of a cluster is a simple
// function of one seed v, so that expected statistics can be worked out by hand:
//
//   Number of localisations 10v   Skew v/8   Circularity v/4   Density v/2
//   Area pi v^2 (Diameter 2v)     Discretised area 3v   Radius of gyration 5v   Length 7v
//   Counts in Channel 0 / 1 / 2:  4v / 8v / 16v
//
//   id dataset  sample     v  ch0 ch1 ch2   notes
//    1 A1_FOV1  Sample 2   1  +   +   +
//    2 A1_FOV1  Sample 2   2  +   -   -
//    3 A1_FOV1  Sample 2   3  -   -   -
//    4 A2_FOV1  Sample 2   1  -   +   -
//    5 A2_FOV1  Sample 2   2  -   +   +
//    6 A2_FOV1  Sample 2   3  +   -   +
//    7 A2_FOV1  Sample 2   4  -   -   -
//    8 A2_FOV1  Sample 2   5  -   +   ?   channel 2 positivity missing
//    9 B1_FOV1  sample 1   2  +   +   -
//   10 B1_FOV1  sample 1   4  +   +   -
//   11 C1_FOV1  Sample 10  1  -   -   +   area missing (so no diameter)
//   12 C1_FOV2  Sample 10  2  -   -   -   channel 2 count missing
//   13 C1_FOV2  Sample 10  3  -   +   -
//   14 X1_FOV1  (excluded) 9  +   +   +
//   15 X1_FOV1  (excluded) 9  -   -   -
//
// Lanes in the Experiment Details order: C1_ (Sample 10, chip 1), A1_ (Sample 2, chip 1),
// B1_ (sample 1, chip 3), A2_ (Sample 2, chip 2). Dataset ids: A1_FOV1 1, A2_FOV1 2,
// B1_FOV1 3, C1_FOV1 4, C1_FOV2 5, X1_FOV1 6.

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "data/preprocess.hpp"
#include "table/table.hpp"

namespace vesiq::workbook::testing {

using table::Column;
using table::Table;
using table::Truth;

constexpr Truth Y = Truth::yes;
constexpr Truth N = Truth::no;
constexpr Truth M = Truth::missing;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Ev {
  int id;
  std::string dataset;
  double v;
  std::array<Truth, 3> positive;
  bool has_area = true;
  bool has_count2 = true;
};

inline const std::vector<Ev>& fixture_evs() {
  static const std::vector<Ev> evs = {
      {1, "A1_FOV1", 1, {Y, Y, Y}},         {2, "A1_FOV1", 2, {Y, N, N}},
      {3, "A1_FOV1", 3, {N, N, N}},         {4, "A2_FOV1", 1, {N, Y, N}},
      {5, "A2_FOV1", 2, {N, Y, Y}},         {6, "A2_FOV1", 3, {Y, N, Y}},
      {7, "A2_FOV1", 4, {N, N, N}},         {8, "A2_FOV1", 5, {N, Y, M}},
      {9, "B1_FOV1", 2, {Y, Y, N}},         {10, "B1_FOV1", 4, {Y, Y, N}},
      {11, "C1_FOV1", 1, {N, N, Y}, false}, {12, "C1_FOV2", 2, {N, N, N}, true, false},
      {13, "C1_FOV2", 3, {N, Y, N}},        {14, "X1_FOV1", 9, {Y, Y, Y}},
      {15, "X1_FOV1", 9, {N, N, N}},
  };
  return evs;
}

inline const Ev& ev(int id) {
  for (const Ev& e : fixture_evs()) {
    if (e.id == id) return e;
  }
  throw std::runtime_error("no cluster " + std::to_string(id));
}

// The cluster table as results loading hands it over.
inline Table loaded_clusters() {
  const std::vector<std::string> ids = {"A1_FOV1", "A2_FOV1", "B1_FOV1",
                                        "C1_FOV1", "C1_FOV2", "X1_FOV1"};
  std::vector<std::string> dataset, lane, fov;
  std::vector<std::int64_t> dataset_id, localisations;
  std::vector<double> skew, circularity, density, area, discretised, gyration, length;
  std::array<std::vector<double>, 3> counts;
  std::array<std::vector<Truth>, 3> positivity;
  for (const Ev& e : fixture_evs()) {
    dataset.push_back(e.dataset);
    lane.push_back(e.dataset.substr(0, 3));
    fov.push_back(e.dataset.substr(6));
    dataset_id.push_back(std::find(ids.begin(), ids.end(), e.dataset) - ids.begin() + 1);
    localisations.push_back(static_cast<std::int64_t>(10 * e.v));
    skew.push_back(e.v / 8);
    circularity.push_back(e.v / 4);
    density.push_back(e.v / 2);
    area.push_back(e.has_area ? std::numbers::pi * e.v * e.v : nan);
    discretised.push_back(3 * e.v);
    gyration.push_back(5 * e.v);
    length.push_back(7 * e.v);
    counts[0].push_back(4 * e.v);
    counts[1].push_back(8 * e.v);
    counts[2].push_back(e.has_count2 ? 16 * e.v : nan);
    for (int c = 0; c < 3; ++c) positivity[c].push_back(e.positive[c]);
  }
  Table t;
  t.add(Column::text("dataset", dataset));
  t.add(Column::whole("dataset id", dataset_id));
  t.add(Column::whole("Number of localisations", localisations));
  t.add(Column::real("Skew", skew));
  t.add(Column::real("Circularity", circularity));
  t.add(Column::real("Density (nm^-2)", density));
  t.add(Column::real("Area (nm^2)", area));
  t.add(Column::real("Discretised area (nm^2)", discretised));
  t.add(Column::real("Radius of gyration (nm)", gyration));
  t.add(Column::real("Length (nm)", length));
  for (int c = 0; c < 3; ++c) {
    t.add(Column::real("Counts in Channel " + std::to_string(c), counts[c]));
  }
  for (int c = 0; c < 3; ++c) {
    t.add(Column::boolean("Positivity in Channel " + std::to_string(c), positivity[c]));
  }
  t.add(Column::text("Lane", lane));
  t.add(Column::text("FOV", fov));
  return t;
}

// The sample table after lane X1_ was excluded, rows in the Experiment Details order.
inline Table sample_table() {
  Table t;
  const std::vector<std::string> lanes = {"C1_", "A1_", "B1_", "A2_"};
  t.add(Column::text("", lanes));
  t.add(Column::text("Lane", lanes));
  t.add(Column::text("Sample Name", {"Sample 10", "Sample 2", "sample 1", "Sample 2"}));
  t.add(Column::whole("Chip #", {1, 1, 3, 2}));
  return t;
}

// What the biotype distribution figure adds before the workbook is written: per population,
// "{name} Norm" = 100 * count / EVs.
inline void add_norm_columns(Table& means, const data::PopulationMap& populations) {
  std::vector<Column> norms;  // added afterwards: adding moves the table's columns
  for (const data::Population& p : populations) {
    std::vector<double> norm(means.rows());
    for (std::size_t r = 0; r < means.rows(); ++r) {
      norm[r] = 100 * means.col(p.name).number(r) / means.col("EVs").number(r);
    }
    norms.push_back(Column::real(p.name + " Norm", std::move(norm)));
  }
  for (Column& c : norms) means.add(std::move(c));
}

// One analysis run's tables up to the workbook.
struct Classified {
  data::ChannelMap channels;
  data::PreProcessResult result;
};

inline Classified classify(data::ChannelMap channels, const Table& samples = sample_table()) {
  Classified run{channels, data::preProcess(loaded_clusters(), samples, channels)};
  add_norm_columns(run.result.data_mean_by_dataset, run.result.populations);
  return run;
}

// ---- A reference for the shape statistics, worked from the seeds above.

// The nine shape metrics of a cluster, in the order of the grouped sheets: Number of
// localizations, Diameter, Skew, Circularity, Density, Area, Discretized area, Radius of
// gyration, Length. NaN where the cluster has no value.
inline std::array<double, 9> metrics_of(const Ev& e) {
  const double v = e.v;
  const double pi = std::numbers::pi;
  return {10 * v, e.has_area ? 2 * v : nan, v / 8, v / 4, v / 2,
          e.has_area ? pi * v * v : nan, 3 * v, 5 * v, 7 * v};
}

inline std::vector<double> present(const std::vector<double>& v) {
  std::vector<double> out;
  for (double x : v) {
    if (!std::isnan(x)) out.push_back(x);
  }
  return out;
}
inline double ref_mean(const std::vector<double>& all) {
  const auto v = present(all);
  if (v.empty()) return nan;
  double s = 0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}
inline double ref_std_sample(const std::vector<double>& all) {
  const auto v = present(all);
  if (v.size() < 2) return nan;
  const double m = ref_mean(v);
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return std::sqrt(s / static_cast<double>(v.size() - 1));
}
inline double ref_median(const std::vector<double>& all) {
  auto v = present(all);
  if (v.empty()) return nan;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
// Two-place rounding, halves to even (the default rounding mode of the machine).
inline double ref_round2(double x) { return std::isnan(x) ? x : std::nearbyint(x * 100) / 100; }

}  // namespace vesiq::workbook::testing
