/*
 * Stores one table column as a name plus a shared, copy-on-write variant of cells: doubles with
 * NaN as missing, whole numbers in the narrowest of 1, 2, 4 or 8 bytes, three-valued booleans, or
 * texts coded into a dictionary with 1, 2 or 4-byte codes. Narrow whole cells mark a missing cell
 * with the width's smallest number and text codes with the width's largest, while 8-byte whole
 * cells carry a separate flag mask. Writes that a width cannot hold first widen the whole vector
 * (WholeData::widen_to, TextData::widen_for), and cell writes reach the cells through data(),
 * which clones them while another Column still shares them. Factories build columns from plain
 * vectors, and take, select, reorder and append move rows between columns of matching or
 * convertible types.
 */
#include "table/column.hpp"

#include "table/large_vector.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace vesiq::table {

namespace {

// Marks a missing real cell; whole and boolean missing cells also read as this when taken as
// numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies the values at the given rows, in order, and rows may repeat. There is no bounds check
// here, because take checks every index first.
template <class T>
std::vector<T> gather(const std::vector<T>& values, std::span<const std::size_t> rows) {
    std::vector<T> out;
    out.reserve(rows.size());
    for (std::size_t r : rows) out.push_back(values[r]);
    return out;
}

// Keeps the values whose flag is nonzero, in order. keep needs at least values.size() entries, and
// select checks that the sizes are equal.
template <class T>
std::vector<T> keep_flagged(const std::vector<T>& values, std::span<const std::uint8_t> keep) {
    std::vector<T> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (keep[i]) out.push_back(values[i]);
    return out;
}

// Rebuilds values so that position i holds the old element order[i]. It expects order to be a
// permutation of the rows, which reorder checks.
template <class T>
void reorder_vector(std::vector<T>& values, std::span<const std::size_t> order) {
    std::vector<T> out;
    reserve_large(out, order.size());
    for (std::size_t r : order) out.push_back(std::move(values[r]));
    values = std::move(out);
}

// Shortest round-trip text of v, with ".0" added when the result has no point, no exponent and no
// letters: 150 -> "150.0", 0.1 -> "0.1", 1e22 -> "1e+22", NaN -> "nan".
std::string real_text(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".eni") == std::string::npos) s += ".0";
    return s;
}

// The missing marker of a text code width: the type's largest number.
template <class C>
constexpr C missing_code_of() {
    // Gives 255, 65535 or 4294967295 for 1, 2 and 4-byte codes; TextCells::missing_code is
    // rewritten to and from this marker whenever codes change width.
    return std::numeric_limits<C>::max();
}

// Code width (as an index: 0, 1, 2 for 1, 2, 4 bytes) that numbers a dictionary of n texts
// below the missing marker.
std::size_t code_width_index(std::size_t n) {
    // Codes 0..n-1 must stay below the marker, so up to 255 texts fit one byte (codes 0..254,
    // marker 255), and 256 texts need two bytes.
    if (n <= UINT8_MAX) return 0;
    if (n <= UINT16_MAX) return 1;
    return 2;
}

// The missing marker of a narrow width: the type's smallest number.
template <class T>
constexpr T missing_marker() {
    // For the narrow widths this is -128, -32768 or -2147483648. Eight-byte cells use a separate
    // mask instead.
    return std::numeric_limits<T>::min();
}

// The width index of a cell type (0..3 for 1, 2, 4, 8 bytes).
template <class T>
constexpr std::size_t values_width_index() {
    // Matches the index whole_width_index returns, so whole_narrow can compare a vector's width
    // with the narrowest width its values need.
    return sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : sizeof(T) == 4 ? 2 : 3;
}

}  // namespace

// Narrowest width index for the range [lo, hi]. The lower bound is strict because each narrow
// width's smallest number is reserved as the missing marker: [-127, 127] -> 0, while lo = -128 ->
// 1 and hi = 128 -> 1.
std::size_t whole_width_index(std::int64_t lo, std::int64_t hi) {
    if (lo > INT8_MIN && hi <= INT8_MAX) return 0;
    if (lo > INT16_MIN && hi <= INT16_MAX) return 1;
    if (lo > INT32_MIN && hi <= INT32_MAX) return 2;
    return 3;
}

// Copies every cell into a full-width vector, one entry per row, as the view reads it.
std::vector<std::int64_t> WholeCells::values() const {
    std::vector<std::int64_t> out(size_);
    for (std::size_t i = 0; i < size_; ++i) out[i] = (*this)[i];
    return out;
}

// Expands the missing state into one 0/1 byte per row, whichever form the current width stores it
// in.
std::vector<std::uint8_t> WholeCells::missing_flags() const {
    std::vector<std::uint8_t> out(size_);
    for (std::size_t i = 0; i < size_; ++i) out[i] = missing(i) ? 1 : 0;
    return out;
}

std::size_t Column::WholeData::size() const {
    return std::visit([](const auto& v) { return v.size(); }, values);
}

