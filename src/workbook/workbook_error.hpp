#pragma once
// The error the summary workbook writer throws: what was wrong, and where.

#include <stdexcept>

namespace vesiq::workbook {

class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vesiq::workbook
