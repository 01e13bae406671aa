/*
 * Runs one piece of work on a worker thread while the Tk thread handles events. The worker hands
 * closures to a mutex-guarded queue through post, and drain runs them on the Tk thread; run waits
 * until the worker has finished and the queue is empty, then joins it, writes the diagnostics and
 * rethrows any failure.
 */
#include "ui/background_work.hpp"

#include <exception>
#include <thread>
#include <vector>

#include "base/cancel.hpp"
#include "base/console.hpp"
#include "base/diagnostics.hpp"

namespace vesiq::ui {

BackgroundWork* BackgroundWork::running_ = nullptr;

void BackgroundWork::post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(fn));
    }
    tk_.wake();
}

void BackgroundWork::drain() {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) return;
            // Each closure is taken out under the lock but run outside it, so the worker can go on
            // posting while it runs.
            fn = std::move(posted_.front());
            posted_.pop_front();
        }
        // A window the work reports to may have gone meanwhile: say so and go on.
        tk::run_reporting(fn);
    }
}

void BackgroundWork::run(const std::function<void()>& work) {
    // A nested run, started from an event handled inside this one, gets the outer pointer back on
    // any exit.
    BackgroundWork* const outer = running_;
    running_ = this;
    struct Restore {
        BackgroundWork* outer;
        ~Restore() { running_ = outer; }
    } restore{outer};
    {
        std::lock_guard lock(mutex_);
        finished_ = false;
    }

    std::exception_ptr failure;
    std::vector<base::Diagnostic> diagnostics;
    std::thread worker([&] {
        base::ConsoleListener listen([this](const std::string& line) {
            post([this, line] {
                if (on_console_) on_console_(line);
            });
        });
        base::DiagnosticCapture capture;
        try {
            base::with_cancel_flag(cancel_, [&] {
                if (before_work) before_work();
                work();
            });
        } catch (...) {
            failure = std::current_exception();
        }
        diagnostics = capture.take();
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        tk_.wake();
    });
    const auto ended = [this] {
        drain();
        std::lock_guard lock(mutex_);
        return finished_ && posted_.empty();
    };
    try {
        tk_.handle_events_until(ended);
    } catch (...) {
        cancel_.cancel();
        worker.join();
        throw;
    }
    // With no main window left, posted closures are not drained, and the run ends as Cancelled
    // unless the work itself failed.
    const bool windows_left = tk::Interp::has_main_window();
    if (!windows_left) cancel_.cancel();  // the program is closing
    worker.join();
    if (windows_left) drain();
    base::write_all(diagnostics);
    if (failure) std::rethrow_exception(failure);
    if (!windows_left) throw base::Cancelled();
}

}  // namespace vesiq::ui
