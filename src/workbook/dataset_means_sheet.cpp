// "Dataset Means": the dataset means table, one row per dataset in its order, labelled by the
// dataset name. With two and three channels the merge, population and " Norm" columns come
// under descriptive headers and every number gets two-place rounding; the one-channel sheet is
// written at full precision.

#include <utility>

#include "workbook/sheets.hpp"

namespace vesiq::workbook {

namespace {

struct SourceColumn {
  std::string header;
  std::string source;  // column of the dataset means table
};

std::vector<SourceColumn> columns_of(const SummaryInputs& in) {
  std::vector<SourceColumn> out = {{"dataset id", "dataset id"}, {"EVs", "EVs"}};
  const auto& ch = in.channels;
  if (ch.size() > 1) {
    for (const ChannelInfo& c : ch) {
      out.push_back({fill("Total Channel {} Positivity (N) ({})", {c.key, c.name}), c.name + " Merge"});
      out.push_back({fill("Total Channel {} Positivity (%) ({})", {c.key, c.name}), c.name + " Merge %"});
    }
    // Population headers: "Channel 0 Single-Positive (N) (CD81)",
    // "Channels 0 + 1 Double-Positive (N) (CD81 + CD63)", and the triple alike.
    const auto header = [&](const PopulationInfo& p, std::string_view unit) {
      static constexpr const char* kind[] = {"Single", "Double", "Triple"};
      std::string keys, names;
      for (std::size_t m : p.members) {
        if (!keys.empty()) {
          keys += " + ";
          names += " + ";
        }
        keys += ch[m].key;
        names += ch[m].name;
      }
      return fill("{} {} {}-Positive ({}) ({})", {p.members.size() == 1 ? "Channel" : "Channels",
                                                  keys, kind[p.members.size() - 1], unit, names});
    };
    for (const PopulationInfo& p : in.populations) out.push_back({header(p, "N"), p.name});
    for (const PopulationInfo& p : in.populations) out.push_back({header(p, "%"), p.name + " Norm"});
  }
  for (const char* m : {"Diameter (nm)", "Number of localizations", "Skew", "Circularity",
                        "Density (nm^-2)", "Area (nm^2)", "Discretized area (nm^2)",
                        "Radius of gyration (nm)", "Length (nm)"}) {
    out.push_back({m, m});
  }
  return out;
}

}  // namespace

SheetTable dataset_means_sheet(const SummaryInputs& in) {
  SheetTable sheet;
  sheet.name = "Dataset Means";
  sheet.label_titles = {"dataset"};
  std::vector<const table::Column*> sources;
  for (SourceColumn& c : columns_of(in)) {
    sources.push_back(&in.means_column(c.source));
    sheet.headers.push_back(std::move(c.header));
  }
  const table::Column& dataset = in.means_column("dataset");
  for (std::size_t r = 0; r < in.means.rows(); ++r) {
    std::vector<Cell> row;
    row.reserve(sources.size());
    for (const table::Column* c : sources) row.push_back(cell_of(*c, r));
    sheet.labels.push_back({cell_of(dataset, r)});
    sheet.values.push_back(std::move(row));
  }
  if (in.channels.size() > 1) round_values(sheet);
  return sheet;
}

}  // namespace vesiq::workbook
