#pragma once
// The sample table and "sample_name.csv" live in the data layer, where the
// headless command shares them; the window uses them under these names.

#include "data/sample_table.hpp"

namespace vesiq::ui {

using data::clean_sample_name;
using data::LaneEntry;
using data::make_sample_table;
using data::prefilled_entries;
using data::without_lanes;
using data::write_sample_file;

}  // namespace vesiq::ui
