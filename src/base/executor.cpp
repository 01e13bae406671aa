#include "base/executor.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

namespace vesiq::base {

namespace {

thread_local Executor* current_executor = nullptr;

// The executor and the cancellation of a task while it runs on a thread.
class TaskScope {
public:
    TaskScope(Executor* executor, const CancelFlag* flag)
        : executor_(std::exchange(current_executor, executor)), flag_(detail::swap_cancel_flag(flag)) {}
    ~TaskScope() {
        current_executor = executor_;
        detail::swap_cancel_flag(flag_);
    }
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

private:
    Executor* executor_;
    const CancelFlag* flag_;
};

}  // namespace

Executor::Executor(unsigned threads) : budget_(threads ? threads : std::max(1u, std::thread::hardware_concurrency())) {
    try {
        for (unsigned i = 0; i < budget_; ++i) workers_.emplace_back([this] { work_loop(); });
    } catch (const std::system_error&) {
        // No more threads to be had: the workers there are, and the waiting
        // threads, run the tasks.
    }
}

Executor::~Executor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : workers_) t.join();
}

Executor& Executor::shared() {
    // Tasks digest files (base/sha256). The crypto library's one-time set-up,
    // its configuration included, is done here on the calling thread before
    // any worker exists: done by the first digest on a worker, it left state
    // of that worker's that no clean-up at exit freed. Set up first, the
    // library's own exit handler also runs after the workers have ended.
    static const bool crypto_ready = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;
    static Executor executor;
    (void)crypto_ready;
    return executor;
}

Executor& Executor::current() { return current_executor ? *current_executor : shared(); }

void Executor::work_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        execute(task);
        lock.lock();
    }
}

void Executor::execute(Task& task) {
    TaskGroup& group = *task.group;
    std::exception_ptr failure;
    const bool drop = group.cancelled_ || (group.flag_ && group.flag_->cancelled());
    if (!drop) {
        const TaskScope scope(this, group.flag_);
        try {
            task.work();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    task.work = nullptr;  // what the task holds goes before its group hears of its end
    {
        std::lock_guard lock(mutex_);
        if (drop) group.dropped_ = true;
        if (failure && (!group.failure_ || task.index < group.failed_index_)) {
            group.failure_ = failure;
            group.failed_index_ = task.index;
        }
        --group.pending_;
    }
    ended_.notify_all();
}

TaskGroup::TaskGroup(Executor& executor) : executor_(executor), flag_(detail::current_cancel_flag()) {}

TaskGroup::~TaskGroup() {
    cancel();
    std::unique_lock lock(executor_.mutex_);
    executor_.ended_.wait(lock, [&] { return pending_ == 0; });
}

void TaskGroup::run(std::function<void()> task) {
    {
        std::lock_guard lock(executor_.mutex_);
        executor_.tasks_.push_back({this, queued_++, std::move(task)});
        ++pending_;
    }
    executor_.queued_.notify_one();
}

void TaskGroup::wait() {
    std::unique_lock lock(executor_.mutex_);
    while (pending_ > 0) {
        auto& tasks = executor_.tasks_;
        const auto mine = std::find_if(tasks.begin(), tasks.end(), [&](const Executor::Task& t) { return t.group == this; });
        if (mine == tasks.end()) {
            executor_.ended_.wait(lock);
            continue;
        }
        Executor::Task task = std::move(*mine);
        tasks.erase(mine);
        lock.unlock();
        executor_.execute(task);
        lock.lock();
    }
    std::exception_ptr failure = std::exchange(failure_, nullptr);
    const bool dropped = std::exchange(dropped_, false);
    cancelled_ = false;
    queued_ = 0;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
    if (dropped) throw Cancelled();
}

void TaskGroup::cancel() {
    std::vector<Executor::Task> dropped;  // let go of after the lock
    {
        std::lock_guard lock(executor_.mutex_);
        cancelled_ = true;
        auto& tasks = executor_.tasks_;
        const auto end = std::stable_partition(tasks.begin(), tasks.end(),
                                               [&](const Executor::Task& t) { return t.group != this; });
        dropped.assign(std::make_move_iterator(end), std::make_move_iterator(tasks.end()));
        tasks.erase(end, tasks.end());
        pending_ -= dropped.size();
        if (!dropped.empty()) dropped_ = true;
    }
    if (!dropped.empty()) executor_.ended_.notify_all();
}

bool TaskGroup::cancelled() const {
    std::lock_guard lock(executor_.mutex_);
    return cancelled_ || (flag_ && flag_->cancelled());
}

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body, Executor& executor) {
    if (count == 1) {
        body(0);
        return;
    }
    TaskGroup group(executor);
    for (std::size_t i = 0; i < count; ++i) group.run([&body, i] { body(i); });
    group.wait();
}

}  // namespace vesiq::base
