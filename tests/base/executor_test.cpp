// The one executor: nested groups within a small budget, the first failure,
// and cancellation at task boundaries.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/executor.hpp"

namespace vesiq::base {
namespace {

// Three levels of groups, each wider than the pool: every task runs, on no
// more threads than the workers and the caller, and nothing waits for ever
// (a waiting task runs its own group's tasks).
TEST(Executor, NestedGroupsWiderThanTheBudgetAllRunOnTheBudgetsThreads) {
    for (unsigned threads : {1u, 2u, 3u}) {
        Executor executor(threads);
        EXPECT_EQ(executor.concurrency(), threads);
        std::atomic<int> leaves = 0;
        std::mutex mutex;
        std::set<std::thread::id> seen;
        parallel_for(
            5,
            [&](std::size_t) {
                EXPECT_EQ(&Executor::current(), &executor);
                parallel_for(4, [&](std::size_t) {
                    TaskGroup inner;  // the current executor: the one this task runs on
                    for (int k = 0; k < 3; ++k)
                        inner.run([&] {
                            ++leaves;
                            std::lock_guard lock(mutex);
                            seen.insert(std::this_thread::get_id());
                        });
                    inner.wait();
                });
            },
            executor);
        EXPECT_EQ(leaves, 5 * 4 * 3) << threads;
        EXPECT_LE(seen.size(), threads + 1) << threads;
    }
}

// The failure of the first task queued that failed comes back, whichever
// ended first; the other tasks still run, and the group can be used again.
TEST(Executor, WaitRethrowsTheFirstFailureByQueueOrder) {
    Executor executor(2);
    TaskGroup group(executor);
    std::atomic<int> ran = 0;
    for (int i = 0; i < 20; ++i)
        group.run([&, i] {
            ++ran;
            if (i == 7 || i == 12) throw std::runtime_error("task " + std::to_string(i));
        });
    try {
        group.wait();
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "task 7");
    }
    EXPECT_EQ(ran, 20);
    group.run([&] { ++ran; });
    EXPECT_NO_THROW(group.wait());
    EXPECT_EQ(ran, 21);
}

// A flag set while the work runs: tasks not yet begun are dropped, groups
// opened inside the tasks share the flag, and wait() throws Cancelled.
TEST(Executor, ACancelledFlagStopsTheWorkAtTheNextTaskBoundary) {
    Executor executor(2);
    CancelFlag stop;
    std::atomic<int> begun = 0, nested_saw_cancel = 0;
    EXPECT_THROW(with_cancel_flag(stop,
                                  [&] {
                                      TaskGroup group(executor);
                                      for (int i = 0; i < 200; ++i)
                                          group.run([&, i] {
                                              ++begun;
                                              if (i == 0) {
                                                  stop.cancel();
                                                  TaskGroup inner;
                                                  inner.run([&] { ++begun; });
                                                  try {
                                                      inner.wait();
                                                  } catch (const Cancelled&) {
                                                      ++nested_saw_cancel;
                                                  }
                                                  if (cancel_requested()) ++nested_saw_cancel;
                                              }
                                          });
                                      group.wait();
                                  }),
                 Cancelled);
    // Task 0 and at most one task per other thread that had begun before the flag was set.
    EXPECT_LE(begun, 3);
    EXPECT_EQ(nested_saw_cancel, 2);
    EXPECT_FALSE(cancel_requested());  // the flag belonged to the work, not to this thread now

    // Outside the flag the same executor runs everything again.
    std::atomic<int> after = 0;
    parallel_for(10, [&](std::size_t) { ++after; }, executor);
    EXPECT_EQ(after, 10);
}

TEST(Executor, CancelDropsTheGroupsTasksNotYetBegun) {
    Executor executor(1);
    TaskGroup group(executor);
    std::atomic<bool> started = false, release = false;
    std::atomic<int> ran = 0;
    group.run([&] {
        started = true;
        while (!release) std::this_thread::yield();
        ++ran;
    });
    while (!started) std::this_thread::yield();  // the one worker holds the first task
    for (int i = 0; i < 5; ++i) group.run([&] { ++ran; });
    group.cancel();
    release = true;
    EXPECT_THROW(group.wait(), Cancelled);
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace vesiq::base
