#pragma once
// How deep arrays and objects nest in a JSON text, counted before parsing it:
// the JSON library's parser and a document's destructor recurse once per
// level, so an outside file nested 100,000 deep would overflow the stack.
//
//   if (base::json_nesting_depth(text, 32) > 32) throw ...;   // refuse first

#include <cstddef>
#include <string_view>

namespace vesiq::base {

// The deepest nesting of arrays and objects outside strings; stops counting
// past `limit` (returns a value above it).
std::size_t json_nesting_depth(std::string_view json, std::size_t limit);

}  // namespace vesiq::base
