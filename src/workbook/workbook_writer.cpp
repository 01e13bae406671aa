/*
 * Writes SheetTables into an XLSX file through libxlsxwriter. `write` creates a TemporaryFile
 * beside the target, opens a Workbook on its temporary path and adds two formats shared by all
 * sheets. For each sheet it checks the name, adds a worksheet, and lets SheetWriter set the column
 * widths, header heights, headings, label merges, values and frozen panes. Only after closing the
 * workbook succeeds is the file renamed over the target. Every libxlsxwriter error becomes a
 * WorkbookError naming the file, or the sheet and cell. The row-by-row variant uses
 * constant-memory mode and first refuses any sheet that merges cells.
 */
#include "workbook/workbook_writer.hpp"

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include <optional>

#include "base/atomic_file.hpp"
#include "base/utf8.hpp"
#include "workbook/sheet_layout.hpp"
#include "workbook/workbook_error.hpp"

namespace vesiq::workbook {

namespace {

// "A", "B", ..., "Z", "AA", ... for column index 0, 1, ...
std::string column_letters(std::size_t column) {
  std::string out;
  // Bijective base 26, built from the last letter back: column 27 gives c = 28, so 27 % 26 = 1
  // yields 'B', then c = 1 yields 'A', giving "AB".
  for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) {
    out.insert(out.begin(), static_cast<char>('A' + (c - 1) % 26));
  }
  return out;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string excel_cell_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The check `i + 6 < size` ensures all seven characters of "_xHHHH_" are present. Only the
    // leading underscore is escaped and the rest is copied as is, so "a_x0042_" becomes
    // "a_x005F_x0042_".
    if (s[i] == '_' && i + 6 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X') && is_hex(s[i + 2]) &&
        is_hex(s[i + 3]) && is_hex(s[i + 4]) && is_hex(s[i + 5]) && s[i + 6] == '_') {
      out += "_x005F";
    }
    out += s[i];
  }
  return out;
}


namespace {

struct Formats {
  lxw_format* heading;  // column headers and group titles
  lxw_format* label;    // row labels and their titles
};

class SheetWriter {
 public:
  SheetWriter(lxw_worksheet* ws, const SheetTable& sheet, const Formats& formats)
      : ws_(ws), sheet_(sheet), formats_(formats) {}

  void write() {
    const std::size_t labels = sheet_.label_columns();
    const SheetLayout layout = layout_of(sheet_);
    for (std::size_t c = 0; c < layout.widths.size(); ++c) {
      check(worksheet_set_column(ws_, col(c), col(c), layout.widths[c], nullptr), 0, c);
    }
    for (std::size_t r = 0; r < layout.header_heights.size(); ++r) {
      check(worksheet_set_row(ws_, row(r), layout.header_heights[r], nullptr), r, 0);
    }

    // A two-row header puts group titles on row 0 and statistic names on row 1, so the label
    // titles go below them on row 2.
    const std::size_t title_row = sheet_.two_row_header() ? 2 : 0;
    for (std::size_t c = 0; c < labels; ++c) {
      if (!sheet_.label_titles[c].empty()) text(title_row, c, sheet_.label_titles[c], formats_.label);
    }
    if (sheet_.two_row_header()) {
      std::size_t c = labels;
      for (const ColumnGroup& g : sheet_.groups) {
        const std::size_t last = c + g.statistics.size() - 1;
        // A group spans one column per statistic, and a group of a single statistic gets no merge.
        if (last > c) {
          // The merge is made with empty text, then the title is written into its first cell,
          // which is the cell the merged range shows.
          check(worksheet_merge_range(ws_, 0, col(c), 0, col(last), "", formats_.heading), 0, c);
        }
        text(0, c, g.title, formats_.heading);
        for (const std::string& s : g.statistics) text(1, c++, s, formats_.heading);
      }
    } else {
      for (std::size_t c = 0; c < sheet_.headers.size(); ++c) {
        text(0, labels + c, sheet_.headers[c], formats_.heading);
      }
    }

    const std::size_t first = sheet_.header_rows();
    for (std::size_t r = 0; r < sheet_.values.size(); ++r) {
      for (std::size_t c = 0; c < labels; ++c) {
        const Cell& label = sheet_.labels[r][c];
        if (c == 0 && sheet_.merge_first_label) {
          // Equal first labels in consecutive rows form one run: for labels X, X, Y, row 0 merges
          // rows 0 to 1, row 1 is skipped and row 2 stands alone.
          if (r > 0 && sheet_.labels[r - 1][0] == label) continue;  // inside a merged run
          std::size_t end = r + 1;
          while (end < sheet_.labels.size() && sheet_.labels[end][0] == label) ++end;
          if (end - r > 1) {
            check(worksheet_merge_range(ws_, row(first + r), 0, row(first + end - 1), 0, "",
                                        formats_.label),
                  first + r, 0);
          }
        }
        // The first row of a run writes the label into the top cell of its merged range.
        cell(first + r, c, label, formats_.label);
      }
      const auto& values = sheet_.values[r];
      for (std::size_t c = 0; c < values.size(); ++c) cell(first + r, labels + c, values[c], nullptr);
    }
    // Freezes the header rows above and the label columns to the left, so both stay in view while
    // scrolling.
    worksheet_freeze_panes(ws_, row(first), col(labels));
    // Printed, a sheet runs across and is fitted to the page width.
    worksheet_set_landscape(ws_);
    // One page wide, and 0 leaves the page count down the sheet unlimited.
    worksheet_fit_to_pages(ws_, 1, 0);
  }

