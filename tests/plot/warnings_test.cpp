// The plotting warnings: a capture keeps the warnings of its own thread, the
// innermost one collecting, and nothing of other threads.

#include "plot/warnings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vesiq::plot {
namespace {

TEST(WarningCapture, KeepsTheWarningsOfItsThreadOnly) {
  std::vector<std::string> handled;
  WarningHandler previous = set_warning_handler([&](std::string_view m) { handled.emplace_back(m); });
  {
    WarningCapture outer;
    warn("a");
    {
      WarningCapture inner;
      warn("b");
      std::thread([] { warn("from another thread"); }).join();
      EXPECT_EQ(inner.take(), std::vector<std::string>{"b"});
      warn("c");
      EXPECT_EQ(inner.take(), std::vector<std::string>{"c"});  // take() starts afresh
    }
    warn("d");
    EXPECT_EQ(outer.take(), (std::vector<std::string>{"a", "d"}));
  }
  warn("after");
  set_warning_handler(std::move(previous));
  EXPECT_EQ(handled, (std::vector<std::string>{"from another thread", "after"}));
}

}  // namespace
}  // namespace vesiq::plot
