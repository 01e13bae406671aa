#include "table/csv_reader.hpp"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "table/concat.hpp"

namespace vesiq::table {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------------------------
// Cell classification

bool equals_ignoring_case(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// Texts that mean "no value" (the usual spreadsheet and data-frame markers).
bool is_missing_marker(std::string_view s) {
    static constexpr std::string_view markers[] = {
        "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN",
        "<NA>", "N/A", "NA", "NULL", "NaN", "None", "n/a", "nan", "null"};
    if (s.size() > 8) return false;
    for (auto m : markers)
        if (s == m) return true;
    return false;
}

// 1 = true, 0 = false, -1 = not a boolean.
int parse_bool(std::string_view s) {
    if (equals_ignoring_case(s, "true")) return 1;
    if (equals_ignoring_case(s, "false")) return 0;
    return -1;
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Integer literal: optional sign, digits, nothing else (blanks around allowed).
bool parse_whole(std::string_view s, std::int64_t& out) {
    s = trim_blanks(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

bool parse_real(std::string_view s, double& out) {
    s = trim_blanks(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto res = fast_float::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// ---------------------------------------------------------------------------------------------
// Byte-level checks

// Offset of the first byte that breaks UTF-8, or npos.
std::size_t find_invalid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // ASCII fast path, 8 bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return i;
        }
        if (i + len > n) return i;
        if (p[i + 1] < lo || p[i + 1] > hi) return i;
        for (std::size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
        i += len;
    }
    return std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// Tokenizer: one record at a time, cells as views into the buffer (or into scratch strings when
// a quoted cell holds doubled quotes).

struct Record {
    std::size_t line = 0;                  // line on which the record starts (1-based)
    std::vector<std::string_view> cells;
    std::vector<std::size_t> offsets;      // byte offset of each cell in the buffer
};

class Tokenizer {
public:
    Tokenizer(std::string_view text, std::string_view source) : text_(text), source_(source) {}

    std::size_t position() const { return pos_; }

    // Reads the next non-empty record; false at the end of the text.
    bool next(Record& rec) {
        const char* b = text_.data();
        const std::size_t n = text_.size();
        // Skip lines holding no character.
        while (pos_ < n && (b[pos_] == '\n' || b[pos_] == '\r')) {
            if (b[pos_] == '\r' && pos_ + 1 < n && b[pos_ + 1] == '\n') ++pos_;
            ++pos_;
            ++line_;
        }
        if (pos_ >= n) return false;
        rec.line = line_;
        rec.cells.clear();
        rec.offsets.clear();
        std::size_t scratch_used = 0;
        while (true) {
            rec.offsets.push_back(pos_);
            if (pos_ < n && b[pos_] == '"') {
                read_quoted(rec, scratch_used);
            } else {
                std::size_t start = pos_;
                while (pos_ < n) {
                    char c = b[pos_];
                    if (c == ',' || c == '\n' || c == '\r') break;
                    ++pos_;
                }
                rec.cells.emplace_back(b + start, pos_ - start);
            }
            if (pos_ >= n) break;
            char c = b[pos_];
            if (c == ',') {
                ++pos_;
                continue;
            }
            // Line end.
            if (c == '\r' && pos_ + 1 < n && b[pos_ + 1] == '\n') ++pos_;
            ++pos_;
            ++line_;
            break;
        }
        return true;
    }

    std::size_t cell_column_at(std::size_t offset, const Record& rec) const {
        std::size_t col = 0;
        for (std::size_t i = 0; i < rec.offsets.size(); ++i)
            if (rec.offsets[i] <= offset) col = i;
        return col;
    }

private:
    void read_quoted(Record& rec, std::size_t& scratch_used) {
        const char* b = text_.data();
        const std::size_t n = text_.size();
        const std::size_t start_line = line_;
        const std::size_t column = rec.cells.size() + 1;
        ++pos_;  // opening quote
        std::size_t seg = pos_;
        std::string* out = nullptr;  // used once the cell needs unescaping
        while (true) {
            const void* q = std::memchr(b + pos_, '"', n - pos_);
            if (!q) {
                throw CsvError(std::string(source_) + ": line " + std::to_string(start_line) +
                               ", column " + std::to_string(column) +
                               ": quoted cell is never closed (unterminated quote)");
            }
            std::size_t qpos = static_cast<std::size_t>(static_cast<const char*>(q) - b);
            for (std::size_t i = pos_; i < qpos; ++i) line_ += b[i] == '\n' || (b[i] == '\r' && (i + 1 >= n || b[i + 1] != '\n'));
            if (qpos + 1 < n && b[qpos + 1] == '"') {
                // Doubled quote: one literal quote.
                if (!out) out = &scratch(scratch_used++);
                out->append(b + seg, qpos + 1 - seg);
                pos_ = qpos + 2;
                seg = pos_;
                continue;
            }
            pos_ = qpos + 1;  // past the closing quote
            // Characters after the closing quote, up to the separator, belong to the cell.
            std::size_t tail = pos_;
            while (pos_ < n && b[pos_] != ',' && b[pos_] != '\n' && b[pos_] != '\r') ++pos_;
            if (!out && tail == pos_) {
                rec.cells.emplace_back(b + seg, qpos - seg);
            } else {
                if (!out) out = &scratch(scratch_used++);
                out->append(b + seg, qpos - seg);
                out->append(b + tail, pos_ - tail);
                rec.cells.emplace_back(*out);
            }
            return;
        }
    }

    std::string& scratch(std::size_t i) {
        if (scratch_.size() <= i) scratch_.resize(i + 1);
        scratch_[i].clear();
        return scratch_[i];
    }

    std::string_view text_;
    std::string_view source_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::vector<std::string> scratch_;  // stable: records hold views into these until next()
};

// ---------------------------------------------------------------------------------------------
// Column builders: one per column, typing the cells as they come.

enum class State : std::uint8_t { empty, whole, real, boolean, text };

struct Builder {
    State state = State::empty;
    bool forced_text = false;   // decided beforehand (second pass)
    bool flipped = false;       // became text after holding values of another type
    std::size_t rows = 0;
    std::size_t reserve = 0;
    std::size_t first_text_line = 0;  // line of the first cell that is neither number nor missing
    std::vector<std::int64_t> wholes;
    std::vector<double> reals;
    std::vector<Truth> bools;
    std::vector<std::string> texts;
    Mask mask;

    void to_real() {
        reals.reserve(std::max(reserve, rows + 1));
        if (state == State::whole) {
            for (auto v : wholes) reals.push_back(static_cast<double>(v));
            std::vector<std::int64_t>().swap(wholes);
        } else {  // empty
            reals.assign(rows, kNaN);
        }
        state = State::real;
    }

    void add_missing() {
        switch (state) {
            case State::empty: break;
            case State::whole:
                to_real();
                reals.push_back(kNaN);
                break;
            case State::real: reals.push_back(kNaN); break;
            case State::boolean: bools.push_back(Truth::missing); break;
            case State::text:
                texts.emplace_back();
                mask.push_back(1);
                break;
        }
        ++rows;
    }

    void add_text(std::string_view cell) {
        texts.emplace_back(cell);
        mask.push_back(0);
        ++rows;
    }

    void start_text() {
        if (state != State::empty) flipped = true;
        texts.reserve(std::max(reserve, rows + 1));
        mask.reserve(std::max(reserve, rows + 1));
        texts.resize(rows);
        mask.assign(rows, 1);
        state = State::text;
    }

    // A column that has to become text after holding other values is marked `flipped`: its
    // earlier cells are then lost, and the caller reads the file again with it forced to text.
    void add(std::string_view cell, bool empty_as_text, std::size_t line) {
        if (state == State::text) {
            if (cell.empty() && !empty_as_text) {
                add_missing();
            } else if (!empty_as_text && is_missing_marker(cell)) {
                add_missing();
            } else {
                if (!first_text_line) {
                    double d;
                    if (!parse_real(cell, d)) first_text_line = line;
                }
                add_text(cell);
            }
            return;
        }
        if (cell.empty()) {
            if (empty_as_text) {
                start_text();
                add_text(cell);
                return;
            }
            add_missing();
            return;
        }
        switch (state) {
            case State::whole: {
                std::int64_t w;
                if (parse_whole(cell, w)) {
                    wholes.push_back(w);
                    ++rows;
                    return;
                }
                double d;
                if (parse_real(cell, d)) {
                    to_real();
                    reals.push_back(d);
                    ++rows;
                    return;
                }
                break;
            }
            case State::real: {
                double d;
                if (parse_real(cell, d)) {
                    reals.push_back(d);
                    ++rows;
                    return;
                }
                break;
            }
            case State::boolean: {
                int b = parse_bool(cell);
                if (b >= 0) {
                    bools.push_back(b ? Truth::yes : Truth::no);
                    ++rows;
                    return;
                }
                break;
            }
            case State::empty: {
                std::int64_t w;
                double d;
                int b;
                if (rows == 0 && parse_whole(cell, w)) {
                    state = State::whole;
                    wholes.reserve(reserve);
                    wholes.push_back(w);
                    ++rows;
                    return;
                }
                if (parse_real(cell, d)) {
                    to_real();
                    reals.push_back(d);
                    ++rows;
                    return;
                }
                if ((b = parse_bool(cell)) >= 0) {
                    state = State::boolean;
                    bools.reserve(std::max(reserve, rows + 1));
                    bools.assign(rows, Truth::missing);
                    bools.push_back(b ? Truth::yes : Truth::no);
                    ++rows;
                    return;
                }
                break;
            }
            case State::text: break;
        }
        // Not a value of the column's type so far.
        if (!empty_as_text && is_missing_marker(cell)) {
            add_missing();
            return;
        }
        if (!first_text_line) {
            double d;
            if (!parse_real(cell, d)) first_text_line = line;
        }
        start_text();
        add_text(cell);
    }

    Column finish(std::string name) {
        switch (state) {
            case State::empty: return Column(std::move(name), ColumnType::real, rows);
            case State::whole: return Column::whole(std::move(name), std::move(wholes));
            case State::real: return Column::real(std::move(name), std::move(reals));
            case State::boolean: return Column::boolean(std::move(name), std::move(bools));
            case State::text: return Column::text(std::move(name), std::move(texts), std::move(mask));
        }
        return Column(std::move(name), ColumnType::real, rows);
    }
};

std::string quote_name(std::string_view s) { return "'" + std::string(s) + "'"; }

std::size_t line_of(std::string_view text, std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

[[noreturn]] void report_invalid_utf8(std::string_view text, std::string_view source, std::size_t at) {
    // Find the record and cell holding the bad byte.
    Tokenizer tok(text, source);
    Record rec;
    std::size_t line = line_of(text, at);
    std::string where = "line " + std::to_string(line);
    try {
        while (tok.next(rec)) {
            if (tok.position() > at) {
                std::size_t col = tok.cell_column_at(at, rec);
                where = "line " + std::to_string(line) + ", column " + std::to_string(col + 1);
                break;
            }
        }
    } catch (const CsvError&) {
    }
    throw CsvError(std::string(source) + ": " + where + ": invalid UTF-8 (byte " +
                   std::to_string(at) + " of the file)");
}

Table parse(std::string_view text, std::string_view source, const CsvOptions& options,
            std::vector<std::size_t>* first_text_lines, std::vector<std::size_t>* row_lines) {
    // Byte-order mark.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.find('\0') != std::string_view::npos)
        throw CsvError(std::string(source) + ": binary content (a NUL byte at line " +
                       std::to_string(line_of(text, text.find('\0'))) + "), not a CSV text file");
    if (std::size_t bad = find_invalid_utf8(text); bad != std::string_view::npos)
        report_invalid_utf8(text, source, bad);

    std::vector<std::uint8_t> forced;
    for (int pass = 0; pass < 2; ++pass) {
        Tokenizer tok(text, source);
        Record rec;
        if (!tok.next(rec)) throw CsvError(std::string(source) + ": the file is empty (no header line)");
        // Header, with repeated names made unique as name.1, name.2, ...
        std::vector<std::string> names;
        names.reserve(rec.cells.size());
        for (auto cell : rec.cells) {
            std::string name(cell);
            if (std::find(names.begin(), names.end(), name) != names.end()) {
                for (int k = 1;; ++k) {
                    std::string alt = name + "." + std::to_string(k);
                    if (std::find(names.begin(), names.end(), alt) == names.end()) {
                        name = std::move(alt);
                        break;
                    }
                }
            }
            names.push_back(std::move(name));
        }
        const std::size_t ncol = names.size();
        // Row estimate for reserving: line ends after the header.
        std::size_t estimate = static_cast<std::size_t>(
            std::count(text.begin() + static_cast<std::ptrdiff_t>(tok.position()), text.end(), '\n')) + 1;
        std::vector<Builder> builders(ncol);
        for (std::size_t c = 0; c < ncol; ++c) {
            builders[c].reserve = estimate;
            if (options.all_text || (pass == 1 && forced[c])) {
                builders[c].forced_text = true;
                builders[c].start_text();
            }
        }
        if (row_lines) row_lines->clear();
        while (tok.next(rec)) {
            if (row_lines) row_lines->push_back(rec.line);
            if (rec.cells.size() != ncol) {
                if (rec.cells.size() > ncol)
                    throw CsvError(std::string(source) + ": line " + std::to_string(rec.line) +
                                   ", column " + std::to_string(ncol + 1) + ": the row has " +
                                   std::to_string(rec.cells.size()) + " cells, the header " +
                                   std::to_string(ncol) + " columns");
                throw CsvError(std::string(source) + ": line " + std::to_string(rec.line) +
                               ", column " + std::to_string(rec.cells.size() + 1) + " (" +
                               quote_name(names[rec.cells.size()]) + "): the row has " +
                               std::to_string(rec.cells.size()) + " cells, the header " +
                               std::to_string(ncol) + " columns");
            }
            for (std::size_t c = 0; c < ncol; ++c)
                builders[c].add(rec.cells[c], options.empty_as_text, rec.line);
        }
        bool again = false;
        if (pass == 0) {
            forced.assign(ncol, 0);
            for (std::size_t c = 0; c < ncol; ++c)
                if (builders[c].flipped) forced[c] = 1, again = true;
        }
        if (!again) {
            Table t;
            if (first_text_lines) first_text_lines->assign(ncol, 0);
            for (std::size_t c = 0; c < ncol; ++c) {
                if (first_text_lines) (*first_text_lines)[c] = builders[c].first_text_line;
                t.add(builders[c].finish(std::move(names[c])));
            }
            return t;
        }
    }
    throw CsvError(std::string(source) + ": internal error while typing columns");
}

std::string read_file_bytes(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!f) throw CsvError("cannot open '" + file.string() + "': " + std::strerror(errno));
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw CsvError("cannot read '" + file.string() + "': it is a folder");
    std::string out;
    auto size = std::filesystem::file_size(file, ec);
    if (!ec) out.reserve(size);
    char buf[1 << 16];
    std::size_t got;
    if (!ec) {
        out.resize(size);
        got = std::fread(out.data(), 1, size, f.get());
        out.resize(got);
    }
    while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, got);
    if (std::ferror(f.get())) throw CsvError("cannot read '" + file.string() + "': read error");
    return out;
}

}  // namespace

Table read_csv_text(std::string_view content, std::string_view source, const CsvOptions& options) {
    return parse(content, source, options, nullptr, nullptr);
}

Table read_csv(const std::filesystem::path& file, const CsvOptions& options) {
    std::string bytes = read_file_bytes(file);
    return parse(bytes, file.string(), options, nullptr, nullptr);
}

Table read_csv_files(std::span<const std::filesystem::path> files, const CsvOptions& options,
                     std::vector<FileRows>* origins) {
    std::vector<Table> tables;
    std::vector<std::string> sources;
    tables.reserve(files.size());
    // Per file: which columns hold text that is no number, and from which line.
    struct Kind { std::size_t file; std::size_t line; };
    std::vector<std::pair<std::string, Kind>> text_seen, number_seen;
    if (origins) origins->clear();
    std::size_t first_row = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::vector<std::size_t> first_text;
        {
            std::string bytes = read_file_bytes(files[i]);
            std::vector<std::size_t>* lines = nullptr;
            if (origins) {
                origins->push_back(FileRows{files[i], first_row, {}});
                lines = &origins->back().lines;
            }
            tables.push_back(parse(bytes, files[i].string(), options, &first_text, lines));
            first_row += tables.back().rows();
        }
        sources.push_back(files[i].string());
        const Table& t = tables.back();
        for (std::size_t c = 0; c < t.column_count(); ++c) {
            const Column& col = t.at(c);
            auto find = [&](auto& v) {
                return std::find_if(v.begin(), v.end(), [&](auto& p) { return p.first == col.name(); });
            };
            if (col.type() == ColumnType::text && first_text[c]) {
                if (auto it = find(number_seen); it != number_seen.end())
                    throw CsvError(files[i].string() + ": line " + std::to_string(first_text[c]) +
                                   ", column " + std::to_string(c + 1) + " (" + quote_name(col.name()) +
                                   "): text in a column that holds numbers in " +
                                   sources[it->second.file]);
                if (find(text_seen) == text_seen.end()) text_seen.push_back({col.name(), {i, first_text[c]}});
            } else if (col.is_number() && !col.all_missing()) {
                if (auto it = find(text_seen); it != text_seen.end())
                    throw CsvError(files[i].string() + ": column " + std::to_string(c + 1) + " (" +
                                   quote_name(col.name()) + ") holds numbers, but text in " +
                                   sources[it->second.file] + " (line " +
                                   std::to_string(it->second.line) + ")");
                if (find(number_seen) == number_seen.end()) number_seen.push_back({col.name(), {i, 0}});
            }
        }
    }
    try {
        return concat(std::move(tables), sources);
    } catch (const CsvError&) {
        throw;
    } catch (const TableError& e) {
        throw CsvError(e.what());
    }
}

}  // namespace vesiq::table
