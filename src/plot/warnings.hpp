#pragma once
// Non-fatal notices of the plotting facility (a swarm that does not fit its
// category, a tight layout that cannot make room). They go to standard error
// unless another handler is installed.

#include <functional>
#include <string_view>

namespace vesiq::plot {

using WarningHandler = std::function<void(std::string_view)>;

// Installs a handler and returns the previous one; an empty handler restores
// the default (standard error).
WarningHandler set_warning_handler(WarningHandler handler);
void warn(std::string_view message);

}  // namespace vesiq::plot
