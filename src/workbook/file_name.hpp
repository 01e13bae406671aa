#pragma once
// The summary workbook's file name: "Summary Statistics {timestamp}.xlsx" with the local date
// and time of the run, every ":" of the name then replaced by "-".
//
//   13:45:12.123456 on 1 May 2024 -> "Summary Statistics 2024-05-01 13-45-12.123456.xlsx"
//   13:45:12.000000 on 1 May 2024 -> "Summary Statistics 2024-05-01 13-45-12.xlsx"

#include <chrono>
#include <string>
#include <string_view>

namespace vesiq::workbook {

// "YYYY-MM-DD HH:MM:SS.ffffff" in local time; without ".ffffff" when the microsecond is 0.
std::string timestamp_text(std::chrono::system_clock::time_point when);

std::string workbook_file_name(std::chrono::system_clock::time_point when);

// "{stem} {timestamp}{extension}" with every ":" replaced by "-": the name of
// any file that carries the run's time as the summary workbook does.
std::string timestamped_file_name(std::string_view stem, std::chrono::system_clock::time_point when,
                                  std::string_view extension);

}  // namespace vesiq::workbook
