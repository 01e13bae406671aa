#pragma once
// The numbers behind a figure: beside every figure file, a CSV table of what
// it draws, named with the figure's base name and "_data.csv".
//
//   write_figure_data(drawn, "/data/run1", "Cluster Counts by FOV");
//   // writes "/data/run1/Cluster Counts by FOV_data.csv" (table CSV writer, atomic)
//
// Each figure routine fills the table while it draws, from the very numbers it
// hands to the plot, so the file and the picture cannot disagree. Numbers are
// written in shortest round-trip form; a missing number (a sample without a
// dataset) is an empty cell.

#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"

namespace vesiq::figures {

inline constexpr std::string_view data_csv_suffix = "_data.csv";

// name + "_data.csv"
std::string data_csv_name(std::string_view figure_name);

// The bars of a bar chart as drawn, one row per bar: the sample under it, its
// series (population or channel), its height (the mean), its error bar's half
// length (the standard deviation), and where it starts and ends; the error
// bar stands on the bar's top.
class DrawnBars {
public:
  explicit DrawnBars(bool on = true) : on_(on) {}
  void add(const std::string& sample, const std::string& series, double mean, double sd, double bottom);
  // Columns "Sample Name", {series_column}, "Mean", "SD", "Bar Bottom", "Bar Top".
  table::Table table(const std::string& series_column) const;

private:
  bool on_;
  std::vector<std::string> sample_, series_;
  std::vector<double> mean_, sd_, bottom_;
};

// Writes the table as folder + "/" + data_csv_name(figure_name), its texts guarded against
// being taken for spreadsheet formulas (table::CsvWriteOptions); returns that path.
std::string write_figure_data(const table::Table& drawn, std::string_view folder, std::string_view figure_name);

}  // namespace vesiq::figures
