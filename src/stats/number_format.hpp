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

/// Decimal text of a whole number: 42 -> "42", -7 -> "-7".
std::string format_integer(std::int64_t value);

}  // namespace vesiq::stats
