#pragma once
// The one error the statistical marks raise for values they cannot draw: a bin
// width of zero or less, an opacity outside 0 to 1, a hue level without a
// colour. Callers that turn bad parameters into a message catch this class;
// everything else (mismatched array lengths, programming errors) stays a
// plain std::invalid_argument.

#include <stdexcept>
#include <string>

namespace vesiq::plot {

class InvalidValueError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Throws InvalidValueError("<what>: opacity <alpha> is not between 0 and 1").
void require_opacity(const char* what, double alpha);

}  // namespace vesiq::plot
