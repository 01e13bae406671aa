#include "figures/figure_data.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/atomic_file.hpp"
#include "figures/output_files.hpp"
#include "table/csv_writer.hpp"

namespace vesiq::figures {

std::string data_csv_name(std::string_view figure_name) {
  return std::string(figure_name).append(data_csv_suffix);
}

void DrawnBars::add(const std::string& sample, const std::string& series, double mean, double sd, double bottom) {
  if (!on_) return;
  sample_.push_back(sample);
  series_.push_back(series);
  mean_.push_back(mean);
  sd_.push_back(sd);
  bottom_.push_back(bottom);
}

table::Table DrawnBars::table(const std::string& series_column) const {
  std::vector<double> top(mean_.size());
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

namespace {

bool plain_field(std::string_view text) { return text.find_first_of(",\"\r\n") == std::string_view::npos; }

// The table as the CSV writer writes it, field for field, built faster: a
// text column's distinct texts are quoted once each, and a number is appended
// as it is formatted (its text never needs quotes). Figures of one point per
// cluster write tens of thousands of rows.
std::string csv_text(const table::Table& t) {
  struct Cells {
    const table::Column* column;
    bool text = false;
    std::vector<std::string> fields = {};  // text columns: the field of each dictionary text
  };
  std::vector<Cells> columns;
  std::string out;
  out.reserve(t.rows() * t.column_count() * 12 + 256);
  for (std::size_t c = 0; c < t.column_count(); ++c) {
    const table::Column& column = t.at(c);
    if (c) out += ',';
    out += table::csv_field(column.name());
    Cells cells{.column = &column};
    if (column.type() == table::ColumnType::text) {
      cells.text = true;
      for (const std::string& value : column.texts().dictionary()) cells.fields.push_back(table::csv_field(value));
    }
    columns.push_back(std::move(cells));
  }
  out += '\n';
  std::vector<std::optional<table::TextCells>> texts;
  for (const Cells& cells : columns)
    texts.push_back(cells.text ? std::optional(cells.column->texts()) : std::nullopt);
  for (std::size_t r = 0; r < t.rows(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c) out += ',';
      if (texts[c]) {
        const std::uint32_t code = texts[c]->code(r);
        if (code != table::TextCells::missing_code) out += columns[c].fields[code];
        continue;
      }
      const std::string field = columns[c].column->format(r);
      if (plain_field(field))
        out += field;
      else
        out += table::csv_field(field);
    }
    out += '\n';
  }
  return out;
}

}  // namespace

std::string write_figure_data(const table::Table& drawn, std::string_view folder, std::string_view figure_name) {
  std::string path = figure_path(folder, data_csv_name(figure_name), "");
  const std::string text = csv_text(drawn);
  try {
    base::AtomicFile out(path);
    if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size())
      throw table::TableError("cannot write '" + path + "': " + std::strerror(errno));
    out.commit();
  } catch (const table::TableError&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw table::TableError(e.what());
  }
  return path;
}

}  // namespace vesiq::figures
