#pragma once
// Stopping long work at safe points. The window that started a piece of work
// holds a CancelFlag; while with_cancel_flag() names it on the thread that
// runs the work, that thread's safe points (between the steps of a run,
// between samples, before a finished file replaces its target) throw
// Cancelled once the flag is set. The executor hands the flag on: every task
// group opened meanwhile, and every group opened inside its tasks, belongs to
// it, drops its tasks not yet begun once it is set, and its wait() throws
// Cancelled. Without a flag (vesiq-batch) a safe point does nothing.
//
//   base::CancelFlag stop;                        // where the Cancel button reaches it
//   base::with_cancel_flag(stop, [&] { draw(...); });   // on the worker; may throw Cancelled
//   ... base::throw_if_cancelled(); ...           // a safe point inside the work
//   stop.cancel();                                // from any thread

#include <atomic>
#include <stdexcept>
#include <utility>

namespace vesiq::base {

class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled by the user") {}
};

class CancelFlag {
public:
    void cancel() noexcept { flag_.store(true, std::memory_order_relaxed); }
    bool cancelled() const noexcept { return flag_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> flag_{false};
};

namespace detail {
// The flag of the work this thread does (none: nullptr); returns the former.
const CancelFlag* swap_cancel_flag(const CancelFlag* flag);
const CancelFlag* current_cancel_flag();
}  // namespace detail

// Runs body() with `flag` as the cancellation of this thread's work and of all
// the work it queues.
template <class F>
decltype(auto) with_cancel_flag(const CancelFlag& flag, F&& body) {
    struct Restore {
        const CancelFlag* previous;
        ~Restore() { detail::swap_cancel_flag(previous); }
    } restore{detail::swap_cancel_flag(&flag)};
    return std::forward<F>(body)();
}

// Whether the work this thread does was cancelled.
bool cancel_requested();
// Throws Cancelled when cancel_requested().
void throw_if_cancelled();

}  // namespace vesiq::base
