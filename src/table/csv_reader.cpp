#include "table/csv_reader.hpp"

#include "table/large_vector.hpp"

#include "base/executor.hpp"

#include <fast_float/fast_float.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <unordered_map>
#include <unordered_set>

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
    if (s.empty() || s.size() > 8) return false;
    switch (s.front()) {  // the first characters of the markers
        case '#': case '-': case '1': case '<': case 'N': case 'n': break;
        default: return false;
    }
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

// The number of a cell without its blanks and its '+', which from_chars does not take; "" when
// a second sign follows the '+' ("+-5" is no number, as pandas reads it, and from_chars would
// take the '-').
std::string_view number_part(std::string_view s) {
    s = trim_blanks(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return {};
    }
    return s;
}

// Integer literal: optional sign, digits, nothing else (blanks around allowed).
bool parse_whole(std::string_view s, std::int64_t& out) {
    s = number_part(s);
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

bool parse_real(std::string_view s, double& out) {
    s = number_part(s);
    if (s.empty()) return false;
    auto res = fast_float::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// ---------------------------------------------------------------------------------------------
// Bytes

enum class Bytes { fine, nul, bad_utf8 };

// Whether a text holds a NUL byte or breaks UTF-8.
Bytes check_bytes(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {  // 8 ASCII bytes, none of them zero
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            const std::uint64_t zero = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
            if (((w & 0x8080808080808080ULL) | zero) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c == 0) return Bytes::nul;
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
            if (c == 0xE0) lo = 0xA0;  // no overlong forms
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return Bytes::bad_utf8;
        }
        if (i + len > n || p[i + 1] < lo || p[i + 1] > hi) return Bytes::bad_utf8;
        for (std::size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return Bytes::bad_utf8;
        i += len;
    }
    return Bytes::fine;
}

// A text cell whose bytes are not text; the row loop adds line and column.
struct BadCell {
    Bytes problem;
};

// ---------------------------------------------------------------------------------------------
// Scanning

inline bool ends_cell(char c) { return c == ',' || c == '\n' || c == '\r'; }

// The end of an unquoted cell: the next separator or line end, or the end of the text.
inline const char* cell_end(const char* p, const char* end) {
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        auto has = [w](std::uint64_t c) {
            const std::uint64_t x = w ^ (c * 0x0101010101010101ULL);
            return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
        };
        const std::uint64_t hit = has(',') | has('\n') | has('\r');
        if (hit) return p + (__builtin_ctzll(hit) >> 3);
        p += 8;
    }
    while (p < end && !ends_cell(*p)) ++p;
    return p;
}

// A quoted cell starting at p (on the opening quote). Returns its text, unescaped into
// `scratch` when it holds doubled quotes or characters after the closing quote; advances p to
// the cell's end and counts the line breaks inside it.
std::string_view read_quoted(const char*& p, const char* end, std::size_t& line, std::string& scratch,
                             std::string_view source, std::size_t start_line, std::size_t column) {
    ++p;
    const char* seg = p;
    bool escaped = false;
    while (true) {
        const char* q = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (!q)
            throw CsvError(std::string(source) + ": line " + std::to_string(start_line) + ", column " +
                           std::to_string(column) + ": quoted cell is never closed (unterminated quote)");
        for (const char* c = p; c < q; ++c) line += *c == '\n' || (*c == '\r' && (c + 1 >= q || c[1] != '\n'));
        if (q + 1 < end && q[1] == '"') {  // a doubled quote stands for one
            if (!escaped) scratch.clear();
            escaped = true;
            scratch.append(seg, static_cast<std::size_t>(q + 1 - seg));
            p = q + 2;
            seg = p;
            continue;
        }
        p = q + 1;
        const char* tail = p;  // characters after the closing quote belong to the cell
        while (p < end && !ends_cell(*p)) ++p;
        if (!escaped && tail == p) return std::string_view(seg, static_cast<std::size_t>(q - seg));
        if (!escaped) scratch.clear();
        scratch.append(seg, static_cast<std::size_t>(q - seg));
        scratch.append(tail, static_cast<std::size_t>(p - tail));
        return scratch;
    }
}

// Skips lines that hold no character.
void skip_blank_lines(const char*& p, const char* end, std::size_t& line) {
    while (p < end && (*p == '\n' || *p == '\r')) {
        if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
        ++p;
        ++line;
    }
}

void skip_line_end(const char*& p, const char* end) {
    if (p >= end) return;
    if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
    ++p;
}

// One whole record as texts (header line; ragged-row messages).
std::vector<std::string> read_record(const char*& p, const char* end, std::size_t& line, std::string_view source) {
    std::vector<std::string> cells;
    std::string scratch;
    const std::size_t start_line = line;
    while (true) {
        if (p < end && *p == '"') {
            cells.emplace_back(read_quoted(p, end, line, scratch, source, start_line, cells.size() + 1));
        } else {
            const char* q = cell_end(p, end);
            cells.emplace_back(p, q);
            p = q;
        }
        if (p < end && *p == ',') {
            ++p;
            continue;
        }
        break;
    }
    skip_line_end(p, end);
    ++line;
    return cells;
}

// Built by appending: "'" + std::string(s) makes GCC's optimiser see an
// impossible overlapping copy inside operator+ and warn (-Wrestrict).
std::string quote_name(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '\'';
    out += s;
    out += '\'';
    return out;
}

// ---------------------------------------------------------------------------------------------
// Column builder: types the cells of one column as they come, across files.

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

enum class State : std::uint8_t { empty, whole, real, boolean, text };

// What the cells of one file make of a column; must agree between files.
enum class Kind : std::uint8_t { none, number, boolean, text };

std::string_view kind_text(Kind k) {
    switch (k) {
        case Kind::number: return "numbers";
        case Kind::boolean: return "booleans";
        case Kind::text: return "text";
        case Kind::none: break;
    }
    return "nothing";
}

struct Builder {
    State state = State::empty;
    std::size_t rows = 0;
    std::size_t reserve = 0;
    // Whole-number cells parsed here, 8 bytes each.
    std::vector<std::int64_t> wholes;
    // Whole-number cells taken in from other builders (append()), in the narrowest width that
    // holds them so far, as the column keeps them: a large column is never built at 8 bytes a
    // cell and narrowed after. A whole builder holds its cells in one of the two (in_narrow).
    Column::WholeVectors narrow;
    bool in_narrow = false;
    // Rows of whole-number cells written as a negative zero ("-0", "-00"): 0 while the column
    // stays whole, but -0.0 if it turns real, as the text read as a real number gives.
    std::vector<std::size_t> negative_zeros;
    std::vector<double> reals;
    std::vector<Truth> bools;
    // Text cells: the code of each cell's text, and the distinct texts ("" is code 0).
    std::vector<std::uint32_t> codes;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> code_index;
    std::vector<const std::string*> text_of_code;  // keys of code_index, by code
    std::uint32_t last_code = 0;
    Mask mask;

    // This file's cells: what they held, and where the first one that is no number stands.
    bool saw_number = false, saw_bool = false, saw_text = false;
    bool flipped = false;  // became text in this file after holding values of another type
    std::size_t first_text_line = 0;

    // The first cell that reads as no finite number although the column may be a number column
    // (a not-a-number marker such as "NA", "inf", 1e999): where it stands, for a warning.
    std::size_t file = 0;  // the file being read, counted from 0
    std::size_t odd_file = 0, odd_line = 0;
    std::string odd_text;

    void start_file(std::size_t file_number) {
        saw_number = saw_bool = saw_text = flipped = false;
        first_text_line = 0;
        file = file_number;
    }

    [[gnu::noinline, gnu::cold]] void note_odd(std::string_view cell, std::size_t line) {
        if (odd_line) return;
        odd_file = file;
        odd_line = line;
        odd_text = cell.substr(0, 24);
    }

    Kind file_kind() const {
        if (saw_text || (saw_number && saw_bool)) return Kind::text;
        if (saw_number) return Kind::number;
        if (saw_bool) return Kind::boolean;
        return Kind::none;
    }

    // A whole-number cell that read as 0: keeps its row if it was written with a minus sign.
    [[gnu::noinline, gnu::cold]] void note_zero(std::string_view cell) {
        if (trim_blanks(cell).starts_with('-')) negative_zeros.push_back(rows);
    }

    void note_text(std::size_t line) {
        if (!saw_text) first_text_line = line;
        saw_text = true;
    }

    void to_real() {
        std::vector<double> r;
        reserve_large(r, std::max(reserve, rows + 1));
        if (state == State::whole && in_narrow) {
            std::visit([&](const auto& v) { for (auto x : v) r.push_back(static_cast<double>(x)); }, narrow);
        } else if (state == State::whole) {
            for (auto v : wholes) r.push_back(static_cast<double>(v));
        } else {
            r.assign(rows, kNaN);
        }
        for (const std::size_t row : negative_zeros) r[row] = -0.0;
        drop_wholes();
        reals = std::move(r);
        state = State::real;
    }

    void drop_wholes() {
        std::vector<std::int64_t>().swap(wholes);
        narrow = Column::WholeVectors();
        in_narrow = false;
        negative_zeros.clear();
    }

    // The narrow cells back at 8 bytes each, for cells to be parsed after them.
    void widen_fully() {
        if (!in_narrow) return;
        std::vector<std::int64_t> w;
        reserve_large(w, std::max(reserve, rows + 1));
        std::visit([&](const auto& v) { w.insert(w.end(), v.begin(), v.end()); }, narrow);
        std::vector<std::size_t> zeros = std::move(negative_zeros);
        drop_wholes();
        wholes = std::move(w);
        negative_zeros = std::move(zeros);
    }

    // Appends whole numbers to the narrow cells, first widening them when a value needs it.
    void append_narrow(const std::vector<std::int64_t>& values) {
        if (!in_narrow) {
            narrow.emplace<0>();
            in_narrow = true;
        }
        if (values.empty()) return;
        std::int64_t lo = values.front(), hi = values.front();
        for (const std::int64_t x : values) {  // (a plain loop: vectorised)
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        const std::size_t width = whole_width_index(lo, hi);
        const std::size_t need = rows + values.size();
        if (width > narrow.index()) {
            Column::WholeVectors wider;
            const auto widen = [&]<class T>(std::vector<T>& out) {
                reserve_large(out, std::max({need, reserve}));
                std::visit([&](const auto& v) { out.insert(out.end(), v.begin(), v.end()); }, narrow);
            };
            switch (width) {
                case 1: widen(wider.emplace<1>()); break;
                case 2: widen(wider.emplace<2>()); break;
                default: widen(wider.emplace<3>()); break;
            }
            narrow = std::move(wider);
        }
        std::visit(
            [&](auto& v) {
                using T = typename std::decay_t<decltype(v)>::value_type;
                if (v.capacity() < need) reserve_large(v, std::max({need, reserve, v.capacity() + v.capacity() / 2}));
                for (auto x : values) v.push_back(static_cast<T>(x));
            },
            narrow);
    }

    void start_text() {
        if (state != State::empty) flipped = true;
        drop_wholes();
        std::vector<double>().swap(reals);
        std::vector<Truth>().swap(bools);
        reserve_large(codes, std::max(reserve, rows + 1));
        reserve_large(mask, std::max(reserve, rows + 1));
        codes.assign(rows, 0);
        mask.assign(rows, 1);
        if (text_of_code.empty()) code_of("");
        state = State::text;
    }

    void add_missing(std::size_t n = 1) {
        if (n == 0) return;
        switch (state) {
            case State::empty: break;
            case State::whole:
                to_real();
                reals.resize(rows + n, kNaN);
                break;
            case State::real: reals.resize(rows + n, kNaN); break;
            case State::boolean: bools.resize(rows + n, Truth::missing); break;
            case State::text:
                codes.resize(rows + n, 0);
                mask.resize(rows + n, 1);
                break;
        }
        rows += n;
    }

    // The code of a text, a new one when the text is new. Cells of one lane or dataset stand
    // together, so most cells repeat the text before them.
    std::uint32_t code_of(std::string_view text) {
        if (!text_of_code.empty() && *text_of_code[last_code] == text) return last_code;
        auto it = code_index.find(text);
        if (it == code_index.end()) {
            it = code_index.emplace(std::string(text), static_cast<std::uint32_t>(text_of_code.size())).first;
            text_of_code.push_back(&it->first);
        }
        return last_code = it->second;
    }

    void add_text(std::string_view cell) {
        // (A text like the one before was checked then.)
        const bool repeated = !text_of_code.empty() && *text_of_code[last_code] == cell;
        if (!repeated)
            if (Bytes b = check_bytes(cell); b != Bytes::fine) throw BadCell{b};
        codes.push_back(code_of(cell));
        mask.push_back(0);
        ++rows;
    }

    // Any cell, as a text.
    [[gnu::noinline]] void add(std::string_view cell, bool empty_as_text, std::size_t line) {
        const bool missing = empty_as_text ? false : (cell.empty() || is_missing_marker(cell));
        if (missing && !cell.empty()) note_odd(cell, line);
        if (state == State::text) {
            if (missing) {
                add_missing();
                return;
            }
            if (!saw_text) {  // classify until the file shows text
                double d;
                if (parse_real(cell, d)) saw_number = true;
                else if (parse_bool(cell) >= 0) saw_bool = true;
                else note_text(line);
            }
            add_text(cell);
            return;
        }
        if (missing) {
            add_missing();
            return;
        }
        std::int64_t w;
        double d;
        switch (state) {
            case State::whole:
                if (parse_whole(cell, w)) {
                    if (w == 0) note_zero(cell);
                    wholes.push_back(w);
                    ++rows;
                    saw_number = true;
                    return;
                }
                if (parse_real(cell, d)) {
                    if (!std::isfinite(d)) note_odd(cell, line);
                    to_real();
                    reals.push_back(d);
                    ++rows;
                    saw_number = true;
                    return;
                }
                break;
            case State::real:
                if (parse_real(cell, d)) {
                    if (!std::isfinite(d)) note_odd(cell, line);
                    reals.push_back(d);
                    ++rows;
                    saw_number = true;
                    return;
                }
                break;
            case State::boolean: {
                const int b = parse_bool(cell);
                if (b >= 0) {
                    bools.push_back(b ? Truth::yes : Truth::no);
                    ++rows;
                    saw_bool = true;
                    return;
                }
                break;
            }
            case State::empty: {
                if (rows == 0 && parse_whole(cell, w)) {  // whole only with nothing missing
                    state = State::whole;
                    reserve_large(wholes, reserve);
                    if (w == 0) note_zero(cell);
                    wholes.push_back(w);
                    ++rows;
                    saw_number = true;
                    return;
                }
                if (parse_real(cell, d)) {
                    if (!std::isfinite(d)) note_odd(cell, line);
                    to_real();
                    reals.push_back(d);
                    ++rows;
                    saw_number = true;
                    return;
                }
                const int b = parse_bool(cell);
                if (b >= 0) {
                    state = State::boolean;
                    reserve_large(bools, std::max(reserve, rows + 1));
                    bools.assign(rows, Truth::missing);
                    bools.push_back(b ? Truth::yes : Truth::no);
                    ++rows;
                    saw_bool = true;
                    return;
                }
                break;
            }
            case State::text: break;
        }
        // Not a value of the column's type so far: the column becomes text.
        if (parse_real(cell, d)) saw_number = true;
        else if (parse_bool(cell) >= 0) saw_bool = true;
        else note_text(line);
        start_text();
        add_text(cell);
    }

    // Reads the unquoted cell that starts at p and returns where it ends (at the separator, the
    // line end or the end of the text). A number column parses its numbers in place, without
    // looking for the cell's end first.
    template <bool empty_as_text>
    [[gnu::always_inline]] const char* consume(const char* p, const char* end, std::size_t line) {
        // (With empty_as_text, "nan" is a text: every cell takes the general way.)
        if (!empty_as_text && state == State::real) {
            double d;
            auto r = fast_float::from_chars(p, end, d);
            if (r.ec == std::errc() && (r.ptr == end || ends_cell(*r.ptr))) {
                if (!std::isfinite(d)) [[unlikely]]
                    note_odd(std::string_view(p, static_cast<std::size_t>(r.ptr - p)), line);
                reals.push_back(d);
                ++rows;
                saw_number |= d == d;
                return r.ptr;
            }
        } else if (!empty_as_text && state == State::whole) {
            // Up to 18 digits cannot overflow; longer numbers take the general way.
            const char* q = p;
            const bool negative = q < end && *q == '-';
            q += negative;
            const char* const digits = q;
            std::uint64_t v = 0;
            while (q < end && static_cast<unsigned>(*q - '0') < 10 && q - digits < 18) v = v * 10 + static_cast<unsigned>(*q++ - '0');
            if (q > digits && (q == end || ends_cell(*q))) {
                if (negative && v == 0) [[unlikely]]
                    negative_zeros.push_back(rows);
                wholes.push_back(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
                ++rows;
                saw_number = true;
                return q;
            }
        } else if (!empty_as_text && state == State::boolean) {
            // "true" / "false" in any case, then the cell's end.
            const std::size_t left = static_cast<std::size_t>(end - p);
            auto word = [&](std::string_view lower) {
                if (left < lower.size() || (left > lower.size() && !ends_cell(p[lower.size()]))) return false;
                for (std::size_t i = 0; i < lower.size(); ++i)
                    if ((p[i] | 0x20) != lower[i]) return false;
                return true;
            };
            const Truth t = word("true") ? Truth::yes : word("false") ? Truth::no : Truth::missing;
            if (t != Truth::missing) {
                bools.push_back(t);
                ++rows;
                saw_bool = true;
                return p + (t == Truth::yes ? 4 : 5);
            }
        }
        const char* q = cell_end(p, end);
        add(std::string_view(p, static_cast<std::size_t>(q - p)), empty_as_text, line);
        return q;
    }

    // Back to the first `n` cells (to read a file again).
    void truncate(std::size_t n) {
        switch (state) {
            case State::empty: break;
            case State::whole:
                if (in_narrow) std::visit([&](auto& v) { v.resize(n); }, narrow);
                else wholes.resize(n);
                std::erase_if(negative_zeros, [&](std::size_t row) { return row >= n; });
                break;
            case State::real: reals.resize(n); break;
            case State::boolean: bools.resize(n); break;
            case State::text:
                codes.resize(n);
                mask.resize(n);
                break;
        }
        rows = n;
    }

    // Appends the cells of the same column read from a later file on its own (`file`: that
    // file's number), as if they had been read after the cells here. The kinds of the two agree
    // (checked before), so only all-missing cells meet a column of another type.
    void append(Builder&& s, std::size_t file_number) {
        const std::size_t n = s.rows;
        if (!odd_line && s.odd_line) {
            odd_file = file_number;
            odd_line = s.odd_line;
            odd_text = std::move(s.odd_text);
        }
        const auto room = [&](auto& v) {
            const std::size_t need = rows + n;
            if (v.capacity() < need) reserve_large(v, std::max({need, reserve, v.capacity() + v.capacity() / 2}));
        };
        s.widen_fully();
        switch (s.state) {
            case State::empty: add_missing(n); return;
            case State::whole:
                if (state == State::empty && rows == 0) state = State::whole;
                if (state == State::whole) {
                    for (const std::size_t row : s.negative_zeros) negative_zeros.push_back(rows + row);
                    if (wholes.empty()) {
                        append_narrow(s.wholes);
                    } else {
                        room(wholes);
                        wholes.insert(wholes.end(), s.wholes.begin(), s.wholes.end());
                    }
                    break;
                }
                if (state == State::empty) to_real();
                room(reals);
                for (auto v : s.wholes) reals.push_back(static_cast<double>(v));
                for (const std::size_t row : s.negative_zeros) reals[rows + row] = -0.0;
                break;
            case State::real:
                if (state == State::empty || state == State::whole) to_real();
                room(reals);
                reals.insert(reals.end(), s.reals.begin(), s.reals.end());
                break;
            case State::boolean:
                if (state == State::empty) {
                    reserve_large(bools, std::max(reserve, rows + n));
                    bools.assign(rows, Truth::missing);
                    state = State::boolean;
                }
                room(bools);
                bools.insert(bools.end(), s.bools.begin(), s.bools.end());
                break;
            case State::text:
                if (state != State::text) {
                    const bool was_flipped = flipped;
                    start_text();
                    flipped = was_flipped;
                }
                room(codes);
                room(mask);
                {
                    std::vector<std::uint32_t> code_here(s.text_of_code.size());
                    for (std::size_t k = 0; k < code_here.size(); ++k) code_here[k] = code_of(*s.text_of_code[k]);
                    for (std::uint32_t k : s.codes) codes.push_back(code_here[k]);
                }
                mask.insert(mask.end(), s.mask.begin(), s.mask.end());
                break;
        }
        rows += n;
        s = Builder{};
    }

    Column finish(std::string name) {
        switch (state) {
            case State::empty: return Column(std::move(name), ColumnType::real, rows);
            case State::whole:
                if (in_narrow) return Column::whole_narrow(std::move(name), std::move(narrow));
                return Column::whole(std::move(name), std::move(wholes));
            case State::real: return Column::real(std::move(name), std::move(reals));
            case State::boolean: return Column::boolean(std::move(name), std::move(bools));
            case State::text: {
                std::vector<std::string> dictionary(text_of_code.size());
                while (!code_index.empty()) {
                    auto node = code_index.extract(code_index.begin());
                    dictionary[node.mapped()] = std::move(node.key());
                }
                text_of_code = {};
                return Column::text_codes(std::move(name), std::move(dictionary), std::move(codes), std::move(mask));
            }
        }
        return Column(std::move(name), ColumnType::real, rows);
    }
};

// ---------------------------------------------------------------------------------------------
// File bytes: mapped into memory when the file is a regular one, else read.

class FileBytes {
public:
    explicit FileBytes(const std::filesystem::path& file) {
        std::error_code ec;
        const auto status = std::filesystem::status(file, ec);
        if (std::filesystem::is_directory(status))
            throw CsvError("cannot read '" + file.string() + "': it is a folder");
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            throw CsvError("cannot read '" + file.string() + "': it is not a regular file");
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd_ < 0) throw CsvError("cannot open '" + file.string() + "': " + std::strerror(errno));
        try {
            struct stat st {};
            if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode))
                throw CsvError("cannot read '" + file.string() + "': it is not a regular file");
            // A binary file shows a NUL byte in its first block: refused before the rest is read.
            char head[1 << 16];
            ssize_t got_head;
            do got_head = ::pread(fd_, head, sizeof head, 0);
            while (got_head < 0 && errno == EINTR);
            if (got_head < 0) throw CsvError("cannot read '" + file.string() + "': " + std::strerror(errno));
            if (const void* nul = std::memchr(head, 0, static_cast<std::size_t>(got_head)))
                throw CsvError(file.string() + ": binary content (a NUL byte on line " +
                               std::to_string(1 + std::count(static_cast<const char*>(head), static_cast<const char*>(nul), '\n')) +
                               "), not a CSV text file");
            if (S_ISREG(st.st_mode) && st.st_size > 0) {
                size_ = static_cast<std::size_t>(st.st_size);
                void* m = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
                if (m != MAP_FAILED) {
                    map_ = m;
                    ::madvise(m, size_, MADV_SEQUENTIAL);
                    return;
                }
            }
            char buf[1 << 16];
            ssize_t got;
            while ((got = ::read(fd_, buf, sizeof buf)) > 0) copy_.append(buf, static_cast<std::size_t>(got));
            if (got < 0) throw CsvError("cannot read '" + file.string() + "': " + std::strerror(errno));
        } catch (...) {
            ::close(fd_);
            throw;
        }
    }

    ~FileBytes() {
        if (map_) ::munmap(map_, size_);
        if (fd_ >= 0) ::close(fd_);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::string_view view() const {
        if (map_) return {static_cast<const char*>(map_), size_};
        return copy_;
    }

private:
    int fd_ = -1;
    void* map_ = nullptr;
    std::size_t size_ = 0;
    std::string copy_;
};

// ---------------------------------------------------------------------------------------------
// Reader: the files one after the other into one set of columns (column union, typing across
// files), without building a table per file.

class Reader {
public:
    Reader(const CsvOptions& options, std::size_t total_bytes) : options_(options), total_bytes_(total_bytes) {}

    using Steps = std::vector<std::pair<std::size_t, std::size_t>>;

    std::size_t read(std::string_view text, const std::string& source, Steps* row_lines) {
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        // A binary file shows a NUL byte early; later ones are caught cell by cell.
        const std::string_view head = text.substr(0, 1 << 16);
        if (const auto nul = head.find('\0'); nul != std::string_view::npos)
            throw CsvError(source + ": binary content (a NUL byte on line " +
                           std::to_string(1 + std::count(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(nul), '\n')) +
                           "), not a CSV text file");

        const char* const begin = text.data();
        const char* const end = begin + text.size();
        const char* p = begin;
        std::size_t line = 1;
        skip_blank_lines(p, end, line);
        if (p >= end) throw CsvError(source + ": the file is empty (no header line)");
        const std::size_t header_line = line;
        std::vector<std::string> names = read_record(p, end, line, source);
        for (std::size_t c = 0; c < names.size(); ++c)
            if (check_bytes(names[c]) != Bytes::fine)
                throw CsvError(source + ": line " + std::to_string(header_line) + ", column " +
                               std::to_string(c + 1) + ": invalid UTF-8 in the column name");
        unique_names(names, source, header_line);
        if (!estimated_) estimate_rows(p, end);

        const std::vector<std::size_t> slots = add_file(names, source);
        return read_body(names, slots, p, end, line, row_lines, nullptr);
    }

    // The columns of a file among all columns (new ones are added, missing in the files
    // before); the file becomes the current source.
    std::vector<std::size_t> add_file(const std::vector<std::string>& names, const std::string& source) {
        std::vector<std::size_t> slots(names.size());
        for (std::size_t c = 0; c < names.size(); ++c) {
            auto [it, added] = index_.emplace(names[c], columns_.size());
            if (added) {
                columns_.push_back(Col{names[c], Builder{}, Kind::none, 0});
                columns_.back().b.reserve = estimate_;
                columns_.back().b.rows = rows_;  // missing in the files before
            }
            slots[c] = it->second;
        }
        sources_.push_back(source);
        return slots;
    }

    // The data rows of the current source, from `data` (on line `data_line`) to `end`, typed
    // with the checks across files; returns how many. `end_line`: where the reading stopped.
    std::size_t read_body(const std::vector<std::string>& names, const std::vector<std::size_t>& slots,
                          const char* const data, const char* const end, const std::size_t data_line,
                          Steps* row_lines, std::size_t* end_line) {
        const std::string& source = sources_.back();
        const std::size_t rows_before = rows_;
        std::vector<std::uint8_t> forced(names.size(), options_.all_text ? 1 : 0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (std::size_t c = 0; c < names.size(); ++c) {
                Builder& b = columns_[slots[c]].b;
                b.truncate(rows_before);
                b.widen_fully();  // (cells parsed here go at 8 bytes after the ones before)
                if (forced[c] && b.state != State::text) b.start_text();
                b.start_file(sources_.size() - 1);
            }
            if (row_lines) row_lines->clear();
            const std::size_t n = read_rows(data, end, data_line, source, names, slots, row_lines, end_line);
            // Columns this file lacks get missing cells.
            std::vector<std::uint8_t> present(columns_.size(), 0);
            for (auto s : slots) present[s] = 1;
            // Agreement with the files before; a column that turned text within this file (its
            // earlier cells read as numbers or booleans) is read again as text.
            bool again = false;
            for (std::size_t c = 0; c < names.size(); ++c) {
                Col& col = columns_[slots[c]];
                const Kind k = col.b.file_kind();
                if (k != Kind::none && col.kind != Kind::none && k != col.kind)
                    conflict(col, c, k, col.b.first_text_line, source);
                if (col.b.flipped) {
                    forced[c] = 1;
                    again = true;
                }
            }
            if (again && attempt == 0) continue;
            for (std::size_t c = 0; c < names.size(); ++c) {
                Col& col = columns_[slots[c]];
                if (col.kind == Kind::none && col.b.file_kind() != Kind::none) {
                    col.kind = col.b.file_kind();
                    col.kind_source = sources_.size() - 1;
                    col.kind_line = col.b.first_text_line;
                }
            }
            for (std::size_t s = 0; s < columns_.size(); ++s)
                if (!present[s]) columns_[s].b.add_missing(n);
            rows_ = rows_before + n;
            return n;
        }
        return 0;
    }

    // One file read on its own, to be merged in file order (merge()). A failure is kept, to be
    // thrown when the file's turn comes, so that the first failure in file order is the one told.
    struct Part {
        std::string source;
        std::vector<std::string> warnings;
        Steps steps;
        std::size_t rows = 0;
        std::size_t bytes = 0;
        std::vector<std::pair<std::string, Builder>> columns;  // in the file's column order
        std::exception_ptr error;
    };

    static Part read_part(const std::filesystem::path& file, const CsvOptions& options) {
        Part part;
        part.source = file.string();
        try {
            CsvOptions own = options;
            own.warnings = options.warnings ? &part.warnings : nullptr;
            FileBytes bytes(file);
            part.bytes = bytes.view().size();
            Reader reader(own, part.bytes);
            part.rows = reader.read(bytes.view(), part.source, &part.steps);
            part.columns.reserve(reader.columns_.size());
            for (Col& col : reader.columns_) part.columns.emplace_back(std::move(col.name), std::move(col.b));
        } catch (const std::bad_alloc&) {
            part.error = std::make_exception_ptr(CsvError("out of memory reading '" + part.source + "'"));
        } catch (...) {
            part.error = std::current_exception();
        }
        return part;
    }

    // Takes in the next file's part, with the checks and the typing across files of read().
    std::size_t merge(Part&& part) {
        if (part.error) std::rethrow_exception(part.error);
        if (options_.warnings)
            for (auto& w : part.warnings) options_.warnings->push_back(std::move(w));
        if (!estimated_ && part.bytes > 0) {
            estimated_ = true;
            const double per_row = static_cast<double>(part.bytes) / static_cast<double>(std::max<std::size_t>(part.rows, 1));
            estimate_ = static_cast<std::size_t>(static_cast<double>(total_bytes_) / per_row * 1.1) + 16;
        }
        sources_.push_back(part.source);
        const std::size_t file_number = sources_.size() - 1;
        std::vector<std::size_t> slots(part.columns.size());
        for (std::size_t c = 0; c < part.columns.size(); ++c) {
            const std::string& name = part.columns[c].first;
            auto [it, added] = index_.emplace(name, columns_.size());
            if (added) {
                columns_.push_back(Col{name, Builder{}, Kind::none, 0});
                columns_.back().b.reserve = estimate_;
                columns_.back().b.rows = rows_;  // missing in the files before
            }
            slots[c] = it->second;
        }
        for (std::size_t c = 0; c < part.columns.size(); ++c) {
            const Col& col = columns_[slots[c]];
            const Builder& b = part.columns[c].second;
            const Kind k = b.file_kind();
            if (k != Kind::none && col.kind != Kind::none && k != col.kind)
                conflict(col, c, k, b.first_text_line, part.source);
        }
        std::vector<std::uint8_t> present(columns_.size(), 0);
        for (std::size_t c = 0; c < part.columns.size(); ++c) {
            Col& col = columns_[slots[c]];
            Builder& b = part.columns[c].second;
            if (col.kind == Kind::none && b.file_kind() != Kind::none) {
                col.kind = b.file_kind();
                col.kind_source = file_number;
                col.kind_line = b.first_text_line;
            }
            present[slots[c]] = 1;
            col.b.append(std::move(b), file_number);
        }
        for (std::size_t s = 0; s < columns_.size(); ++s)
            if (!present[s]) columns_[s].b.add_missing(part.rows);
        rows_ += part.rows;
        return part.rows;
    }

    // A stretch of whole lines of one file's data, read on its own. Lines are counted from 1 at
    // the chunk's first line; merge_chunks() places them in the file.
    struct Chunk {
        std::size_t rows = 0;
        std::size_t lines = 0;  // lines the chunk spans: the next chunk starts this many lines on
        Steps steps;
        std::vector<Builder> columns;  // in the file's column order
        // The chunk cannot stand for its part of the file (a quote, which may hide a line break
        // that is no record's end; a failure, whose message needs the file's line numbers): the
        // file is read in one piece instead.
        bool whole_file = false;
    };

    static Chunk read_chunk(std::string_view text, const std::vector<std::string>& names, const CsvOptions& options) {
        Chunk chunk;
        if (!text.empty() && std::memchr(text.data(), '"', text.size())) {
            chunk.whole_file = true;
            return chunk;
        }
        try {
            CsvOptions own = options;
            own.warnings = nullptr;
            Reader reader(own, text.size());
            const char* const begin = text.data();
            const char* const end = begin + text.size();
            reader.estimate_rows(begin, end);
            std::vector<std::string> unique = names;
            reader.unique_names(unique, std::string(), 1);  // (no warnings: the file's merge tells them)
            const std::vector<std::size_t> slots = reader.add_file(unique, std::string());
            std::size_t end_line = 1;
            chunk.rows = reader.read_body(unique, slots, begin, end, 1, &chunk.steps, &end_line);
            chunk.lines = end_line - 1;
            chunk.columns.reserve(reader.columns_.size());
            for (Col& col : reader.columns_) chunk.columns.push_back(std::move(col.b));
        } catch (...) {
            chunk = Chunk{};
            chunk.whole_file = true;
        }
        return chunk;
    }

    // Takes in the chunks of one file (in order; the header named `names` on `header_line`, the
    // data starting on `data_line`) exactly as read() takes in the whole file: the same columns,
    // types, warnings and errors. Returns false, with nothing taken in, when the chunks cannot
    // show that: a chunk that asks for the whole file, or a column whose cells read as one kind
    // in one chunk and another kind in another (read as a whole, the file would turn it text).
    bool merge_chunks(std::vector<Chunk>& chunks, std::vector<std::string> names, const std::string& source,
                      std::size_t header_line, std::size_t data_line, std::size_t bytes, Steps* row_lines,
                      std::size_t& rows_read) {
        const std::size_t ncol = names.size();
        std::vector<Kind> kinds(ncol, Kind::none);
        std::vector<std::size_t> text_lines(ncol, 0);  // first text cell of each column in the file
        std::vector<std::size_t> first_lines(chunks.size());
        std::size_t rows = 0;
        for (std::size_t j = 0, line = data_line; j < chunks.size(); ++j) {
            const Chunk& chunk = chunks[j];
            if (chunk.whole_file || chunk.columns.size() != ncol) return false;
            first_lines[j] = line;
            for (std::size_t c = 0; c < ncol; ++c) {
                const Builder& b = chunk.columns[c];
                const Kind k = b.file_kind();
                if (k == Kind::none) continue;
                if (kinds[c] != Kind::none && kinds[c] != k) return false;
                kinds[c] = k;
                if (!text_lines[c] && b.first_text_line) text_lines[c] = line + b.first_text_line - 1;
            }
            line += chunk.lines;
            rows += chunk.rows;
        }

        unique_names(names, source, header_line);
        if (!estimated_ && rows > 0) {
            estimated_ = true;
            const double per_row = static_cast<double>(bytes) / static_cast<double>(rows);
            estimate_ = static_cast<std::size_t>(static_cast<double>(total_bytes_) / per_row * 1.1) + 16;
        }
        const std::vector<std::size_t> slots = add_file(names, source);
        const std::size_t file_number = sources_.size() - 1;
        for (std::size_t c = 0; c < ncol; ++c) {
            const Col& col = columns_[slots[c]];
            if (kinds[c] != Kind::none && col.kind != Kind::none && kinds[c] != col.kind)
                conflict(col, c, kinds[c], text_lines[c], source);
        }
        for (std::size_t c = 0; c < ncol; ++c) {
            Col& col = columns_[slots[c]];
            if (col.kind == Kind::none && kinds[c] != Kind::none) {
                col.kind = kinds[c];
                col.kind_source = file_number;
                col.kind_line = text_lines[c];
            }
        }

        // The cells, column by column (columns are independent: two workers share them out).
        const auto take_columns = [&](std::size_t from, std::size_t step) {
            for (std::size_t c = from; c < ncol; c += step) {
                Builder& b = columns_[slots[c]].b;
                for (std::size_t j = 0; j < chunks.size(); ++j) {
                    Builder& part = chunks[j].columns[c];
                    if (part.odd_line) part.odd_line += first_lines[j] - 1;
                    b.append(std::move(part), file_number);
                }
            }
        };
        if (ncol > 1 && rows >= (std::size_t(1) << 16)) {
            base::parallel_for(2, [&](std::size_t from) { take_columns(from, 2); });
        } else {
            take_columns(0, 1);
        }
        std::vector<std::uint8_t> present(columns_.size(), 0);
        for (auto s : slots) present[s] = 1;
        for (std::size_t s = 0; s < columns_.size(); ++s)
            if (!present[s]) columns_[s].b.add_missing(rows);
        rows_ += rows;

        if (row_lines) {
            row_lines->clear();
            std::size_t before = 0;
            for (std::size_t j = 0; j < chunks.size(); ++j) {
                for (const auto& [row, line] : chunks[j].steps) {
                    const std::size_t r = before + row, l = first_lines[j] + line - 1;
                    // (A step that only continues the one before is no step.)
                    if (!row_lines->empty() && row_lines->back().second + (r - row_lines->back().first) == l) continue;
                    row_lines->push_back({r, l});
                }
                before += chunks[j].rows;
            }
        }
        chunks.clear();
        rows_read = rows;
        return true;
    }

    Table finish() {
        if (options_.warnings) odd_value_warnings();
        std::vector<Column> columns;
        columns.reserve(columns_.size());
        for (auto& col : columns_) columns.push_back(col.b.finish(std::move(col.name)));
        return Table(std::move(columns));
    }

private:
    struct Col {
        std::string name;
        Builder b;
        Kind kind = Kind::none;       // what the earlier files held
        std::size_t kind_source = 0;  // the first file that decided it
        std::size_t kind_line = 0;    // its first text cell, for text
    };

    // A repeated name gets ".1", ".2", ... (the first free one); the first column of a name keeps
    // it, and a warning tells which column is used. Linear in the number of columns.
    void unique_names(std::vector<std::string>& names, const std::string& source, std::size_t header_line) {
        std::unordered_set<std::string> all(names.begin(), names.end());
        std::unordered_map<std::string, std::size_t> first;  // name -> its first column
        std::unordered_map<std::string, int> next;          // name -> the next suffix to try
        for (std::size_t c = 0; c < names.size(); ++c) {
            auto [it, added] = first.emplace(names[c], c);
            if (added) continue;
            if (options_.warnings && next.find(names[c]) == next.end())
                options_.warnings->push_back(source + ": line " + std::to_string(header_line) + ": column " +
                                             std::to_string(c + 1) + " repeats the name " + quote_name(names[c]) +
                                             " of column " + std::to_string(it->second + 1) +
                                             "; column " + std::to_string(it->second + 1) + " is the one used");
            int& k = next.emplace(names[c], 1).first->second;
            for (;; ++k) {
                std::string alt = names[c] + "." + std::to_string(k);
                if (all.insert(alt).second) {
                    first.emplace(alt, c);
                    names[c] = std::move(alt);
                    ++k;
                    break;
                }
            }
        }
    }

    // Rows to reserve for: all bytes to read over the bytes per line of a sample.
    void estimate_rows(const char* p, const char* end) {
        estimated_ = true;
        const std::size_t sample = std::min<std::size_t>(static_cast<std::size_t>(end - p), 1 << 16);
        const std::size_t lines = static_cast<std::size_t>(std::count(p, p + sample, '\n')) + 1;
        const double per_line = static_cast<double>(sample) / static_cast<double>(lines);
        estimate_ = static_cast<std::size_t>(static_cast<double>(total_bytes_) / std::max(per_line, 1.0) * 1.1) + 16;
    }

    // `first_text_line`: the first text cell of the column in the file being read (0: none).
    [[noreturn]] void conflict(const Col& col, std::size_t position, Kind now, std::size_t first_text_line,
                               const std::string& source) const {
        if (now == Kind::text && first_text_line)
            throw CsvError(source + ": line " + std::to_string(first_text_line) + ", column " +
                           std::to_string(position + 1) + " (" + quote_name(col.name) + "): " +
                           std::string(kind_text(now)) +
                           " in a column that holds " + std::string(kind_text(col.kind)) + " in " +
                           sources_[col.kind_source]);
        std::string where = sources_[col.kind_source];
        if (col.kind == Kind::text && col.kind_line) where += " (line " + std::to_string(col.kind_line) + ")";
        throw CsvError(source + ": column " + std::to_string(position + 1) + " (" + quote_name(col.name) + ") holds " +
                       std::string(kind_text(now)) + ", but " + std::string(kind_text(col.kind)) +
                       " in " + where);
    }

    // The data rows of one file; returns how many.
    std::size_t read_rows(const char* p, const char* end, std::size_t line, const std::string& source,
                          const std::vector<std::string>& names, const std::vector<std::size_t>& slots,
                          Steps* row_lines, std::size_t* end_line) {
        return options_.empty_as_text ? read_rows<true>(p, end, line, source, names, slots, row_lines, end_line)
                                      : read_rows<false>(p, end, line, source, names, slots, row_lines, end_line);
    }

    template <bool eat>
    std::size_t read_rows(const char* p, const char* end, std::size_t line, const std::string& source,
                          const std::vector<std::string>& names, const std::vector<std::size_t>& slots,
                          Steps* row_lines, std::size_t* end_line) {
        const std::size_t ncol = names.size();
        std::vector<Builder*> builders(ncol);
        for (std::size_t c = 0; c < ncol; ++c) builders[c] = &columns_[slots[c]].b;
        std::string scratch;
        std::size_t n = 0;
        while (true) {
            skip_blank_lines(p, end, line);
            if (p >= end) break;
            const char* const record = p;
            const std::size_t record_line = line;
            if (row_lines && (row_lines->empty() ||
                              row_lines->back().second + (n - row_lines->back().first) != record_line))
                row_lines->push_back({n, record_line});
            std::size_t c = 0;
            try {
                for (;; ++c) {
                    if (p < end && *p == '"') {
                        std::string_view cell = read_quoted(p, end, line, scratch, source, record_line, c + 1);
                        builders[c]->add(cell, eat, record_line);
                    } else {
                        p = builders[c]->template consume<eat>(p, end, record_line);
                    }
                    const bool more = p < end && *p == ',';
                    if (more && c + 1 < ncol) {
                        ++p;
                        continue;
                    }
                    if (more || c + 1 < ncol) ragged(record, end, record_line, source, names);
                    break;
                }
            } catch (const BadCell& bad) {
                throw CsvError(source + ": line " + std::to_string(record_line) + ", column " +
                               std::to_string(c + 1) + " (" + quote_name(names[c]) + "): " +
                               (bad.problem == Bytes::nul ? "binary content (a NUL byte), not CSV text"
                                                          : "invalid UTF-8"));
            }
            skip_line_end(p, end);
            ++line;
            ++n;
        }
        if (end_line) *end_line = line;
        return n;
    }

    [[noreturn]] static void ragged(const char* record, const char* end, std::size_t line,
                                    const std::string& source, const std::vector<std::string>& names) {
        std::size_t l = line;
        const std::size_t cells = read_record(record, end, l, source).size();
        const std::size_t ncol = names.size();
        if (cells > ncol)
            throw CsvError(source + ": line " + std::to_string(line) + ", column " + std::to_string(ncol + 1) +
                           ": the row has " + std::to_string(cells) + " cells, the header " +
                           std::to_string(ncol) + " columns");
        throw CsvError(source + ": line " + std::to_string(line) + ", column " + std::to_string(cells + 1) +
                       " (" + quote_name(names[std::min(cells, ncol - 1)]) + "): the row has " +
                       std::to_string(cells) + " cells, the header " + std::to_string(ncol) + " columns");
    }

    // One warning per number column that holds a not-a-number marker or a number that is not
    // finite: the values are kept (missing, infinite), but a count of "inf" is worth a word.
    void odd_value_warnings() const {
        for (const Col& col : columns_) {
            const Builder& b = col.b;
            if (!b.odd_line || (b.state != State::whole && b.state != State::real)) continue;
            const bool marker = is_missing_marker(b.odd_text);
            options_.warnings->push_back(sources_[b.odd_file] + ": line " + std::to_string(b.odd_line) +
                                         ": column " + quote_name(col.name) + " holds " + quote_name(b.odd_text) +
                                         (marker ? ", read as a missing value" : ", read as a number that is not finite") +
                                         " (the first such cell of the column)");
        }
    }

    CsvOptions options_;
    std::size_t total_bytes_;
    bool estimated_ = false;
    std::size_t estimate_ = 0;
    std::size_t rows_ = 0;
    std::vector<Col> columns_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<std::string> sources_;
};

// ---------------------------------------------------------------------------------------------
// Large files in chunks: the data of a file is cut into stretches of about chunk_bytes at line
// ends ('\n'), and workers read the stretches at the same time, each into a buffer of its own.
// A cut is safe only where no quoted cell spans it: a stretch holding a quote sends its whole
// file back to the reading in one piece, as does anything out of the ordinary (see Chunk).

constexpr std::size_t kChunkBytes = std::size_t(1) << 20;

// What the first block of a file tells before its data is read. `chunks` stays empty when the
// file is to be read in one piece (small, odd in any way: the reading in one piece then tells
// what is wrong, with the usual message).
struct FileHead {
    int fd = -1;
    std::size_t size = 0;
    std::size_t data_start = 0;  // byte offset of the first line after the header
    std::size_t header_line = 0, data_line = 0;
    std::vector<std::string> names;  // as written
    std::vector<std::size_t> chunks;  // byte offset where each chunk's stretch nominally starts

    FileHead() = default;
    FileHead(const FileHead&) = delete;
    FileHead& operator=(const FileHead&) = delete;
    FileHead(FileHead&& o) noexcept { *this = std::move(o); }
    FileHead& operator=(FileHead&& o) noexcept {
        std::swap(fd, o.fd);
        size = o.size;
        data_start = o.data_start;
        header_line = o.header_line;
        data_line = o.data_line;
        names = std::move(o.names);
        chunks = std::move(o.chunks);
        return *this;
    }
    ~FileHead() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads bytes [offset, offset + n) of the file (fewer at its end) into `out` from out[used] on;
// `used` grows by what was read. `out` only grows, so a reused buffer is not cleared again.
// False on a read error.
bool read_bytes(int fd, std::size_t offset, std::size_t n, std::vector<char>& out, std::size_t& used) {
    if (out.size() < used + n) out.resize(std::max(used + n, out.size() + out.size() / 2));
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out.data() + used + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    used += got;
    return true;
}

FileHead file_head(const std::filesystem::path& file, std::size_t chunk_bytes) {
    FileHead head;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return head;
    head.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (head.fd < 0) return head;
    struct stat st {};
    if (::fstat(head.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return head;
    head.size = static_cast<std::size_t>(st.st_size);
    if (head.size <= 2 * chunk_bytes) return head;  // not worth cutting
    std::vector<char> block;
    std::size_t got = 0;
    if (!read_bytes(head.fd, 0, std::min<std::size_t>(head.size, 1 << 16), block, got)) return head;
    std::string_view text(block.data(), got);
    if (text.find('\0') != std::string_view::npos) return head;
    std::size_t skipped = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
        skipped = 3;
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    std::size_t line = 1;
    skip_blank_lines(p, end, line);
    const char* const line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!line_end || std::memchr(p, '"', static_cast<std::size_t>(line_end - p)))
        return head;  // the header is not one plain line within the block
    head.header_line = line;
    head.names = read_record(p, end, line, "");
    for (const std::string& name : head.names)
        if (check_bytes(name) != Bytes::fine) return head;
    head.data_line = line;
    head.data_start = skipped + static_cast<std::size_t>(p - text.data());
    for (std::size_t at = head.data_start; at < head.size; at += chunk_bytes) head.chunks.push_back(at);
    return head;
}

// The whole lines of chunk `j` of a file: those that start in [chunks[j], chunks[j + 1]), a line
// starting at the data's start or after a '\n'. Read into `buffer`; empty on a read error,
// which `failed` then tells.
std::string_view chunk_text(const FileHead& head, std::size_t j, std::vector<char>& buffer, bool& failed) {
    failed = false;
    const std::size_t from = head.chunks[j];
    const std::size_t to = j + 1 < head.chunks.size() ? head.chunks[j + 1] : head.size;
    const std::size_t base = j == 0 ? from : from - 1;  // (the byte before, to see a line end there)
    std::size_t used = 0;  // bytes of the buffer read: those of [base, base + used)
    if (!read_bytes(head.fd, base, std::min(head.size, to + 4096) - base, buffer, used)) {
        failed = true;
        return {};
    }
    // The first line start at or after `at`: after the first '\n' from at - 1 on.
    const auto line_start = [&](std::size_t at) -> std::size_t {
        if (at >= head.size) return head.size;
        for (std::size_t look = at - 1;;) {
            const char* const seen = buffer.data() + (look - base);
            if (const void* nl = std::memchr(seen, '\n', base + used - look))
                return look + static_cast<std::size_t>(static_cast<const char*>(nl) - seen) + 1;
            const std::size_t have = base + used;
            if (have >= head.size) return head.size;
            look = have;
            if (!read_bytes(head.fd, have, std::min<std::size_t>(head.size - have, 1 << 16), buffer, used)) {
                failed = true;
                return head.size;
            }
            if (base + used == have) {  // the file is shorter than it was: read it in one piece
                failed = true;
                return head.size;
            }
        }
    };
    const std::size_t first = j == 0 ? from : line_start(from);
    if (failed || first >= to) return {};
    const std::size_t last = line_start(to);
    if (failed || last > base + used) {
        failed = true;
        return {};
    }
    return std::string_view(buffer.data() + (first - base), last - first);
}

// The files read as tasks of the executor: a small file as a whole, a large one in chunks. Jobs
// are queued in file order, 2 x `workers` ahead of the file being merged, and merged in file
// order here: the same table, warnings and first failure as reading the files one after the
// other.
Table read_in_parallel(std::span<const std::filesystem::path> files, const CsvOptions& options,
                       std::size_t workers, Reader& reader, std::vector<FileRows>* origins) {
    constexpr std::size_t whole = std::numeric_limits<std::size_t>::max();
    const std::size_t chunk_bytes = options.chunk_bytes ? options.chunk_bytes : kChunkBytes;
    struct Job {
        std::size_t file, chunk;  // chunk: `whole` for the file in one piece
    };
    std::vector<FileHead> heads(files.size());
    std::vector<Job> jobs;
    std::vector<std::size_t> first_job(files.size() + 1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        heads[i] = file_head(files[i], chunk_bytes);
        first_job[i] = jobs.size();
        if (heads[i].chunks.empty()) jobs.push_back({i, whole});
        for (std::size_t j = 0; j < heads[i].chunks.size(); ++j) jobs.push_back({i, j});
    }
    first_job[files.size()] = jobs.size();

    struct Result {
        Reader::Part part;
        Reader::Chunk chunk;
    };
    std::vector<Result> results(jobs.size());
    // The chunk texts' buffers, reused from chunk to chunk (one per task running at once).
    std::mutex buffers_mutex;
    std::vector<std::vector<char>> buffers;
    const auto run_job = [&](std::size_t j) {
        std::vector<char> buffer;
        {
            std::lock_guard lock(buffers_mutex);
            if (!buffers.empty()) {
                buffer = std::move(buffers.back());
                buffers.pop_back();
            }
        }
        Result r;
        const Job job = jobs[j];
        try {
            if (job.chunk == whole) {
                r.part = Reader::read_part(files[job.file], options);
            } else {
                bool failed = false;
                const std::string_view text = chunk_text(heads[job.file], job.chunk, buffer, failed);
                if (failed) r.chunk.whole_file = true;
                else r.chunk = Reader::read_chunk(text, heads[job.file].names, options);
            }
        } catch (...) {
            r = Result{};
            r.part.error = std::current_exception();
            r.chunk.whole_file = true;
        }
        results[j] = std::move(r);
        std::lock_guard lock(buffers_mutex);
        buffers.push_back(std::move(buffer));
    };
    // The jobs of each file form a group, waited for (and helped with) when the file is merged.
    // Jobs are queued in file order, a few ahead of the file being merged.
    std::vector<std::unique_ptr<base::TaskGroup>> file_jobs;
    for (std::size_t i = 0; i < files.size(); ++i) file_jobs.push_back(std::make_unique<base::TaskGroup>());
    std::size_t queued = 0;
    const auto allow = [&](std::size_t upto) {
        for (; queued < std::min(upto, jobs.size()); ++queued)
            file_jobs[jobs[queued].file]->run([&run_job, j = queued] { run_job(j); });
    };
    const std::size_t ahead = 2 * workers;
    allow(first_job[1] + ahead);

    std::size_t first_row = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        allow(first_job[i + 1] + ahead);
        file_jobs[i]->wait();  // the jobs catch their own failures
        FileRows rows{files[i], first_row, 0, {}};
        if (heads[i].chunks.empty()) {
            Reader::Part part = std::move(results[first_job[i]].part);
            rows.steps = std::move(part.steps);
            rows.rows = reader.merge(std::move(part));
        } else {
            std::vector<Reader::Chunk> chunks;
            chunks.reserve(first_job[i + 1] - first_job[i]);
            for (std::size_t j = first_job[i]; j < first_job[i + 1]; ++j) chunks.push_back(std::move(results[j].chunk));
            const FileHead& head = heads[i];
            if (!reader.merge_chunks(chunks, head.names, files[i].string(), head.header_line, head.data_line,
                                     head.size, &rows.steps, rows.rows)) {
                chunks.clear();
                FileBytes bytes(files[i]);
                rows.rows = reader.read(bytes.view(), files[i].string(), &rows.steps);
            }
        }
        first_row += rows.rows;
        if (origins) origins->push_back(std::move(rows));
    }
    return reader.finish();
}

}  // namespace

Table read_csv_text(std::string_view content, std::string_view source, const CsvOptions& options) {
    Reader reader(options, content.size());
    reader.read(content, std::string(source), nullptr);
    return reader.finish();
}

Table read_csv(const std::filesystem::path& file, const CsvOptions& options) {
    try {
        FileBytes bytes(file);
        Reader reader(options, bytes.view().size());
        reader.read(bytes.view(), file.string(), nullptr);
        return reader.finish();
    } catch (const std::bad_alloc&) {
        throw CsvError("out of memory reading '" + file.string() + "'");
    }
}

Table read_csv_files(std::span<const std::filesystem::path> files, const CsvOptions& options,
                     std::vector<FileRows>* origins) {
    std::size_t total = 0;
    for (const auto& f : files) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(f, ec);
        if (!ec) total += static_cast<std::size_t>(size);
    }
    Reader reader(options, total);
    if (origins) origins->clear();
    const std::size_t workers = options.threads ? options.threads : base::Executor::current().concurrency();
    if (workers > 1) {
        try {
            return read_in_parallel(files, options, workers, reader, origins);
        } catch (const std::bad_alloc&) {
            throw CsvError("out of memory building the table of the files read");
        }
    }
    std::size_t first_row = 0;
    const std::filesystem::path* current = nullptr;
    try {
        for (const auto& file : files) {
            current = &file;
            FileBytes bytes(file);
            FileRows rows{file, first_row, 0, {}};
            rows.rows = reader.read(bytes.view(), file.string(), &rows.steps);
            first_row += rows.rows;
            if (origins) origins->push_back(std::move(rows));
        }
        current = nullptr;
        return reader.finish();
    } catch (const std::bad_alloc&) {
        throw CsvError(current ? "out of memory reading '" + current->string() + "'"
                               : std::string("out of memory building the table of the files read"));
    }
}

std::size_t FileRows::line_of(std::size_t row) const {
    auto it = std::upper_bound(steps.begin(), steps.end(), row,
                               [](std::size_t r, const std::pair<std::size_t, std::size_t>& s) { return r < s.first; });
    if (it == steps.begin()) return 0;
    --it;
    return it->second + (row - it->first);
}

}  // namespace vesiq::table
