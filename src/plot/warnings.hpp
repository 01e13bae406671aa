#pragma once
// Non-fatal notices of the plotting facility (a swarm that does not fit its
// category, a tight layout that cannot make room). They go to standard error
// unless another handler is installed.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesiq::plot {

using WarningHandler = std::function<void(std::string_view)>;

// Installs a handler and returns the previous one; an empty handler restores
// the default (standard error).
WarningHandler set_warning_handler(WarningHandler handler);
void warn(std::string_view message);

// While alive, keeps the warnings issued on the thread that made it instead of
// passing them on, so that work shared between threads can hand them to the
// handler afterwards, in a fixed order, from one thread. Captures nest: the
// innermost one of the thread collects.
class WarningCapture {
 public:
  WarningCapture();
  ~WarningCapture();
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;

  // The warnings kept so far, oldest first; the capture starts empty again.
  std::vector<std::string> take();

 private:
  WarningCapture* outer_;
  std::vector<std::string> kept_;
  friend void warn(std::string_view message);
};

}  // namespace vesiq::plot
