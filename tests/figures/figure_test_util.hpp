#pragma once
// Helpers of the figure tests: a scratch results folder, PNG sizes read from
// the file header, and a hand-made dataset means table.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/palettes.hpp"
#include "figures/standard_figures.hpp"
#include "plot/figure.hpp"
#include "plot/style.hpp"
#include "table/table.hpp"

namespace vesiq::figures::testing {

class ScratchDir {
 public:
  ScratchDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("vesiq_figures_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string text() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Names of the files in the folder.
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) out.insert(e.path().filename().string());
    return out;
  }

 private:
  std::filesystem::path path_;
};

// Width and height from a PNG file's header; {0, 0} when it is no PNG.
inline plot::PixelSize png_size(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (s.size() < 24 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || s.compare(12, 4, "IHDR") != 0) return {};
  auto be32 = [&](std::size_t at) {
    return int((std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3])));
  };
  return {be32(16), be32(20)};
}

// One dataset (field of view) of a hand-made dataset means table.
struct Dataset {
  std::string sample;
  std::int64_t chip = 1;
  std::int64_t evs = 10;
  std::vector<std::int64_t> populations = {};  // counts per population, population-map order
};

// A dataset means table with "Sample Name", "Chip #", "EVs", one count column
// per population name and, for the channels, "{} Merge" and "{} Merge %" made
// from the population counts of one or two channels A, B (A = pop 0, B = pop 1,
// A + B = pop 2).
inline table::Table means_table(const std::vector<Dataset>& rows, const std::vector<std::string>& population_names) {
  using table::Column;
  std::vector<std::string> sample;
  std::vector<std::int64_t> chip, evs;
  for (const Dataset& d : rows) {
    sample.push_back(d.sample);
    chip.push_back(d.chip);
    evs.push_back(d.evs);
  }
  table::Table t;
  t.add(Column::text("dataset", sample));
  for (std::size_t p = 0; p < population_names.size(); ++p) {
    std::vector<std::int64_t> counts;
    for (const Dataset& d : rows) counts.push_back(p < d.populations.size() ? d.populations[p] : 0);
    t.add(Column::whole(population_names[p], counts));
  }
  t.add(Column::whole("Chip #", chip));
  t.add(Column::text("Sample Name", sample));
  t.add(Column::whole("EVs", evs));
  return t;
}

// Adds "{name} Merge" and "{name} Merge %" columns holding the given counts.
inline void add_merge(table::Table& t, const std::string& channel, const std::vector<std::int64_t>& merge) {
  const auto& evs = t.col("EVs").wholes();
  std::vector<double> pct;
  for (std::size_t r = 0; r < merge.size(); ++r) pct.push_back(100.0 * double(merge[r]) / double(evs[r]));
  t.add(table::Column::whole(channel + " Merge", merge));
  t.add(table::Column::real(channel + " Merge %", pct));
}

// The figure files and what is written beside each: its numbers
// ("_data.csv") and, for a custom figure, its manifest (" Manifest.json").
enum class Companions { data, data_and_manifest };
inline std::set<std::string> with_companions(const std::set<std::string>& figures, Companions companions) {
  std::set<std::string> out = figures;
  for (const std::string& name : figures) {
    const std::string stem = name.substr(0, name.rfind('.'));
    out.insert(stem + "_data.csv");
    if (companions == Companions::data_and_manifest) out.insert(stem + " Manifest.json");
  }
  return out;
}

inline data::Palettes palettes_with(std::vector<std::string> sample) {
  data::Palettes p = data::builtin_palettes();
  p.sample = std::move(sample);
  return p;
}

// The standard figures' files as a run writes them: staged by the routine,
// then put in place (those staged before a failure too); each returns the
// last PNG. The biotype figures get the " Norm" columns between their two
// versions, as when a run draws them one after the other.
inline std::string cluster_counts(const OutputSettings& out, const table::Table& means,
                                  std::span<const std::size_t> lanelens) {
  StagedFiles files;
  return files.commit_after([&] { clusterCount(files, out, {.means = means, .lanelens = lanelens}); });
}

inline std::string biotype_figures(const OutputSettings& out, table::Table& means,
                                   std::span<const std::size_t> lanelens) {
  StagedFiles files;
  files.commit_after(
      [&] { stackedHists(files, out, {.means = means, .measure = Measure::counts, .lanelens = lanelens}); });
  add_norm_columns(means, out.populations);
  return files.commit_after(
      [&] { stackedHists(files, out, {.means = means, .measure = Measure::percentages, .lanelens = lanelens}); });
}

inline std::string marker_figures(const OutputSettings& out, const table::Table& means,
                                  const data::ChannelMap& channels, std::span<const std::size_t> lanelens) {
  StagedFiles files;
  std::string png;
  for (Measure measure : {Measure::counts, Measure::percentages})
    png = files.commit_after([&] {
      mergedHists(files, out, {.means = means, .measure = measure, .channels = channels, .lanelens = lanelens});
    });
  return png;
}

}  // namespace vesiq::figures::testing
