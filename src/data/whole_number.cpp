/*
 * Parses entry-field text into finite reals and 64-bit integers without the locale, and turns
 * refusals into EntryError messages naming the field. parse_real_number applies the text rules,
 * and parse_whole_number truncates its result and checks the int64 range. The read_ functions call
 * the parsers and choose between the "not a number" and "out of range" messages.
 */
#include "data/whole_number.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace vesiq::data {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool starts_number(char c) { return (c >= '0' && c <= '9') || c == '.'; }

[[noreturn]] void throw_not_a_number(std::string_view text, std::string_view field) {
    std::string message(field);
    message += " is not a number: '";
    message += text;
    message += "'";
    throw EntryError(message);
}

}  // namespace

std::optional<double> parse_real_number(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    // The sign is taken off by hand because from_chars accepts no leading "+". A second sign, as
    // in "--5", then fails the digit-or-point check.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan"; a number starts with a
    // digit or a point.
    if (text.empty() || !starts_number(text.front())) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // A partial parse such as "3x" stops before the end and is refused, as is a value too large
    // for a double, such as "1e400".
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::int64_t> parse_whole_number(std::string_view text) {
    const std::optional<double> real = parse_real_number(text);
    if (!real) return std::nullopt;
    // Cutting toward zero turns -2.7 into -2, before the range check.
    const double value = std::trunc(*real);
    // The range of int64: [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    // 2^63 itself is refused because it exceeds the largest int64; the check keeps the cast below
    // within range.
    if (value < -limit || value >= limit) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::int64_t read_whole_number(std::string_view text, std::string_view field) {
    if (auto number = parse_whole_number(text)) return *number;
    // Parsing again tells the two failures apart: a real number that parse_whole_number refused
    // can only be out of range, as "1e19" is.
    if (parse_real_number(text)) {
        std::string message(field);
        message += " is out of range: '";
        message += text;
        message += "' (a whole number lies between -9.2e18 and 9.2e18)";
        throw EntryError(message);
    }
    // throw_not_a_number is noreturn, so no return is needed after it.
    throw_not_a_number(text, field);
}

double read_real_number(std::string_view text, std::string_view field) {
    if (auto number = parse_real_number(text)) return *number;
    throw_not_a_number(text, field);
}

}  // namespace vesiq::data