// The view points into the current vector, so a view taken before a widening, append or resize
// must not be used after it.
WholeCells Column::WholeData::cells() const {
    return std::visit(
        [&](const auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            return WholeCells(v.data(), sizeof(T), missing.data(), v.size());
        },
        values);
}

// Rebuilds the cells at a wider width, turning narrow missing markers into the new width's marker,
// or into mask flags when going to 8 bytes. Asking for the current or a narrower width does
// nothing, so cells never narrow here.
void Column::WholeData::widen_to(std::size_t width_index) {
    if (width_index <= values.index()) return;
    // old is read throughout the copy, so values is replaced only at the end, after the last read.
    const WholeCells old = cells();
    const std::size_t n = old.size();
    const auto fill = [&]<class T>(std::vector<T>& out) {
        reserve_large(out, n);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(old.missing(i) ? missing_marker<T>() : static_cast<T>(old[i]));
    };
    // Index 0 never reaches this switch, since any width above the current one is at least 1.
    decltype(values) wider;
    switch (width_index) {
        case 1: fill(wider.emplace<1>()); break;
        case 2: fill(wider.emplace<2>()); break;
        // At 8 bytes each value is copied as read and the missing state moves into a fresh mask.
        // Narrow targets leave missing untouched.
        default: {
            auto& out = wider.emplace<3>();
            reserve_large(out, n);
            Mask flags;
            reserve_large(flags, n);
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(old[i]);
                flags.push_back(old.missing(i) ? 1 : 0);
            }
            missing = std::move(flags);
            break;
        }
    }
    values = std::move(wider);
}

// Widens first to the narrowest width that holds value, so the cast cannot wrap. In a one-byte
// column, 200 moves every cell to two bytes, and so does -128, the one-byte marker. At 8 bytes the
// row's flag is cleared so the cell counts as present.
void Column::WholeData::set(std::size_t row, std::int64_t value) {
    widen_to(whole_width_index(value, value));
    std::visit(
        [&](auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            v[row] = static_cast<T>(value);
        },
        values);
    if (values.index() == 3) missing[row] = 0;
}

// Narrow widths store the marker in the cell itself. Eight-byte cells get value 0 plus a set flag,
// the same form narrowest produces. The width never changes here.
void Column::WholeData::set_missing(std::size_t row) {
    std::visit(
        [&](auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                v[row] = 0;
                missing[row] = 1;
            } else {
                v[row] = missing_marker<T>();
            }
        },
        values);
}

// New rows are missing: marker cells for narrow widths, or 0 with a set flag at 8 bytes. Shrinking
// drops trailing rows and their flags.
void Column::WholeData::resize(std::size_t rows) {
    std::visit(
        [&](auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                v.resize(rows, 0);
                missing.resize(rows, 1);
            } else {
                v.resize(rows, missing_marker<T>());
            }
        },
        values);
}

// Widens this to at least other's width, then appends other's cells converted to this width, with
// missing cells as this width's marker or flag. A wider destination stays wide: one-byte cells
// appended to a four-byte column are stored in four bytes.
void Column::WholeData::append(const WholeData& other) {
    widen_to(other.values.index());
    const WholeCells o = other.cells();
    std::visit(
        [&](auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            v.reserve(v.size() + o.size());
            if constexpr (std::is_same_v<T, std::int64_t>) {
                missing.reserve(v.size() + o.size());
                for (std::size_t i = 0; i < o.size(); ++i) {
                    v.push_back(o[i]);
                    missing.push_back(o.missing(i) ? 1 : 0);
                }
            } else {
                for (std::size_t i = 0; i < o.size(); ++i)
                    v.push_back(o.missing(i) ? missing_marker<T>() : static_cast<T>(o[i]));
            }
        },
        values);
}

// Picks the width from the range of present cells only, so missing cells never force a wider
// width. An empty or all-missing input keeps lo = hi = 0 and gets one byte. Example: {5, missing,
// -300} spans [-300, 5], gets two bytes, and its missing row is stored as -32768.
Column::WholeData Column::WholeData::narrowest(std::vector<std::int64_t>&& values, Mask&& missing) {
    std::int64_t lo = 0, hi = 0;
    bool any = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (missing[i]) continue;
        lo = any ? std::min(lo, values[i]) : values[i];
        hi = any ? std::max(hi, values[i]) : values[i];
        any = true;
    }
    WholeData d;
    const auto fill = [&]<class T>(std::vector<T>& out) {
        reserve_large(out, values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            out.push_back(missing[i] ? missing_marker<T>() : static_cast<T>(values[i]));
    };
    switch (whole_width_index(lo, hi)) {
        case 0: fill(d.values.emplace<0>()); break;
        case 1: fill(d.values.emplace<1>()); break;
        case 2: fill(d.values.emplace<2>()); break;
        // At 8 bytes the input vectors are moved in rather than copied, and values under set flags
        // are zeroed to match set_missing.
        default: {
            auto& out = d.values.emplace<3>(std::move(values));
            d.missing = std::move(missing);
            for (std::size_t i = 0; i < out.size(); ++i)
                if (d.missing[i]) out[i] = 0;
            break;
        }
    }
    return d;
}

