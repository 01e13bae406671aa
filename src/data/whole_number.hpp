#pragma once
// Whole-number entry fields (chip number, resolution, order number): the text
// must hold a decimal number, and a fractional part is cut off toward zero.
//
//   parse_whole_number("2.7")   // 2
//   parse_whole_number("-2.7")  // -2
//   parse_whole_number(" 1e3 ") // 1000
//   parse_whole_number("abc")   // std::nullopt
//
// Accepted: surrounding blanks, one leading "+" or "-", digits with an
// optional point and an optional exponent. Refused: empty text, "inf",
// "nan", hexadecimal, anything after the number, and values outside the
// range of a 64-bit integer. Parsing never depends on the process locale.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vesiq::data {

// An entry field whose text a handler cannot use; the message names the field.
class EntryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::optional<std::int64_t> parse_whole_number(std::string_view text);

// The same, throwing EntryError "<field> is not a number: '<text>'" when the
// text holds none, and "<field> is out of range: '<text>' (...)" when it
// holds a number beyond a 64-bit integer (about 9.2e18 in size). `field` names the entry for the user, e.g.
// "the chip number of lane 'B3_'".
std::int64_t read_whole_number(std::string_view text, std::string_view field);

// Real-number entry fields (transparency, bin size, axis limits): the same
// text rules, the value kept as it is (finite only).
std::optional<double> parse_real_number(std::string_view text);
double read_real_number(std::string_view text, std::string_view field);

}  // namespace vesiq::data
