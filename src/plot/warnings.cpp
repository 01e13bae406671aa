// Warning sink.

#include "plot/warnings.hpp"

#include <string>

#include "base/diagnostics.hpp"

namespace vesiq::plot {
namespace {
WarningHandler& handler() {
  static WarningHandler h;
  return h;
}
}  // namespace

WarningHandler set_warning_handler(WarningHandler h) {
  WarningHandler previous = std::move(handler());
  handler() = std::move(h);
  return previous;
}

void warn(std::string_view message) {
  if (handler()) {
    handler()(message);
  } else {
    base::warn(message);
  }
}

}  // namespace vesiq::plot
