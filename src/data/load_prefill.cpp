/*
 * Reads the prefill sample-name file and parses it into a table of text columns. parse_prefill
 * first normalises the bytes: it drops a leading byte-order mark, converts non-UTF-8 bytes from
 * Windows-1252 with utf8_from_windows_1252, and rewrites a ";"-separated text as a ","-separated
 * one with commas_for_semicolons. Only then does the CSV reader see the text. Afterwards it checks
 * for the required columns and, unless asked to keep it as text, turns "Chip #" into whole
 * numbers. read_prefill supplies the file's bytes and turns read failures into LoadError.
 */
#include "data/load_prefill.hpp"

#include <charconv>

#include "base/read_file.hpp"
#include "base/utf8.hpp"
#include "data/load_error.hpp"
#include "table/csv_reader.hpp"

namespace vesiq::data {

namespace {

// The header line (the first line that holds a character) uses ";" and no ",".
bool semicolon_header(std::string_view text) {
    // Leading line breaks are skipped, so blank lines before the header do not hide it.
    const std::size_t start = text.find_first_not_of("\r\n");
    if (start == std::string_view::npos) return false;
    std::string_view line = text.substr(start);
    line = line.substr(0, line.find_first_of("\r\n"));
    return line.find(';') != std::string_view::npos && line.find(',') == std::string_view::npos;
}

std::string quoted_if_needed(std::string_view cell) {
    // Cells without a comma or a quote pass unchanged; others are wrapped in quotes with each
    // inner quote doubled, so a"b becomes "a""b".
    if (cell.find_first_of(",\"") == std::string_view::npos) return std::string(cell);
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

std::string utf8_from_windows_1252(std::string_view bytes) {
    // 0x80..0x9F; the rest of the upper half is Latin-1.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Only bytes 0x80..0x9F go through the table; other bytes keep their value as the code
        // point.
        const char32_t u = b < 0x80 ? b : b < 0xA0 ? high[b - 0x80] : b;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string commas_for_semicolons(std::string_view in) {
    std::string out;
    out.reserve(in.size() + 16);
    std::size_t i = 0;
    while (i < in.size()) {
        // At the start of a cell.
        std::size_t k = i;
        if (in[i] == '"') {
            // A quoted cell goes through as written, up to its closing quote; an unclosed one
            // is left for the CSV reader to report.
            std::size_t j = i + 1;
            while (j < in.size()) {
                if (in[j] == '"') {
                    // A doubled quote inside a quoted cell is an escaped quote, not the closing
                    // one.
                    if (j + 1 < in.size() && in[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= in.size()) {
                out.append(in.substr(i));
                return out;
            }
            out.append(in.substr(i, j + 1 - i));
            k = j + 1;
            // Text between the closing quote and the next separator is copied as written, not
            // quoted again.
            const std::size_t tail_end = in.find_first_of(";\r\n", k);
            const std::size_t stop = tail_end == std::string_view::npos ? in.size() : tail_end;
            out.append(in.substr(k, stop - k));
            k = stop;
        } else {
            const std::size_t stop = in.find_first_of(";\r\n", i);
            k = stop == std::string_view::npos ? in.size() : stop;
            // Example: the cell a,b in a;b;c text becomes "a,b" before its ";" turns into ",".
            out += quoted_if_needed(in.substr(i, k - i));
        }
        if (k >= in.size()) break;
        // Line breaks are copied as they are, so line numbers in reader errors still match the
        // file.
        out += in[k] == ';' ? ',' : in[k];
        i = k + 1;
    }
    return out;
}

table::Table parse_prefill(std::string_view bytes, std::string_view source, bool chips_as_written) {
    std::string text;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Text holding a NUL byte is left as it is rather than converted, and the CSV reader then
    // deals with it.
    if (!base::is_utf8(bytes) && bytes.find('\0') == std::string_view::npos) {
        text = utf8_from_windows_1252(bytes);
        bytes = text;
    }
    if (semicolon_header(bytes)) {
        text = commas_for_semicolons(bytes);
        bytes = text;
    }
    table::Table t;
    try {
        t = table::read_csv_text(bytes, source, {.empty_as_text = true, .all_text = true});
    } catch (const table::TableError& e) {
        throw LoadError(std::string("cannot read the sample names: ") + e.what());
    }
    for (const char* name : {"Lane", "Sample Name", "Chip #"})
        if (!t.has(name))
            throw LoadError("cannot read the sample names: '" + std::string(source) + "' has no column \"" +
                            name + "\"");
    // With chips_as_written, "Chip #" stays text as written.
    if (chips_as_written) return t;
    // Chip numbers as whole numbers when every cell is one.
    const auto& chips = t.col("Chip #").texts();
    std::vector<std::int64_t> numbers(chips.size());
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const std::string& s = chips[i];
        auto res = std::from_chars(s.data(), s.data() + s.size(), numbers[i]);
        // One empty or non-integer cell, such as "12a" or "+3", leaves the whole table as read;
        // from_chars takes a leading "-" but not a "+".
        if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return t;
    }
    // Only reached when every cell parsed in full.
    t.set(table::Column::whole("Chip #", std::move(numbers)));
    return t;
}

table::Table read_prefill(const std::filesystem::path& folder, bool chips_as_written) {
    const std::filesystem::path file = folder / sample_file_name;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(file, ec);
    // symlink_status with an error code does not throw, so a missing file, or one whose status
    // cannot be read, gives an empty table.
    if (!std::filesystem::exists(status)) return {};
    std::string bytes;
    try {
        bytes = base::read_regular_file(file, max_sample_file_bytes);
    } catch (const base::FileReadError& e) {
        // A read failure becomes a LoadError with the same prefix as parse errors.
        throw LoadError(std::string("cannot read the sample names: ") + e.what());
    }
    return parse_prefill(bytes, file.string(), chips_as_written);
}

}  // namespace vesiq::data
