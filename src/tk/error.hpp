#pragma once
// The one exception type of the Tk binding: a Tcl error turned into C++.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesiq::tk {

// Thrown when Tcl reports an error, or when the binding itself cannot do
// what it was asked (no display, a text too long for Tcl, a bad PNG).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the one-line diagnostic "vesiq: <message>" to standard error
// (base/diagnostics.hpp).
void report_error(std::string_view message);

// The one place where a handler's exception is caught: runs fn and returns
// the message of whatever it threw, or nothing when it returned normally.
// The command dispatcher uses it for every handler.
std::optional<std::string> failure_of(const std::function<void()>& fn) noexcept;

// Runs fn and reports what it threw as the dispatcher does at the outermost
// level (report_error); true when fn returned normally. For an action that
// listens to the diagnostics sink while it runs, so that it sees its own
// failure's line as it is written.
bool run_reporting(const std::function<void()>& fn) noexcept;

}  // namespace vesiq::tk
