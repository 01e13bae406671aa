#pragma once
// Whole-number entry fields: the parsing lives in the data layer, which reads
// the chip numbers of the sample table; the windows use it under these names.

#include "data/whole_number.hpp"

namespace vesiq::ui {

using data::EntryError;
using data::parse_whole_number;
using data::read_whole_number;
using data::parse_real_number;
using data::read_real_number;

}  // namespace vesiq::ui