// Readable name for error messages; "?" covers values outside the enumeration.
std::string_view type_name(ColumnType type) {
    switch (type) {
        case ColumnType::real: return "real";
        case ColumnType::whole: return "whole number";
        case ColumnType::boolean: return "boolean";
        case ColumnType::text: return "text";
    }
    return "?";
}

// Every cell starts missing: NaN, Truth::missing, or the whole and text forms that their resize
// sets.
Column::Column(std::string name, ColumnType type, std::size_t rows) : name_(std::move(name)) {
    switch (type) {
        case ColumnType::real: data_ = std::make_shared<Data>(std::vector<double>(rows, kNaN)); break;
        case ColumnType::whole: {
            WholeData d;
            d.resize(rows);
            data_ = std::make_shared<Data>(std::move(d));
            break;
        }
        case ColumnType::boolean: data_ = std::make_shared<Data>(std::vector<Truth>(rows, Truth::missing)); break;
        case ColumnType::text: {
            TextData d;
            d.resize(rows);
            data_ = std::make_shared<Data>(std::move(d));
            break;
        }
    }
}

// The moved-from column gets the shared empty cells rather than a null pointer. A default Data
// holds its first alternative, the real vector, so the moved-from column reads as an empty real
// column.
Column::Column(Column&& other) noexcept
    : name_(std::move(other.name_)), data_(std::exchange(other.data_, no_cells())) {}

// A self-move leaves the column unchanged; otherwise this works like the move constructor.
Column& Column::operator=(Column&& other) noexcept {
    if (this != &other) {
        name_ = std::move(other.name_);
        data_ = std::exchange(other.data_, no_cells());
    }
    return *this;
}

// One empty Data is shared by all moved-from columns. The static holds its own reference, so any
// column holding it sees a use_count above 1. data() therefore clones before writing, and these
// cells never change.
const std::shared_ptr<Column::Data>& Column::no_cells() {
    static const std::shared_ptr<Data> empty = std::make_shared<Data>();
    return empty;
}

// Copy-on-write: while columns share data_, the first write through one of them clones the cells,
// so the other keeps its values. Non-const accessors clone even when the caller only reads.
Column::Data& Column::data() {
    if (data_.use_count() > 1) data_ = std::make_shared<Data>(*data_);
    return *data_;
}

std::size_t Column::TextData::size() const {
    return std::visit([](const auto& v) { return v.size(); }, codes);
}

// The view points into the code vector and the dictionary, so it must not be used after the codes
// widen.
TextCells Column::TextData::cells() const {
    return std::visit(
        [&](const auto& v) {
            using C = typename std::decay_t<decltype(v)>::value_type;
            return TextCells(&dictionary, v.data(), sizeof(C), v.size());
        },
        codes);
}

// Makes the codes wide enough for dictionary_size texts and converts the old missing marker to the
// new one; codes never narrow here. More than 4294967295 texts is rejected, because the four-byte
// marker must stay free.
void Column::TextData::widen_for(std::size_t dictionary_size) {
    if (dictionary_size > std::size_t(UINT32_MAX))
        throw TableError("a text column holds more than 4294967295 distinct texts");
    const std::size_t want = code_width_index(dictionary_size);
    if (want <= codes.index()) return;
    const TextCells old = cells();
    const auto widen = [&](auto wide) {
        using C = typename decltype(wide)::value_type;
        reserve_large(wide, old.size());
        for (std::size_t i = 0; i < old.size(); ++i) {
            const std::uint32_t k = old.code(i);
            // The view reports a missing cell as missing_code whatever the width, so the marker is
            // rewritten for the new width, never cast.
            wide.push_back(k == TextCells::missing_code ? missing_code_of<C>() : static_cast<C>(k));
        }
        codes = std::move(wide);
    };
    if (want == 1) widen(std::vector<std::uint16_t>());
    else widen(std::vector<std::uint32_t>());
}

// Stores code at the current width without widening. Callers make room first, as code_of does, so
// the cast cannot collide with the marker.
void Column::TextData::set(std::size_t row, std::uint32_t code) {
    std::visit(
        [&](auto& v) {
            using C = typename std::decay_t<decltype(v)>::value_type;
            v[row] = code == TextCells::missing_code ? missing_code_of<C>() : static_cast<C>(code);
        },
        codes);
}

// New rows get the missing marker of the current width.
void Column::TextData::resize(std::size_t rows) {
    std::visit(
        [&](auto& v) {
            using C = typename std::decay_t<decltype(v)>::value_type;
            v.resize(rows, missing_code_of<C>());
        },
        codes);
}

// Narrows 32-bit codes to the width the current dictionary size needs, so dictionary must be set
// before this call. Example: 300 texts give two-byte codes. In the narrowing cases wide is emptied
// and its memory released; at four bytes it is moved in.
void Column::TextData::assign(std::vector<std::uint32_t>&& wide) {
    const auto narrow = [&](auto out) {
        using C = typename decltype(out)::value_type;
        reserve_large(out, wide.size());
        for (std::uint32_t k : wide) out.push_back(k == TextCells::missing_code ? missing_code_of<C>() : static_cast<C>(k));
        codes = std::move(out);
        std::vector<std::uint32_t>().swap(wide);
    };
    switch (code_width_index(dictionary.size())) {
        case 0: narrow(std::vector<std::uint8_t>()); break;
        case 1: narrow(std::vector<std::uint16_t>()); break;
        default: codes = std::move(wide); break;
    }
}

