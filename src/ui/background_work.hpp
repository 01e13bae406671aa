#pragma once
// Work done on a worker thread while the Tk thread goes on handling events:
// windows repaint, the status line shows the work's steps, and requests from
// outside are answered. Only the Tk thread touches Tcl/Tk; the worker hands
// it what to show through post(), a queue that the Tk thread empties each
// time the worker wakes it (Interp::wake).
//
//   ui::BackgroundWork work(tk);
//   work.set_console_handler([&](const std::string& line) { status.show_problem(line); });
//   work.run([&] {                                   // on the worker
//       draw(...);                                   // stops at a safe point once cancel() is called
//       work.post([&] { status.show_step("Writing"); });   // runs on the Tk thread
//   });                                              // back on the Tk thread, work done
//
// run() returns once the work has ended and everything it posted has run.
// Meanwhile the caller's handler waits inside run(), and other handlers run
// from the events handled there; the caller makes sure (busy windows, the
// checks of the key bindings) that nothing starts a second piece of work.
// The work's diagnostics are written on the Tk thread when it ends, so the
// status line of the window that started it hears them; its failure is
// thrown again from run(). cancel() (from the window's Cancel or Escape) makes
// the work's next safe point throw base::Cancelled (base/cancel.hpp), which
// run() throws in turn. When the last main window goes while work runs, the
// work is cancelled and run() throws base::Cancelled.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "base/cancel.hpp"
#include "tk/interp.hpp"

namespace vesiq::ui {

class BackgroundWork {
public:
    explicit BackgroundWork(tk::Interp& tk) : tk_(tk) {}
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work` on a worker thread and handles events until it has ended.
    void run(const std::function<void()>& work);
    // From the worker: runs fn on the Tk thread, in the order posted.
    void post(std::function<void()> fn);
    // From any thread: asks the work to stop at its next safe point.
    void cancel() { cancel_.cancel(); }
    bool cancel_requested() const { return cancel_.cancelled(); }

    // Each line the work writes on standard output (base/console.hpp),
    // handed over on the Tk thread.
    void set_console_handler(std::function<void(const std::string&)> fn) { on_console_ = std::move(fn); }

    // The work running now, or null (Tk thread).
    static BackgroundWork* running() { return running_; }

    // Run on the worker before each piece of work (tests: to act while a
    // piece of work is certainly running).
    static inline std::function<void()> before_work;

private:
    void drain();

    tk::Interp& tk_;
    base::CancelFlag cancel_;
    std::function<void(const std::string&)> on_console_;
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
    bool finished_ = false;
    static BackgroundWork* running_;
};

}  // namespace vesiq::ui
