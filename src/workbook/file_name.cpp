/*
 * Builds file names that carry the run's time. timestamp_text formats a time point as local date
 * and time, and adds microseconds only when they are nonzero. timestamped_file_name puts that text
 * between a stem and an extension and turns every colon into a hyphen. workbook_file_name fixes
 * the stem and extension for the summary workbook.
 */
#include "workbook/file_name.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "workbook/workbook_error.hpp"

namespace vesiq::workbook {

std::string timestamp_text(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(when);
  // The sub-second part, 0 to 999999, taken after flooring to whole seconds; it alone decides
  // whether ".ffffff" is appended.
  const auto micro = duration_cast<microseconds>(when - seconds).count();
  const std::time_t t = system_clock::to_time_t(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) throw WorkbookError("summary workbook: the local time is unknown");
  char text[64];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
  // n is the number of characters the date and time took, so the fraction is written directly
  // after the seconds in the same 64-byte buffer.
  if (micro != 0 && n > 0) {
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ".%06lld",
                  static_cast<long long>(micro));
  }
  return text;
}

std::string timestamped_file_name(std::string_view stem, std::chrono::system_clock::time_point when,
                                  std::string_view extension) {
  std::string name = std::string(stem) + " " + timestamp_text(when) + std::string(extension);
  std::replace(name.begin(), name.end(), ':', '-');
  return name;
}

std::string workbook_file_name(std::chrono::system_clock::time_point when) {
  return timestamped_file_name("Summary Statistics", when, ".xlsx");
}

}  // namespace vesiq::workbook
