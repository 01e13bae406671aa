#pragma once
// The error the figure routines throw for problems of their own (a palette
// that is too short, a table without the rows a figure needs). Errors of the
// table and plotting facilities pass through unchanged.

#include <stdexcept>

namespace vesiq::figures {

class FigureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vesiq::figures
