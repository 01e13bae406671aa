#pragma once
// One pool of worker threads for all the program's parallel work, sized by a
// thread budget, and task groups that wait by helping.
//
// Work is queued as tasks of a TaskGroup. A thread that waits for its group
// runs the group's tasks not yet begun itself, so a task may open a group of
// its own and wait for it (a figure per sample, each estimating its violins
// in parallel, each PNG deflated in blocks) without ever tying up more
// threads than the budget or waiting for a task that nobody will run.
//
//   base::TaskGroup group;                     // on the executor this thread works for
//   for (auto& part : parts) group.run([&part] { work(part); });
//   group.wait();                              // helps; rethrows the first failure
//
//   base::parallel_for(n, [&](std::size_t i) { out[i] = f(i); });
//
// Cancellation (base/cancel.hpp): a CancelFlag given to with_cancel_flag() belongs to every
// group opened meanwhile on that thread and, through their tasks, to every
// group opened below them. Once it is set, tasks not yet begun are dropped
// and wait() throws Cancelled after the running ones end; long loops may ask
// cancel_requested() between their steps. A run or a Plot on a worker thread:
//
//   base::CancelFlag stop;                     // kept where the Cancel button reaches it
//   base::with_cancel_flag(stop, [&] { analysis::custom_plot(...); });  // may throw base::Cancelled
//   stop.cancel();                             // from any thread: stops at the next task boundary
//
// Results never depend on which thread runs a task: work that splits a sum
// splits it by concurrency(), the budget, not by the threads free.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/cancel.hpp"

namespace vesiq::base {

class TaskGroup;

class Executor {
public:
    // `threads` workers (0: one per core). The thread that waits for a group
    // helps besides, as the calling thread of a parallel loop would.
    explicit Executor(unsigned threads = 0);
    // Every group must have been waited for (a TaskGroup does so when it goes).
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // The budget: how many parts work that is shared out is split into.
    unsigned concurrency() const { return budget_; }

    // The process's executor, one worker per core, made on first use.
    static Executor& shared();
    // The executor whose task this thread runs, or the shared one.
    static Executor& current();

private:
    friend class TaskGroup;
    struct Task {
        TaskGroup* group;
        std::size_t index;  // in its group, in the order queued
        std::function<void()> work;
    };

    void work_loop();
    // Runs a task taken off the queue (or drops it when its group is
    // cancelled) and tells its group; called without the lock.
    void execute(Task& task);

    unsigned budget_;
    std::mutex mutex_;
    std::condition_variable queued_;  // workers: a task came or the executor stops
    std::condition_variable ended_;   // waiters: a task of some group ended
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

class TaskGroup {
public:
    explicit TaskGroup(Executor& executor = Executor::current());
    // Drops the tasks not yet begun and waits for the running ones; a failure
    // is not told.
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Queues a task (tasks begin in the order queued).
    void run(std::function<void()> task);
    // Until every task has ended, runs this group's tasks not yet begun and
    // waits for those running elsewhere. Then rethrows the failure of the
    // first task queued that failed, or throws Cancelled when tasks were
    // dropped. The group may be used again afterwards.
    void wait();
    // Drops the tasks not yet begun (wait() then throws Cancelled).
    void cancel();

    Executor& executor() const { return executor_; }
    bool cancelled() const;

private:
    friend class Executor;
    Executor& executor_;
    const CancelFlag* flag_;  // of the thread that opened the group, or none
    std::size_t queued_ = 0, pending_ = 0;  // guarded by the executor's mutex
    bool dropped_ = false, cancelled_ = false;
    std::size_t failed_index_ = 0;
    std::exception_ptr failure_;
};

// body(0) .. body(count - 1) as tasks of one group (the calling thread runs
// its share); the first failure by index is rethrown.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body,
                  Executor& executor = Executor::current());

}  // namespace vesiq::base
