/*
 * Returns the build's VESIQ_VERSION definition, or "unknown" when the build sets none.
 */
#include "base/version.hpp"

#ifndef VESIQ_VERSION
#define VESIQ_VERSION "unknown"
#endif

namespace vesiq::base {

std::string_view vesiq_version() { return VESIQ_VERSION; }

}  // namespace vesiq::base
