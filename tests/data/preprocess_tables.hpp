#pragma once
// Small hand-made input tables for the classification tests.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace vesiq::data::testing {

using table::Column;
using table::Table;
using table::Truth;

constexpr Truth Y = Truth::yes;
constexpr Truth N = Truth::no;
constexpr Truth M = Truth::missing;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One cluster of a result file. The shape metrics default to simple numbers; "id" goes into an
// extra column "cluster" that classification carries along untouched, so tests can find a
// cluster again after the rows have been regrouped.
struct Cluster {
  std::string dataset;                        // e.g. "B3_FOV1": lane "B3_", FOV "1"
  std::array<Truth, 3> positive{N, N, N};     // "Positivity in Channel 0/1/2"
  double area = 100.0;
  double skew = 1.0;
  std::int64_t id = 0;
  std::array<double, 3> counts{1, 2, 3};      // "Counts in Channel 0/1/2"
  std::string fov = "?";                      // "?": taken from the dataset name
};

// The lane and FOV of a name "…FOV<digits>", as results loading derives them.
inline std::string lane_of(const std::string& dataset) {
  const auto at = dataset.find("FOV");
  return at == std::string::npos ? dataset : dataset.substr(0, at);
}
inline std::string fov_of(const std::string& dataset) {
  const auto at = dataset.find("FOV");
  return at == std::string::npos ? std::string{} : dataset.substr(at + 3);
}

// A cluster table as loaded: the result-file columns, an extra "cluster" column, then "Lane"
// and "FOV". "dataset id" is 100 + the index of the dataset's first appearance.
inline Table cluster_table(const std::vector<Cluster>& clusters) {
  std::vector<std::string> dataset, lane, fov;
  std::vector<std::int64_t> dataset_id, localisations, id;
  table::Mask fov_missing;
  std::vector<double> skew, circularity, density, area, discretised, gyration, length;
  std::array<std::vector<double>, 3> counts;
  std::array<std::vector<Truth>, 3> positivity;
  std::vector<std::string> seen;
  for (const Cluster& c : clusters) {
    dataset.push_back(c.dataset);
    std::size_t k = 0;
    while (k < seen.size() && seen[k] != c.dataset) ++k;
    if (k == seen.size()) seen.push_back(c.dataset);
    dataset_id.push_back(100 + static_cast<std::int64_t>(k));
    localisations.push_back(10 * (c.id + 1));
    skew.push_back(c.skew);
    circularity.push_back(0.5);
    density.push_back(0.01);
    area.push_back(c.area);
    discretised.push_back(2 * c.area);
    gyration.push_back(3.0);
    length.push_back(4.0);
    for (int ch = 0; ch < 3; ++ch) {
      counts[ch].push_back(c.counts[ch]);
      positivity[ch].push_back(c.positive[ch]);
    }
    id.push_back(c.id);
    lane.push_back(lane_of(c.dataset));
    const std::string f = c.fov == "?" ? fov_of(c.dataset) : c.fov;
    fov.push_back(f);
    fov_missing.push_back(f.empty() ? 1 : 0);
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
  for (int ch = 0; ch < 3; ++ch) {
    t.add(Column::real("Counts in Channel " + std::to_string(ch), counts[ch]));
  }
  for (int ch = 0; ch < 3; ++ch) {
    t.add(Column::boolean("Positivity in Channel " + std::to_string(ch), positivity[ch]));
  }
  t.add(Column::whole("cluster", id));
  t.add(Column::text("Lane", lane));
  t.add(Column::text("FOV", fov, fov_missing));
  return t;
}

struct SampleRow {
  std::string lane;
  std::string sample;
  std::int64_t chip = 1;
};

// A sample table as the Experiment Details window builds it: row labels under an empty
// heading, then "Lane", "Sample Name", "Chip #".
inline Table sample_table(const std::vector<SampleRow>& rows) {
  std::vector<std::string> lane, sample;
  std::vector<std::int64_t> chip;
  for (const SampleRow& r : rows) {
    lane.push_back(r.lane);
    sample.push_back(r.sample);
    chip.push_back(r.chip);
  }
  Table t;
  t.add(Column::text("", lane));
  t.add(Column::text("Lane", lane));
  t.add(Column::text("Sample Name", sample));
  t.add(Column::whole("Chip #", chip));
  return t;
}

// Row of the classified table holding the cluster with this id.
inline std::size_t row_of(const Table& data, std::int64_t id) {
  const auto& ids = data.col("cluster").wholes();
  for (std::size_t r = 0; r < ids.size(); ++r) {
    if (ids[r] == id) return r;
  }
  throw std::runtime_error("no cluster " + std::to_string(id));
}

// Row of the dataset means table labelled with this dataset name.
inline std::size_t row_of(const Table& means, const std::string& dataset) {
  const auto& names = means.col("dataset").texts();
  for (std::size_t r = 0; r < names.size(); ++r) {
    if (names[r] == dataset) return r;
  }
  throw std::runtime_error("no dataset " + dataset);
}

}  // namespace vesiq::data::testing
