#include "table/csv_writer.hpp"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/atomic_file.hpp"

namespace vesiq::table {

namespace {

// Appends text as one CSV field: as it is, or in quotes with its quotes doubled when it holds a
// separator, a quote or a line end.
void append_field(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// A text a spreadsheet would take for a formula: one that begins with "=", "+", "-", "@", a
// tab or a carriage return, unless it is a plain number (a sign, then digits with an optional
// point and exponent), which a spreadsheet reads as that number.
bool formula_like(std::string_view text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) return false;
    if (text.front() != '+' && text.front() != '-') return true;
    const std::string_view number = text.substr(1);
    if (number.empty() || !((number.front() >= '0' && number.front() <= '9') || number.front() == '.')) return true;
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    return ec != std::errc() || end != number.data() + number.size();
}

// The CSV field of a text cell.
std::string text_field(std::string_view text, const CsvWriteOptions& options) {
    if (options.guard_formulas && formula_like(text)) return csv_field("'" + std::string(text));
    return csv_field(text);
}

}  // namespace

std::string csv_field(std::string_view text) {
    std::string out;
    append_field(out, text);
    return out;
}

// A text column's distinct texts are quoted once each, and a formatted number is appended as it
// is: figures of one point per cluster write tens of thousands of rows.
std::string to_csv_text(const Table& table, const CsvWriteOptions& options) {
    std::string out;
    out.reserve(table.rows() * table.column_count() * 12 + 256);
    // Text columns: their cells and the field of each dictionary text.
    std::vector<std::optional<TextCells>> texts;
    std::vector<std::vector<std::string>> fields(table.column_count());
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        const Column& column = table.at(c);
        if (c) out += ',';
        out += text_field(column.name(), options);
        if (column.type() == ColumnType::text) {
            texts.emplace_back(column.texts());
            for (const std::string& value : texts.back()->dictionary()) fields[c].push_back(text_field(value, options));
        } else {
            texts.emplace_back();
        }
    }
    out += '\n';
    for (std::size_t r = 0; r < table.rows(); ++r) {
        for (std::size_t c = 0; c < table.column_count(); ++c) {
            if (c) out += ',';
            if (texts[c]) {
                const std::uint32_t code = texts[c]->code(r);
                if (code != TextCells::missing_code) out += fields[c][code];
                continue;
            }
            append_field(out, table.at(c).format(r));
        }
        out += '\n';
    }
    return out;
}

void write_csv(const Table& table, const std::filesystem::path& file, const CsvWriteOptions& options) {
    const std::string text = to_csv_text(table, options);
    try {
        base::AtomicFile out(file);
        if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size())
            throw TableError("cannot write '" + file.string() + "': " + std::strerror(errno));
        out.commit();
    } catch (const TableError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw TableError(e.what());
    }
}

}  // namespace vesiq::table
