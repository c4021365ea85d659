#include "geometry/ParallelTasks.h"

#include <QThreadPool>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Waits while `word` holds `value`; returns at once if it already holds
// another, and may return early.
void waitWhile(std::atomic<int>& word, int value)
{
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void wakeOne(std::atomic<int>& word)
{
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// One run's tasks. Shared with the helpers handed it, so that one that
// comes late still finds it; such a helper takes no task, and only a taken
// task touches the caller's call and task.
struct TaskRun
{
    TaskRun(size_t count_, void (*call_)(const void*, size_t), const void* task_)
        : count(count_), call(call_), task(task_)
    {
    }

    const size_t count;
    void (*const call)(const void*, size_t);
    const void* const task;
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    std::atomic<int> allFinished{0};
    std::mutex failureMutex;
    std::exception_ptr failure; // under failureMutex

    // Takes tasks until none is left; the thread that finishes the last
    // one tells the caller.
    void work()
    {
        size_t done = 0;
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            try {
                call(task, i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
            }
            ++done;
        }
        if (done == 0 || finished.fetch_add(done, std::memory_order_acq_rel) + done != count)
            return;
        allFinished.store(1, std::memory_order_release);
        wakeOne(allFinished);
    }

    void waitForAll()
    {
        while (allFinished.load(std::memory_order_acquire) == 0)
            waitWhile(allFinished, 0);
        std::lock_guard<std::mutex> lock(failureMutex);
        if (failure)
            std::rethrow_exception(failure);
    }
};

// Threads of this class's own that are handed runs to join. None of the
// handing takes a lock: on a machine whose cores are all busy, a thread
// holding one is often stopped for a scheduler slice, and every run's
// caller waited behind it. (A pool's task per helper, besides, stays
// queued and counted as busy until its thread is scheduled, and the next
// runs found the pool full of helpers too late for the last one.) Grown to
// the most helpers asked for, never torn down: a thread that waits at
// exit holds nothing.
class TaskCrew
{
public:
    static constexpr size_t mostHelpers = 64; // one bit each in idle_

    static TaskCrew& instance()
    {
        static TaskCrew* crew = new TaskCrew;
        return *crew;
    }

    // Hands the run to up to `helpers` of the threads that wait for one.
    void handOut(const std::shared_ptr<TaskRun>& run, size_t helpers)
    {
        helpers = std::min(helpers, mostHelpers);
        grow_(helpers);
        uint64_t idle = idle_.load(std::memory_order_acquire);
        while (helpers > 0 && idle != 0) {
            const uint64_t bit = idle & (~idle + 1);
            if (!idle_.compare_exchange_weak(idle, idle & ~bit, std::memory_order_acquire))
                continue;
            Helper& helper = helpers_[size_t(__builtin_ctzll(bit))];
            helper.run = run;
            helper.handed.store(1, std::memory_order_release);
            wakeOne(helper.handed);
            idle &= ~bit;
            --helpers;
        }
    }

private:
    struct Helper
    {
        std::atomic<int> handed{0};
        std::shared_ptr<TaskRun> run; // set by the one who cleared the idle bit
    };

    void grow_(size_t helpers)
    {
        if (threads_.load(std::memory_order_acquire) >= helpers)
            return;
        std::lock_guard<std::mutex> lock(growMutex_);
        for (size_t h = threads_.load(std::memory_order_relaxed); h < helpers; ++h)
            std::thread([this, h] { serve_(helpers_[h], uint64_t(1) << h); }).detach();
        threads_.store(std::max(helpers, threads_.load(std::memory_order_relaxed)), std::memory_order_release);
    }

    void serve_(Helper& helper, uint64_t bit)
    {
        // A helper woken for a run must not take the CPU of the thread that
        // woke it, which has the run's tasks to hand out and take: batch
        // threads wait for the next tick instead, with the same share.
        sched_param normal{};
        sched_setscheduler(0, SCHED_BATCH, &normal);
        for (;;) {
            idle_.fetch_or(bit, std::memory_order_release);
            while (helper.handed.load(std::memory_order_acquire) == 0)
                waitWhile(helper.handed, 0);
            std::shared_ptr<TaskRun> run = std::move(helper.run);
            helper.handed.store(0, std::memory_order_relaxed);
            run->work();
        }
    }

    Helper helpers_[mostHelpers];
    std::atomic<uint64_t> idle_{0};
    std::atomic<size_t> threads_{0};
    std::mutex growMutex_;
};

} // namespace

void ParallelTasks::runErased_(size_t count, ErasedCall call, const void* task)
{
    // As many helpers as the global pool may run threads, one fewer than
    // the tasks: the caller is one of the threads.
    const size_t helpers =
        std::min(count - 1, size_t(std::max(0, QThreadPool::globalInstance()->maxThreadCount())));
    const auto run = std::make_shared<TaskRun>(count, call, task);
    if (helpers > 0)
        TaskCrew::instance().handOut(run, helpers);
    run->work();
    run->waitForAll();
}