// Returns the code of text, adding it to the dictionary when it is new. The index can lag the
// dictionary, because factories and take set the dictionary directly, so the missing entries are
// indexed first. Before a new text is added the codes widen: the 256th text gets code 255, the
// one-byte marker, so widen_for(256) moves to two bytes first.
std::uint32_t Column::TextData::code_of(std::string_view text) {
    if (index.size() < dictionary.size()) {
        index.reserve(dictionary.size());
        for (std::size_t i = index.size(); i < dictionary.size(); ++i)
            index.emplace(dictionary[i], static_cast<std::uint32_t>(i));
    }
    auto it = index.find(std::string(text));
    if (it != index.end()) return it->second;
    const auto code = static_cast<std::uint32_t>(dictionary.size());
    widen_for(dictionary.size() + 1);
    dictionary.emplace_back(text);
    index.emplace(dictionary.back(), code);
    return code;
}

// Takes values as given; NaN cells count as missing.
Column Column::real(std::string name, std::vector<double> values) {
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(values));
    return c;
}

// An empty mask means no cell is missing; otherwise the mask must match values in length.
// narrowest then picks the width.
Column Column::whole(std::string name, std::vector<std::int64_t> values, Mask missing) {
    if (missing.empty()) missing.assign(values.size(), 0);
    if (missing.size() != values.size())
        throw TableError("column '" + name + "': missing mask and values differ in length");
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(WholeData::narrowest(std::move(values), std::move(missing)));
    return c;
}

// Accepts a vector already in a fixed width only if that width is the narrowest its values need,
// and an empty vector fits only at one byte. A narrow cell holding its width's smallest number
// widens the required range and is rejected, and 8-byte input gets an all-clear mask, so every
// cell here is present.
Column Column::whole_narrow(std::string name, WholeVectors values) {
    const bool fits = std::visit(
        [](const auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            if (v.empty()) return sizeof(T) == 1;
            T lo = v.front(), hi = v.front();
            for (const T x : v) {  // (a plain loop: vectorised)
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            return whole_width_index(lo, hi) == values_width_index<T>();
        },
        values);
    if (!fits) throw TableError("column '" + name + "': whole-number cells not in their narrowest width");
    WholeData d;
    d.values = std::move(values);
    if (d.values.index() == 3) d.missing.assign(d.size(), 0);
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(d));
    return c;
}

// Truth::missing cells count as missing.
Column Column::boolean(std::string name, std::vector<Truth> values) {
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(values));
    return c;
}

// Codes texts in order of first appearance. The string_views point into values, which lives until
// the dictionary copies the texts at the end.
Column Column::text(std::string name, std::vector<std::string> values, Mask missing) {
    if (missing.empty()) missing.assign(values.size(), 0);
    if (missing.size() != values.size())
        throw TableError("column '" + name + "': missing mask and values differ in length");
    // Runs of equal texts (cells of one lane or dataset stand together) skip the look-up.
    TextData d;
    std::vector<std::uint32_t> wide;
    reserve_large(wide, values.size());
    std::unordered_map<std::string_view, std::uint32_t> codes;
    // views[k] is the text with code k, and position 0 holds the empty text, so an empty cell
    // always gets code 0. Starting previous at 0 lets a leading run of empty texts skip the
    // look-up as well.
    std::vector<std::string_view> views{std::string_view()};
    codes.emplace(std::string_view(), 0);
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (missing[i]) {
            wide.push_back(TextCells::missing_code);
            continue;
        }
        const std::string_view v = values[i];
        // Only a change from the previous present text costs a hash look-up: "a","a","b","a" needs
        // three. Missing cells do not reset previous.
        if (v != views[previous]) {
            auto [it, added] = codes.emplace(v, static_cast<std::uint32_t>(views.size()));
            if (added) views.push_back(v);
            previous = it->second;
        }
        wide.push_back(previous);
    }
    d.dictionary.reserve(views.size());
    // Starts at 1, leaving out the empty text seeded at position 0.
    for (std::size_t k = 1; k < views.size(); ++k) d.dictionary.emplace_back(views[k]);
    // assign picks the code width from the dictionary size set just above.
    d.assign(std::move(wide));
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(d));
    return c;
}

// Throws unless every text of a dictionary stands in it once.
void Column::check_dictionary(const std::string& name, const std::vector<std::string>& dictionary) {
    // The views point into dictionary, which outlives the set. Example: {"", "a", "a"} throws on
    // the second "a".
    std::unordered_set<std::string_view> seen;
    seen.reserve(dictionary.size());
    for (const std::string& text : dictionary)
        if (!seen.insert(text).second)
            throw TableError("column '" + name + "': the text '" + text + "' stands twice in the dictionary");
}

