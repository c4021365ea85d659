#include "core/ParallelPartsCrew.h"

#include "core/HugePages.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// How long a caller whose own tasks are done looks for the last ones to end
// before it sleeps. Those mostly end within microseconds; a caller asleep is
// woken into a run queue that, with every core busy, can keep it for a
// scheduler tick, and the next step, which only it can begin, waits too.
constexpr std::chrono::microseconds callerLinger{200};

void relaxCpu()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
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
    std::atomic<size_t> next{1}; // 0 is the caller's
    std::atomic<size_t> finished{0};
    std::atomic<int> allFinished{0};
    std::mutex failureMutex;
    std::exception_ptr failure; // under failureMutex

    bool tasksLeft() const { return next.load(std::memory_order_relaxed) < count; }

    // Takes tasks until none is left, the caller task 0 first; the thread
    // that finishes the last one tells the caller.
    void work(bool caller)
    {
        size_t done = 0;
        for (size_t i = caller ? 0 : next.fetch_add(1, std::memory_order_relaxed); i < count;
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
        const auto until = std::chrono::steady_clock::now() + callerLinger;
        while (allFinished.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
            for (int k = 0; k < 32; ++k)
                relaxCpu();
        while (allFinished.load(std::memory_order_acquire) == 0)
            waitWhile(allFinished, 0);
        std::lock_guard<std::mutex> lock(failureMutex);
        if (failure)
            std::rethrow_exception(failure);
    }
};

// The threads that are handed runs to join. None of the
// handing takes a lock: on a machine whose cores are all busy, a thread
// holding one is often stopped for a scheduler slice, and every run's
// caller waited behind it. (A pool's task per helper, besides, stays
// queued and counted as busy until its thread is scheduled, and the next
// runs found the pool full of helpers too late for the last one.) Grown to
// the most helpers asked for, never torn down: a thread that waits at
// exit holds nothing.
class Crew
{
public:
    static constexpr size_t mostHelpers = 64; // one bit each in idle_

    static Crew& instance()
    {
        static Crew* crew = new Crew;
        return *crew;
    }

    // Hands the run to up to `helpers` threads: the waiting ones, new ones
    // while the crew is smaller than that, and the first busy ones to finish.
    void handOut(const std::shared_ptr<TaskRun>& run, size_t helpers)
    {
        helpers = std::min(helpers, mostHelpers);
        size_t wanted = helpers - handToIdle_(run, helpers);
        if (wanted > 0)
            wanted -= grow_(run, wanted, helpers);
        if (wanted > 0)
            wantHelp_(run, wanted);
    }

private:
    struct Helper
    {
        std::atomic<int> handed{0};
        std::shared_ptr<TaskRun> run; // set by the one who cleared the idle bit
    };

    // A run still short of helpers, for busy ones to join when they finish.
    struct Wanting
    {
        std::weak_ptr<TaskRun> run;
        size_t helpers;
    };

    size_t handToIdle_(const std::shared_ptr<TaskRun>& run, size_t helpers)
    {
        size_t handed = 0;
        uint64_t idle = idle_.load(std::memory_order_acquire);
        while (handed < helpers && idle != 0) {
            const uint64_t bit = idle & (~idle + 1);
            if (!idle_.compare_exchange_weak(idle, idle & ~bit, std::memory_order_acquire))
                continue;
            Helper& helper = helpers_[size_t(__builtin_ctzll(bit))];
            helper.run = run;
            helper.handed.store(1, std::memory_order_release);
            wakeOne(helper.handed);
            idle &= ~bit;
            ++handed;
        }
        return handed;
    }

    // New threads, the run handed to each, while the crew has fewer than
    // `crewSize`; returns how many.
    size_t grow_(const std::shared_ptr<TaskRun>& run, size_t wanted, size_t crewSize)
    {
        if (threads_.load(std::memory_order_acquire) >= crewSize)
            return 0;
        std::lock_guard<std::mutex> lock(growMutex_);
        size_t made = 0;
        for (size_t h = threads_.load(std::memory_order_relaxed); made < wanted && h < crewSize; ++h, ++made) {
            helpers_[h].run = run;
            helpers_[h].handed.store(1, std::memory_order_release);
            std::thread([this, h] { serve_(helpers_[h], uint64_t(1) << h); }).detach();
            threads_.store(h + 1, std::memory_order_release);
        }
        return made;
    }

    void wantHelp_(const std::shared_ptr<TaskRun>& run, size_t helpers)
    {
        std::lock_guard<std::mutex> lock(wantingMutex_);
        wanting_.push_back({run, helpers});
        wantingCount_.store(wanting_.size(), std::memory_order_release);
    }

    // The oldest run still short of helpers with tasks left, if any.
    std::shared_ptr<TaskRun> takeWanting_()
    {
        if (wantingCount_.load(std::memory_order_acquire) == 0)
            return nullptr;
        std::lock_guard<std::mutex> lock(wantingMutex_);
        std::shared_ptr<TaskRun> found;
        while (!found && !wanting_.empty()) {
            found = wanting_.front().run.lock();
            if (found && !found->tasksLeft())
                found.reset();
            if (!found || --wanting_.front().helpers == 0)
                wanting_.erase(wanting_.begin());
        }
        wantingCount_.store(wanting_.size(), std::memory_order_release);
        return found;
    }

    void serve_(Helper& helper, uint64_t bit)
    {
        // A helper woken for a run must not take the CPU of the thread that
        // woke it, which has the run's tasks to hand out and take: batch
        // threads wait for the next tick instead, with the same share.
        sched_param normal{};
        sched_setscheduler(0, SCHED_BATCH, &normal);
        HugePages::adviseThreadHeap();
        for (;;) {
            while (helper.handed.load(std::memory_order_acquire) == 0)
                waitWhile(helper.handed, 0);
            std::shared_ptr<TaskRun> run = std::move(helper.run);
            helper.handed.store(0, std::memory_order_relaxed);
            for (; run; run = takeWanting_())
                run->work(false);
            idle_.fetch_or(bit, std::memory_order_release);
            // A run that wanted help while this thread was going idle: the
            // thread takes its bit back unless a caller was first, which
            // has handed it a run.
            while (wantingCount_.load(std::memory_order_acquire) != 0 &&
                   idle_.fetch_and(~bit, std::memory_order_acquire) & bit) {
                for (run = takeWanting_(); run; run = takeWanting_())
                    run->work(false);
                idle_.fetch_or(bit, std::memory_order_release);
            }
        }
    }

    Helper helpers_[mostHelpers];
    std::atomic<uint64_t> idle_{0};
    std::atomic<size_t> threads_{0};
    std::mutex growMutex_;
    std::mutex wantingMutex_;
    std::vector<Wanting> wanting_; // under wantingMutex_
    std::atomic<size_t> wantingCount_{0};
};

} // namespace

void ParallelPartsCrew::run(size_t count, size_t helpers, Call call, const void* context)
{
    if (count == 0)
        return;
    const auto run = std::make_shared<TaskRun>(count, call, context);
    helpers = std::min(helpers, count - 1);
    if (helpers > 0)
        Crew::instance().handOut(run, helpers);
    run->work(true);
    run->waitForAll();
}
