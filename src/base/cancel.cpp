/*
 * Keeps each thread's cancel flag for safe points to read; with none set, nothing is ever
 * cancelled.
 */
#include "base/cancel.hpp"

namespace vesiq::base {

namespace {

thread_local const CancelFlag* current_flag = nullptr;

}  // namespace

namespace detail {
// Returns the former flag for the caller to restore later.
const CancelFlag* swap_cancel_flag(const CancelFlag* flag) { return std::exchange(current_flag, flag); }
const CancelFlag* current_cancel_flag() { return current_flag; }
}  // namespace detail

bool cancel_requested() { return current_flag && current_flag->cancelled(); }

void throw_if_cancelled() {
    if (cancel_requested()) throw Cancelled();
}

}  // namespace vesiq::base