// Builds a column from ready-made codes. The dictionary must begin with the empty text, every code
// must index it, and no text may appear twice. Rows set in a nonempty mask become missing_code
// before narrowing, and the mask is freed early because only codes are kept.
Column Column::text_codes(std::string name, std::vector<std::string> dictionary,
                          std::vector<std::uint32_t> codes, Mask missing) {
    if (!missing.empty() && missing.size() != codes.size())
        throw TableError("column '" + name + "': missing mask and codes differ in length");
    if (dictionary.empty() || !dictionary.front().empty())
        throw TableError("column '" + name + "': a text dictionary starts with the empty text");
    for (std::uint32_t k : codes)
        if (k >= dictionary.size())
            throw TableError("column '" + name + "': text code " + std::to_string(k) + " beyond the dictionary");
    check_dictionary(name, dictionary);
    for (std::size_t i = 0; i < missing.size(); ++i)
        if (missing[i]) codes[i] = TextCells::missing_code;
    Mask().swap(missing);
    TextData d;
    d.dictionary = std::move(dictionary);
    d.assign(std::move(codes));
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(d));
    return c;
}

// Takes one-byte codes as they are and accepts UINT8_MAX as the missing marker, which is why the
// dictionary may hold at most 255 texts.
Column Column::text_byte_codes(std::string name, std::vector<std::string> dictionary,
                               std::vector<std::uint8_t> codes) {
    if (dictionary.empty() || !dictionary.front().empty())
        throw TableError("column '" + name + "': a text dictionary starts with the empty text");
    if (dictionary.size() > UINT8_MAX)
        throw TableError("column '" + name + "': " + std::to_string(dictionary.size()) +
                         " texts are too many for codes of one byte");
    for (std::uint8_t k : codes)
        if (k >= dictionary.size() && k != UINT8_MAX)
            throw TableError("column '" + name + "': text code " + std::to_string(k) + " beyond the dictionary");
    check_dictionary(name, dictionary);
    TextData d;
    d.dictionary = std::move(dictionary);
    d.codes = std::move(codes);
    Column c;
    c.name_ = std::move(name);
    c.data_ = std::make_shared<Data>(std::move(d));
    return c;
}

// Relies on ColumnType matching the alternative order of Data: real 0, whole 1, boolean 2, text 3.
ColumnType Column::type() const { return static_cast<ColumnType>(data_->index()); }

std::size_t Column::size() const {
    switch (type()) {
        case ColumnType::real: return std::get<0>(data()).size();
        case ColumnType::whole: return std::get<1>(data()).size();
        case ColumnType::boolean: return std::get<2>(data()).size();
        case ColumnType::text: return std::get<3>(data()).size();
    }
    return 0;
}

// Throws in every case, so the accessors below have nothing after their call to it. Text asked for
// as numbers gets its own message.
void Column::wrong_type(ColumnType wanted) const {
    if (wanted == ColumnType::real && type() == ColumnType::text)
        throw TableError("column '" + name_ + "' holds text, not numbers");
    throw TableError("column '" + name_ + "' holds " + std::string(type_name(type())) +
                     " values, not " + std::string(type_name(wanted)) + " values");
}

// Wrong types throw through wrong_type. wholes and texts return views, not references.
std::vector<double>& Column::reals() {
    if (auto* p = std::get_if<0>(&data())) return *p;
    wrong_type(ColumnType::real);
}
const std::vector<double>& Column::reals() const {
    if (auto* p = std::get_if<0>(&data())) return *p;
    wrong_type(ColumnType::real);
}
WholeCells Column::wholes() const {
    if (auto* p = std::get_if<1>(&data())) return p->cells();
    wrong_type(ColumnType::whole);
}
std::vector<Truth>& Column::bools() {
    if (auto* p = std::get_if<2>(&data())) return *p;
    wrong_type(ColumnType::boolean);
}
const std::vector<Truth>& Column::bools() const {
    if (auto* p = std::get_if<2>(&data())) return *p;
    wrong_type(ColumnType::boolean);
}
TextCells Column::texts() const {
    if (auto* p = std::get_if<3>(&data())) return p->cells();
    wrong_type(ColumnType::text);
}

// A row beyond the column throws std::out_of_range for every type, through at() or the explicit
// checks.
bool Column::is_missing(std::size_t row) const {
    switch (type()) {
        case ColumnType::real: return std::isnan(std::get<0>(data()).at(row));
        case ColumnType::whole: {
            const WholeCells cells = std::get<1>(data()).cells();
            if (row >= cells.size()) throw std::out_of_range("whole-number cell out of range");
            return cells.missing(row);
        }
        case ColumnType::boolean: return std::get<2>(data()).at(row) == Truth::missing;
        case ColumnType::text: {
            const TextCells cells = std::get<3>(data()).cells();
            if (row >= cells.size()) throw std::out_of_range("text cell " + std::to_string(row) + " of " + std::to_string(cells.size()));
            return cells.missing(row);
        }
    }
    return true;
}

