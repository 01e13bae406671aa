#pragma once
// `lanelens`: the lengths in characters of the distinct sample names of the
// classified cluster table, one per name, in ascending (character-code) order
// of the names. The standard figures use its largest value to choose their
// height and label rotation.
//
//   names "S10", "Sample 2", "S10", "Ä1"  ->  {3, 8, 2}   ("Ä1" is two characters)

#include <cstddef>
#include <vector>

#include "table/table.hpp"

namespace vesiq::analysis {

// Reads the "Sample Name" column (a missing cell counts as the empty name;
// a numeric column as its numbers written out). Characters are Unicode code
// points of the UTF-8 text. Throws table::TableError without that column.
std::vector<std::size_t> lanelens(const table::Table& data);

}  // namespace vesiq::analysis