 private:
  static lxw_row_t row(std::size_t r) { return static_cast<lxw_row_t>(r); }
  static lxw_col_t col(std::size_t c) { return static_cast<lxw_col_t>(c); }

  void check(lxw_error error, std::size_t r, std::size_t c) const {
    if (error == LXW_NO_ERROR) return;
    // Cell references are one-based in rows: r = 0 with c = 27 reads "AB1".
    throw WorkbookError("summary workbook: cannot write cell " + column_letters(c) +
                        std::to_string(r + 1) + " of sheet '" + sheet_.name +
                        "': " + lxw_strerror(error));
  }

  void text(std::size_t r, std::size_t c, const std::string& s, lxw_format* format) {
    // The text is made valid UTF-8 first and then escaped, so the stored cell shows what was
    // typed.
    check(worksheet_write_string(ws_, row(r), col(c), excel_cell_text(base::valid_utf8(s)).c_str(), format), r, c);
  }

  void cell(std::size_t r, std::size_t c, const Cell& value, lxw_format* format) {
    // A NaN or an empty text writes a blank only when a format is given: value cells stay empty,
    // while label cells keep their border.
    if (const auto* x = std::get_if<double>(&value)) {
      if (std::isfinite(*x)) {
        check(worksheet_write_number(ws_, row(r), col(c), *x, format), r, c);
      } else if (!std::isnan(*x)) {
        // A sheet cannot hold an infinite number; show it rather than hide it.
        text(r, c, *x > 0 ? "inf" : "-inf", format);
      } else if (format) {
        check(worksheet_write_blank(ws_, row(r), col(c), format), r, c);
      }
    } else if (const auto* s = std::get_if<std::string>(&value)) {
      if (!s->empty()) {
        text(r, c, *s, format);
      } else if (format) {
        check(worksheet_write_blank(ws_, row(r), col(c), format), r, c);
      }
    } else if (const auto* b = std::get_if<bool>(&value)) {
      check(worksheet_write_boolean(ws_, row(r), col(c), *b ? 1 : 0, format), r, c);
    } else if (format) {
      check(worksheet_write_blank(ws_, row(r), col(c), format), r, c);
    }
  }