std::size_t Column::count_missing() const {
    std::size_t n = 0;
    switch (type()) {
        case ColumnType::real:
            for (double v : std::get<0>(data())) n += std::isnan(v) ? 1 : 0;
            break;
        case ColumnType::whole: {
            const WholeCells cells = std::get<1>(data()).cells();
            for (std::size_t i = 0; i < cells.size(); ++i) n += cells.missing(i);
            break;
        }
        case ColumnType::boolean:
            for (Truth v : std::get<2>(data())) n += v == Truth::missing;
            break;
        case ColumnType::text:
            const TextCells cells = std::get<3>(data()).cells();
            for (std::size_t i = 0; i < cells.size(); ++i) n += cells.missing(i);
            break;
    }
    return n;
}

// Stops at the first present cell. An empty column counts as all missing, and append relies on
// this.
bool Column::all_missing() const {
    switch (type()) {
        case ColumnType::real:
            for (double v : std::get<0>(data()))
                if (!std::isnan(v)) return false;
            return true;
        case ColumnType::whole: {
            const WholeCells cells = std::get<1>(data()).cells();
            for (std::size_t i = 0; i < cells.size(); ++i)
                if (!cells.missing(i)) return false;
            return true;
        }
        case ColumnType::boolean:
            for (Truth v : std::get<2>(data()))
                if (v != Truth::missing) return false;
            return true;
        case ColumnType::text: {
            const TextCells cells = std::get<3>(data()).cells();
            for (std::size_t i = 0; i < cells.size(); ++i)
                if (!cells.missing(i)) return false;
            return true;
        }
    }
    return true;
}

// Reads any non-text cell as a double: missing -> NaN, yes -> 1.0, no -> 0.0. Whole numbers beyond
// 2^53 may round in the conversion.
double Column::number(std::size_t row) const {
    switch (type()) {
        case ColumnType::real: return std::get<0>(data()).at(row);
        case ColumnType::whole: {
            const WholeCells cells = std::get<1>(data()).cells();
            if (row >= cells.size()) throw std::out_of_range("whole-number cell out of range");
            return cells.missing(row) ? kNaN : static_cast<double>(cells[row]);
        }
        case ColumnType::boolean: {
            Truth v = std::get<2>(data()).at(row);
            return v == Truth::missing ? kNaN : (v == Truth::yes ? 1.0 : 0.0);
        }
        case ColumnType::text: break;
    }
    wrong_type(ColumnType::real);
}

