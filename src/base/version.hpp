#pragma once
// The program's version, as the build sets it (the project version). The one
// place that knows where it comes from.
//
//   base::vesiq_version()   // "0.1"

#include <string_view>

namespace vesiq::base {

std::string_view vesiq_version();

}  // namespace vesiq::base
