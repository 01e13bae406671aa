#pragma once
// The one exception type of the Tk binding: a Tcl error turned into C++.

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

}  // namespace vesiq::tk