// A real column returns a copy of its cells, a text column throws, and other types convert cell by
// cell through number.
std::vector<double> Column::numbers() const {
    if (type() == ColumnType::real) return std::get<0>(data());
    if (type() == ColumnType::text) wrong_type(ColumnType::real);
    std::vector<double> out(size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = number(i);
    return out;
}

// Goes through texts(), so a non-text column throws.
const std::string& Column::text(std::size_t row) const {
    const auto& d = texts();
    return d.at(row);
}

// Missing cells format as empty text, reals go through real_text (150 -> "150.0"), and booleans
// format as "True" or "False".
std::string Column::format(std::size_t row) const {
    if (is_missing(row)) return {};
    char buf[64];
    switch (type()) {
        case ColumnType::real: return real_text(std::get<0>(data())[row]);
        case ColumnType::whole: {
            auto res = std::to_chars(buf, buf + sizeof buf, std::get<1>(data()).cells()[row]);
            return std::string(buf, res.ptr);
        }
        case ColumnType::boolean:
            return std::get<2>(data())[row] == Truth::yes ? "True" : "False";
        case ColumnType::text: return std::get<3>(data()).cells()[row];
    }
    return {};
}

void Column::set_missing(std::size_t row) {
    if (row >= size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    switch (type()) {
        case ColumnType::real: std::get<0>(data())[row] = kNaN; break;
        case ColumnType::whole: std::get<1>(data()).set_missing(row); break;
        case ColumnType::boolean: std::get<2>(data())[row] = Truth::missing; break;
        case ColumnType::text: std::get<3>(data()).set(row, TextCells::missing_code); break;
    }
}

void Column::set_number(std::size_t row, double value) {
    if (row >= size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    if (type() == ColumnType::real) {
        std::get<0>(data())[row] = value;
        return;
    }
    if (type() == ColumnType::whole) {
        auto& d = std::get<1>(data());
        if (std::isnan(value)) {
            d.set_missing(row);
            return;
        }
        if (value != std::trunc(value) || std::fabs(value) > 9.2e18)
            throw TableError("column '" + name_ + "' holds whole numbers; cannot store " +
                             real_text(value));
        d.set(row, static_cast<std::int64_t>(value));
        return;
    }
    wrong_type(ColumnType::real);
}

// A real column accepts the whole number converted to double.
void Column::set_whole(std::size_t row, std::int64_t value) {
    if (row >= size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    if (type() == ColumnType::whole) {
        std::get<1>(data()).set(row, value);
        return;
    }
    if (type() == ColumnType::real) {
        std::get<0>(data())[row] = static_cast<double>(value);
        return;
    }
    wrong_type(ColumnType::whole);
}

// code_of can grow the dictionary and widen the codes, and it runs before set stores at the
// resulting width.
void Column::set_text(std::size_t row, std::string value) {
    if (type() != ColumnType::text) wrong_type(ColumnType::text);
    auto& d = std::get<3>(data());
    if (row >= d.size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    d.set(row, d.code_of(value));
}

void Column::set_bool(std::size_t row, Truth value) {
    auto& d = bools();
    if (row >= d.size()) throw TableError("column '" + name_ + "': row " + std::to_string(row) + " out of range");
    d[row] = value;
}

// Growth adds missing cells; shrinking drops rows from the end.
void Column::resize(std::size_t rows) {
    switch (type()) {
        case ColumnType::real: std::get<0>(data()).resize(rows, kNaN); break;
        case ColumnType::whole: std::get<1>(data()).resize(rows); break;
        case ColumnType::boolean: std::get<2>(data()).resize(rows, Truth::missing); break;
        case ColumnType::text: std::get<3>(data()).resize(rows); break;
    }
}

// Columns of the same type concatenate. Whole cells appended to a real column become doubles, with
// missing as NaN. An all-missing real column, including an empty one, can be appended to any type
// as that many missing rows. Any other mix throws.
void Column::append(const Column& other) {
    const std::size_t old = size();
    if (other.type() == type()) {
        switch (type()) {
            case ColumnType::real: {
                auto& v = std::get<0>(data());
                const auto& o = std::get<0>(other.data());
                v.insert(v.end(), o.begin(), o.end());
                return;
            }
            case ColumnType::whole: {
                const auto& o = std::get<1>(other.data());
                std::get<1>(data()).append(o);
                return;
            }
            case ColumnType::boolean: {
                auto& v = std::get<2>(data());
                const auto& o = std::get<2>(other.data());
                v.insert(v.end(), o.begin(), o.end());
                return;
            }
            case ColumnType::text: {
                const auto& o = std::get<3>(other.data());
                auto& d = std::get<3>(data());
                // (Codes of the other's texts here: the codes widen as the dictionary grows.)
                std::vector<std::uint32_t> code_of(o.dictionary.size());
                // All of other's texts get their codes here before d.codes is visited, because
                // code_of may replace the code vector with a wider one. Example: other's code 2
                // for "x" is stored as whatever code "x" has here.
                for (std::size_t k = 0; k < o.dictionary.size(); ++k) code_of[k] = d.code_of(o.dictionary[k]);
                const TextCells cells = o.cells();
                std::visit(
                    [&](auto& v) {
                        using C = typename std::decay_t<decltype(v)>::value_type;
                        v.reserve(v.size() + cells.size());
                        for (std::size_t i = 0; i < cells.size(); ++i) {
                            const std::uint32_t k = cells.code(i);
                            v.push_back(k == TextCells::missing_code ? missing_code_of<C>() : static_cast<C>(code_of[k]));
                        }
                    },
                    d.codes);
                return;
            }
        }
    }
    if (type() == ColumnType::real && other.type() == ColumnType::whole) {
        auto& v = std::get<0>(data());
        v.reserve(old + other.size());
        for (std::size_t i = 0; i < other.size(); ++i) v.push_back(other.number(i));
        return;
    }
    if (other.type() == ColumnType::real && other.all_missing()) {
        resize(old + other.size());
        return;
    }
    throw TableError("column '" + name_ + "': cannot append " +
                     std::string(type_name(other.type())) + " values to " +
                     std::string(type_name(type())) + " values");
}

// When this column is empty and the types match, it takes over other's cells without copying, and
// other becomes an empty real column. Otherwise it copies like the const overload.
void Column::append(Column&& other) {
    if (size() == 0 && other.type() == type()) {  // nothing here yet: take the other's cells
        data_ = std::exchange(other.data_, no_cells());
        return;
    }
    append(static_cast<const Column&>(other));
}

// Reserves only at the current width, so a later widening builds a new vector. Text dictionaries
// are not reserved.
void Column::reserve(std::size_t rows) {
    switch (type()) {
        case ColumnType::real: std::get<0>(data()).reserve(rows); break;
        case ColumnType::whole: {
            auto& d = std::get<1>(data());
            std::visit([&](auto& v) { v.reserve(rows); }, d.values);
            if (d.values.index() == 3) d.missing.reserve(rows);
            break;
        }
        case ColumnType::boolean: std::get<2>(data()).reserve(rows); break;
        case ColumnType::text: std::visit([&](auto& v) { v.reserve(rows); }, std::get<3>(data()).codes); break;
    }
}

// A real column returns a copy that shares its cells copy-on-write. Other types convert through
// numbers(), so text throws.
Column Column::as_real() const {
    if (type() == ColumnType::real) return *this;
    return Column::real(name_, numbers());
}

// All indices are checked before any copying. Whole widths and text codes are copied as they are,
// even if the kept rows would fit narrower, and a text column keeps the full dictionary.
Column Column::take(std::span<const std::size_t> rows) const {
    const std::size_t n = size();
    for (std::size_t r : rows)
        if (r >= n)
            throw TableError("column '" + name_ + "': row " + std::to_string(r) + " out of range (" +
                             std::to_string(n) + " rows)");
    Column c;
    c.name_ = name_;
    Data out;
    switch (type()) {
        case ColumnType::real: out = gather(std::get<0>(data()), rows); break;
        case ColumnType::whole: {
            const auto& d = std::get<1>(data());
            WholeData w;
            std::visit([&](const auto& v) { w.values = gather(v, rows); }, d.values);
            if (d.values.index() == 3) w.missing = gather(d.missing, rows);
            out = std::move(w);
            break;
        }
        case ColumnType::boolean: out = gather(std::get<2>(data()), rows); break;
        case ColumnType::text: {
            const auto& d = std::get<3>(data());
            TextData t;
            t.dictionary = d.dictionary;
            std::visit([&](const auto& v) { t.codes = gather(v, rows); }, d.codes);
            out = std::move(t);
            break;
        }
    }
    c.data_ = std::make_shared<Data>(std::move(out));
    return c;
}

// Keeps the same widths and dictionary as the source, as take does.
Column Column::select(std::span<const std::uint8_t> keep) const {
    if (keep.size() != size())
        throw TableError("column '" + name_ + "': row mask has " + std::to_string(keep.size()) +
                         " flags for " + std::to_string(size()) + " rows");
    Column c;
    c.name_ = name_;
    Data out;
    switch (type()) {
        case ColumnType::real: out = keep_flagged(std::get<0>(data()), keep); break;
        case ColumnType::whole: {
            const auto& d = std::get<1>(data());
            WholeData w;
            std::visit([&](const auto& v) { w.values = keep_flagged(v, keep); }, d.values);
            if (d.values.index() == 3) w.missing = keep_flagged(d.missing, keep);
            out = std::move(w);
            break;
        }
        case ColumnType::boolean: out = keep_flagged(std::get<2>(data()), keep); break;
        case ColumnType::text: {
            const auto& d = std::get<3>(data());
            TextData t;
            t.dictionary = d.dictionary;
            std::visit([&](const auto& v) { t.codes = keep_flagged(v, keep); }, d.codes);
            out = std::move(t);
            break;
        }
    }
    c.data_ = std::make_shared<Data>(std::move(out));
    return c;
}

// Checks that order is a permutation of 0..n-1 before any cell moves, so a bad order leaves the
// column unchanged. Example: n = 3 and {2, 0, 2} throws at the second 2.
void Column::reorder(std::span<const std::size_t> order) {
    const std::size_t n = size();
    if (order.size() != n)
        throw TableError("column '" + name_ + "': reorder needs " + std::to_string(n) +
                         " indices, got " + std::to_string(order.size()));
    std::vector<std::uint8_t> seen(n, 0);
    for (std::size_t r : order) {
        if (r >= n || seen[r])
            throw TableError("column '" + name_ + "': reorder needs each row index once (row " +
                             std::to_string(r) + ")");
        seen[r] = 1;
    }
    reorder_unchecked(order);
}

// Row i gets old row order[i], without checks, so callers must pass a permutation as reorder
// ensures. At 8 bytes the mask is reordered the same way, so the flags stay with their cells.
void Column::reorder_unchecked(std::span<const std::size_t> order) {
    switch (type()) {
        case ColumnType::real: reorder_vector(std::get<0>(data()), order); break;
        case ColumnType::whole: {
            auto& d = std::get<1>(data());
            std::visit([&](auto& v) { reorder_vector(v, order); }, d.values);
            if (d.values.index() == 3) reorder_vector(d.missing, order);
            break;
        }
        case ColumnType::boolean: reorder_vector(std::get<2>(data()), order); break;
        case ColumnType::text: {
            auto& d = std::get<3>(data());
            std::visit([&](auto& v) { reorder_vector(v, order); }, d.codes);
            break;
        }
    }
}

// Estimates bytes: cell storage at its width, one flag byte per row at 8 bytes, and one byte per
// boolean cell. For text it adds the codes, each dictionary string object, and capacity+1 when the
// capacity exceeds 15. A string with capacity 20 counts sizeof(std::string) + 21.
std::size_t Column::memory_bytes() const {
    switch (type()) {
        case ColumnType::real: return std::get<0>(data()).size() * sizeof(double);
        case ColumnType::whole: {
            const WholeCells cells = std::get<1>(data()).cells();
            return cells.size() * (cells.width() + (cells.width() == sizeof(std::int64_t) ? 1 : 0));
        }
        case ColumnType::boolean: return std::get<2>(data()).size();
        case ColumnType::text: {
            const auto& d = std::get<3>(data());
            std::size_t bytes = d.size() * d.cells().width();
            for (const auto& s : d.dictionary) {
                bytes += sizeof(std::string);
                if (s.capacity() > 15) bytes += s.capacity() + 1;  // heap part beyond the inline buffer
            }
            return bytes;
        }
    }
    return 0;
}

}  // namespace vesiq::table
