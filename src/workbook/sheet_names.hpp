#pragma once
// Sheet names for the per-channel sheets. "{channel} Stats" is used as it is whenever the XLSX
// format allows it. Otherwise a valid name is derived, so that an unusual channel name never
// costs the workbook:
//   1. every character that a sheet name cannot hold ( : \ / ? * [ ] and control characters)
//      becomes "-", and so does a leading apostrophe;
//   2. the channel name is shortened to 25 characters (a sheet name holds at most 31);
//   3. when the name equals a name already taken, ignoring case, " Stats (2)", " Stats (3)", ...
//      replaces " Stats", the channel name shortened further to keep within 31 characters.
// Characters are counted as the format counts them (UTF-16 code units); names are never cut
// inside a character. Headers inside the sheet keep the channel's real name.
//
//   channel_sheet_name("CD81", {"Key Stats"})            -> "CD81 Stats"
//   channel_sheet_name("CD9/CD63", {})                   -> "CD9-CD63 Stats"
//   channel_sheet_name("Key", {"Key Stats"})             -> "Key Stats (2)"

#include <string>
#include <string_view>
#include <vector>

namespace vesiq::workbook {

std::string channel_sheet_name(std::string_view channel_name,
                               const std::vector<std::string>& taken);

// Whether two sheet names count as the same: equal ignoring case (ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic letters).
bool same_sheet_name(std::string_view a, std::string_view b);

// Length of a text in UTF-16 code units.
std::size_t sheet_name_length(std::string_view name);

}  // namespace vesiq::workbook
