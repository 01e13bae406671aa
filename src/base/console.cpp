/*
 * Writes user lines to standard output under one process-wide lock and hands each non-empty line
 * to the newest listener; listeners stack, each restoring the one before it when destroyed.
 */
#include "base/console.hpp"

#include <iostream>
#include <mutex>

namespace vesiq::base {

namespace {

std::mutex guard;
ConsoleListener* listener = nullptr;

}  // namespace

void console(std::string_view text) {
    std::lock_guard lock(guard);
    std::cout << text << std::flush;
    if (!listener) return;
    // Splits on line breaks: "a\n\nb" gives "a" and "b", and a trailing line break adds no empty
    // line.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) listener->fn_(std::string(text.substr(start, end - start)));
        start = end + 1;
    }
}

ConsoleListener::ConsoleListener(Fn fn) : fn_(std::move(fn)) {
    std::lock_guard lock(guard);
    outer_ = listener;
    listener = this;
}

ConsoleListener::~ConsoleListener() {
    std::lock_guard lock(guard);
    listener = outer_;
}

}  // namespace vesiq::base
