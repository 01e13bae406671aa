// "Key Stats": one row per sample with its size, clusters per field of view, and (one channel)
// its mean localisation counts or (two and three channels) its marker positivity and biotype
// make-up, each a mean over the sample's fields of view. Two-place rounding throughout except
// "Total EVs".

#include "stats/descriptive.hpp"
#include "workbook/sheets.hpp"

namespace vesiq::workbook {

namespace {

std::string keys_of(const SummaryInputs& in, const PopulationInfo& p) {
  std::string keys;
  for (std::size_t m : p.members) {
    if (!keys.empty()) keys += " + ";
    keys += in.channels[m].key;
  }
  return keys;
}

// "Biotype: Single-Positive Channel 0 (CD81) (N)", "Biotype: Double-Positive Channels 0 + 1
// (CD81 + CD63) (%)", ...
std::string biotype_header(const SummaryInputs& in, const PopulationInfo& p, std::string_view unit) {
  static constexpr const char* kind[] = {"Single-Positive Channel", "Double-Positive Channels",
                                         "Triple-Positive Channels"};
  return fill("Biotype: {} {} ({}) ({})",
              {kind[p.members.size() - 1], keys_of(in, p), p.name, unit});
}

}  // namespace

SheetTable key_stats_sheet(const SummaryInputs& in) {
  SheetTable sheet;
  sheet.name = "Key Stats";
  sheet.label_titles = {""};
  sheet.headers = {"Median Diameter (nm)", "St Dev", "EVs/FOV", "St Dev", "Total EVs"};

  // Per-dataset columns whose mean over the sample's datasets fills one column each.
  std::vector<const table::Column*> dataset_means;
  const bool one_channel = in.channels.size() == 1;
  const table::Column* counts = nullptr;
  if (one_channel) {
    const ChannelInfo& a = in.channels[0];
    const std::string name = fill("Counts in Channel {} ({})", {a.key, a.name});
    counts = &in.cluster_column(name);
    sheet.headers.push_back(name);
    sheet.headers.push_back("St Dev");
  } else {
    for (const ChannelInfo& c : in.channels) {
      dataset_means.push_back(&in.means_column(c.name + " Merge"));
      sheet.headers.push_back(fill("Marker Positivity: Channel {} ({}) (N)", {c.key, c.name}));
      dataset_means.push_back(&in.means_column(c.name + " Merge %"));
      sheet.headers.push_back(fill("Marker Positivity: Channel {} ({}) (%)", {c.key, c.name}));
    }
    for (const PopulationInfo& p : in.populations) {
      dataset_means.push_back(&in.means_column(p.name));
      sheet.headers.push_back(biotype_header(in, p, "N"));
    }
    for (const PopulationInfo& p : in.populations) {
      dataset_means.push_back(&in.means_column(p.name + " Norm"));
      sheet.headers.push_back(biotype_header(in, p, "%"));
    }
  }

  const table::Column& diameter = in.cluster_column("Diameter (nm)");
  const table::Column& evs = in.means_column("EVs");
  for (const Sample& s : in.samples) {
    const std::vector<double> d = values_at(diameter, s.clusters);
    const std::vector<double> e = values_at(evs, s.datasets);
    std::vector<Cell> row = {
        number_cell(stats::median(d, stats::Missing::propagate)),
        number_cell(stats::std_population(d)),
        number_cell(stats::mean(e)),
        number_cell(stats::std_population(e)),
        number_cell(stats::sum(e)),
    };
    if (counts) {
      const std::vector<double> c = values_at(*counts, s.clusters);
      row.push_back(number_cell(stats::mean(c)));
      row.push_back(number_cell(stats::std_population(c)));
    }
    for (const table::Column* column : dataset_means) {
      row.push_back(number_cell(stats::mean(values_at(*column, s.datasets))));
    }
    sheet.labels.push_back({s.label});
    sheet.values.push_back(std::move(row));
  }
  round_values(sheet, {4});  // "Total EVs" stays exact
  return sheet;
}

}  // namespace vesiq::workbook
