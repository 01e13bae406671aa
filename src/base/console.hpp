#pragma once
// The lines the program writes for the user on standard output (the
// histogram's "Bin Size too large ..." and the scatter plot's "All Values
// Same: Cannot Generate Heatmap"). A window that runs the work listens while
// it runs and shows the same line on screen; the line goes to standard output
// either way.
//
//   base::ConsoleListener listen([&](const std::string& line) { queue(line); });
//   base::console("All Values Same: Cannot Generate Heatmap\n");
//
// The listener is process-wide (the work may write from any of its threads)
// and is called on the writing thread, once per non-empty line.

#include <functional>
#include <string>
#include <string_view>

namespace vesiq::base {

// Writes `text` to standard output as it is and flushes it.
void console(std::string_view text);

class ConsoleListener {
public:
    using Fn = std::function<void(const std::string& line)>;
    explicit ConsoleListener(Fn fn);
    ~ConsoleListener();
    ConsoleListener(const ConsoleListener&) = delete;
    ConsoleListener& operator=(const ConsoleListener&) = delete;

private:
    friend void console(std::string_view);
    Fn fn_;
    ConsoleListener* outer_;
};

}  // namespace vesiq::base