  lxw_worksheet* ws_;
  const SheetTable& sheet_;
  const Formats& formats_;
};

// The workbook's file: written by libxlsxwriter under the temporary name,
// then renamed into place. Failures name the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) : target_(target) {
    try {
      // The stream is closed at once because libxlsxwriter opens the temporary path itself; only
      // the name and the later commit are used.
      file_.emplace(target);
      file_->close_stream();
    } catch (const std::runtime_error& e) {
      throw WorkbookError(std::string("summary workbook: ") + e.what());
    }
  }

  const std::filesystem::path& path() const { return file_->temp_path(); }

  void rename_into_place() {
    try {
      file_->commit();
    } catch (const std::runtime_error& e) {
      throw WorkbookError(std::string("summary workbook: ") + e.what());
    }
  }

  [[noreturn]] void fail(const std::string& why) const {
    throw WorkbookError("summary workbook: cannot write '" + target_.string() + "': " + why);
  }

 private:
  std::filesystem::path target_;
  std::optional<base::AtomicFile> file_;
};

// Owns the libxlsxwriter workbook until it is closed; an unclosed one is freed unwritten.
class Workbook {
 public:
  explicit Workbook(const std::filesystem::path& file, bool row_by_row = false) {
    lxw_workbook_options options{};
    options.constant_memory = row_by_row ? LXW_TRUE : LXW_FALSE;
    // On failure `wb_` is null, and `write` checks this through get().
    wb_ = row_by_row ? workbook_new_opt(file.c_str(), &options) : workbook_new(file.c_str());
  }
  ~Workbook() {
    if (wb_) lxw_workbook_free(wb_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_workbook* get() const { return wb_; }
  lxw_error close() {
    // `wb_` is cleared before closing so the destructor does not free the workbook a second time
    // after workbook_close has freed it.
    lxw_workbook* wb = wb_;
    wb_ = nullptr;
    return workbook_close(wb);
  }

 private:
  lxw_workbook* wb_;
};

}  // namespace

namespace {

void write(const std::filesystem::path& target, const std::vector<SheetTable>& sheets, bool row_by_row) {
  // Declared before the Workbook so that, on an exception, the unclosed workbook is freed before
  // the temporary file goes out of scope.
  TemporaryFile temp(target);
  Workbook wb(temp.path(), row_by_row);
  if (!wb.get()) temp.fail("out of memory");

  lxw_format* heading = workbook_add_format(wb.get());
  format_set_bold(heading);
  format_set_border(heading, LXW_BORDER_THIN);
  format_set_align(heading, LXW_ALIGN_CENTER);
  format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
  format_set_text_wrap(heading);
  lxw_format* label = workbook_add_format(wb.get());
  format_set_bold(label);
  format_set_border(label, LXW_BORDER_THIN);
  format_set_align(label, LXW_ALIGN_CENTER);
  format_set_align(label, LXW_ALIGN_VERTICAL_CENTER);
  const Formats formats{heading, label};

  for (const SheetTable& sheet : sheets) {
    const std::string name = base::valid_utf8(sheet.name);
    // Checking the name first lets the error give the sheet name and the reason, rather than only
    // reporting a failed add.
    const lxw_error invalid = workbook_validate_sheet_name(wb.get(), name.c_str());
    if (invalid != LXW_NO_ERROR) {
      throw WorkbookError("summary workbook: '" + name + "' cannot be a sheet name: " +
                          lxw_strerror(invalid));
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), name.c_str());
    if (!ws) throw WorkbookError("summary workbook: cannot add the sheet '" + name + "'");
    SheetWriter(ws, sheet, formats).write();
  }

  const lxw_error closed = wb.close();
  // The rename happens only after the workbook has been written in full, so a failed close leaves
  // the target untouched.
  if (closed != LXW_NO_ERROR) temp.fail(lxw_strerror(closed));
  temp.rename_into_place();
}

}  // namespace

void write_workbook(const std::filesystem::path& target, const std::vector<SheetTable>& sheets) {
  write(target, sheets, false);
}

void write_workbook_row_by_row(const std::filesystem::path& target, const std::vector<SheetTable>& sheets) {
  // Every sheet is checked before anything is created, so a refusal leaves no file at all.
  for (const SheetTable& sheet : sheets)
    if (sheet.two_row_header() || sheet.merge_first_label)
      throw WorkbookError("the sheet '" + sheet.name + "' merges cells, which cannot be written row by row");
  write(target, sheets, true);
}

}  // namespace vesiq::workbook
