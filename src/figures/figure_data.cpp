/*
 * Collects the numbers a figure draws and writes them as a CSV beside it. A DrawnBars built off
 * ignores every add, so a routine can call add unconditionally; table turns its five parallel
 * lists into columns, and write_figure_data names the file after the figure and writes it with
 * formula guarding.
 */
#include "figures/figure_data.hpp"

#include "figures/output_files.hpp"
#include "table/csv_writer.hpp"

namespace vesiq::figures {

std::string data_csv_name(std::string_view figure_name) {
  return std::string(figure_name).append(data_csv_suffix);
}

void DrawnBars::add(const std::string& sample, const std::string& series, double mean, double sd, double bottom) {
  // When off, nothing is stored, so table later yields columns with no rows.
  if (!on_) return;
  sample_.push_back(sample);
  series_.push_back(series);
  mean_.push_back(mean);
  sd_.push_back(sd);
  bottom_.push_back(bottom);
}

table::Table DrawnBars::table(const std::string& series_column) const {
  std::vector<double> top(mean_.size());
  // Bar Top is derived: bottom 2 and mean 3 give a top of 5, where the error bar stands.
  for (std::size_t i = 0; i < top.size(); ++i) top[i] = bottom_[i] + mean_[i];
  std::vector<table::Column> columns;
  columns.push_back(table::Column::text("Sample Name", sample_));
  columns.push_back(table::Column::text(series_column, series_));
  columns.push_back(table::Column::real("Mean", mean_));
  columns.push_back(table::Column::real("SD", sd_));
  columns.push_back(table::Column::real("Bar Bottom", bottom_));
  columns.push_back(table::Column::real("Bar Top", std::move(top)));
  return table::Table(std::move(columns));
}

std::string write_figure_data(const table::Table& drawn, std::string_view folder, std::string_view figure_name) {
  std::string path = figure_path(folder, data_csv_name(figure_name), "");
  // Opened in spreadsheets, and its names come from the input: no text may run as a formula.
  table::write_csv(drawn, path, {.guard_formulas = true});
  return path;
}

}  // namespace vesiq::figures
