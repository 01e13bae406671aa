#pragma once
// Locale-free number formatting: the shortest decimal text that reads back as
// the same double.

#include <cstdint>
#include <string>

namespace vesiq::stats {

/// Shortest round-trip text in whichever of fixed and scientific notation is
/// shorter (std::to_chars without format): 150 -> "150", 0.1 -> "0.1",
/// 0.0001 -> "1e-04", 1e22 -> "1e+22". Non-finite: "nan", "inf", "-inf".
std::string format_number(double value);

/// Shortest round-trip text that always shows a decimal point in positional
/// notation: 150 -> "150.0", 12.2 -> "12.2", 0.0001 -> "0.0001". Magnitudes
/// below 1e-4 or from 1e16 up use scientific notation ("1e-05", "1e+16"),
/// the way Python's repr of a float writes them. Non-finite as format_number.
std::string format_with_point(double value);

/// The value rounded to one decimal place and written with a decimal point:
/// the rounding goes by the exact decimal value of the double, exact halves to
/// the even neighbour (12.25 -> "12.2", 0.25 -> "0.2", while 1.05, stored as
/// 1.0500000000000000444, -> "1.1"), and the result is the shortest
/// positional text that reads back as the rounded double, always with a point
/// and a digit after it (0 -> "0.0", 100 -> "100.0", 1e20 -> "100000000000000000000.0").
/// Non-finite as format_number.
std::string format_one_place(double value);

/// Decimal text of a whole number: 42 -> "42", -7 -> "-7".
std::string format_integer(std::int64_t value);

}  // namespace vesiq::stats
