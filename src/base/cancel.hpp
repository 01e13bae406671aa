#pragma once
// Stopping long work at safe points. The window that started a piece of work
// holds a flag; while a CancelScope names it, the work's safe points (between
// the steps of a run, before each sample's figure, before a finished file
// replaces its target) throw Cancelled once the flag is set. The scope is
// process-wide, so the threads the work starts see it too; the windows start
// one such piece of work at a time. Without a scope (vesiq-batch) a safe
// point does nothing.
//
//   std::atomic<bool> stop{false};
//   base::CancelScope scope(stop);      // on the thread that runs the work
//   ... base::cancellation_point(); ... // anywhere inside the work
//   stop = true;                        // from the window: the next safe point throws

#include <atomic>
#include <stdexcept>

namespace vesiq::base {

class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled by the user") {}
};

class CancelScope {
public:
    explicit CancelScope(const std::atomic<bool>& flag);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    const std::atomic<bool>* outer_;
};

// True once the flag of the current scope is set.
bool cancel_requested() noexcept;
// Throws Cancelled when cancel_requested().
void cancellation_point();

}  // namespace vesiq::base
