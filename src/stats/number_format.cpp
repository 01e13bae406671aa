#include "stats/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace vesiq::stats {
namespace {

std::string non_finite(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

template <class... Format>
std::string to_chars_text(double value, Format... format) {
  // Room for every double in every format used here: positional notation of
  // the largest doubles takes 309 digits before the point.
  std::array<char, 400> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       format...);
  (void)ec;
  return std::string(buffer.data(), end);
}

}  // namespace

std::string format_number(double value) {
  if (!std::isfinite(value)) return non_finite(value);
  return to_chars_text(value);
}

std::string format_with_point(double value) {
  if (!std::isfinite(value)) return non_finite(value);
  // Shortest scientific form: [-]d[.ddd]e(+|-)XX
  const std::string sci = to_chars_text(value, std::chars_format::scientific);
  const std::size_t e = sci.find('e');
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  if (exponent < -4 || exponent >= 16) return sci;

  const bool negative = sci[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (sci[i] != '.') digits.push_back(sci[i]);
  }
  std::string out = negative ? "-" : "";
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const auto int_len = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= int_len) {
    out += digits;
    out.append(int_len - digits.size(), '0');
    out += ".0";
  } else {
    out += digits.substr(0, int_len);
    out += '.';
    out += digits.substr(int_len);
  }
  return out;
}

std::string format_one_place(double value) {
  if (!std::isfinite(value)) return non_finite(value);
  // Fixed notation with a precision rounds the exact binary value, halves to
  // even; the text of the rounded value then reads back as a double.
  const std::string rounded_text = to_chars_text(value, std::chars_format::fixed, 1);
  double rounded = 0;
  std::from_chars(rounded_text.data(), rounded_text.data() + rounded_text.size(), rounded);
  std::string out = to_chars_text(rounded, std::chars_format::fixed);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

std::string format_integer(std::int64_t value) {
  std::array<char, 24> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)ec;
  return std::string(buffer.data(), end);
}

}  // namespace vesiq::stats
