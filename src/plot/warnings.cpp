// Warning sink.

#include "plot/warnings.hpp"

#include <string>
#include <utility>

#include "base/diagnostics.hpp"

namespace vesiq::plot {
namespace {
// The handler is built on first use, so it exists before any warn call, whatever the order of
// static initialisation.
WarningHandler& handler() {
  static WarningHandler h;
  return h;
}

thread_local WarningCapture* current_capture = nullptr;
}  // namespace

// Links this capture above the thread's current one, and the destructor restores that one, so
// captures on a thread must end in reverse order of creation.
WarningCapture::WarningCapture() : outer_(current_capture) { current_capture = this; }

WarningCapture::~WarningCapture() { current_capture = outer_; }

std::vector<std::string> WarningCapture::take() { return std::exchange(kept_, {}); }

WarningHandler set_warning_handler(WarningHandler h) {
  WarningHandler previous = std::move(handler());
  handler() = std::move(h);
  return previous;
}

void warn(std::string_view message) {
  // The innermost capture takes precedence over any installed handler, and an empty handler falls
  // back to base::warn.
  if (current_capture) {
    current_capture->kept_.emplace_back(message);
  } else if (handler()) {
    handler()(message);
  } else {
    base::warn(message);
  }
}

}  // namespace vesiq::plot
