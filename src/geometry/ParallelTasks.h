#pragma once

#include <cstddef>

// Calls task(i) for every i in [0, count) on as many threads as the global
// thread pool may run, the calling thread taking part, and returns when
// every call has returned. Tasks are handed out one at a time to whichever
// thread asks first, and the caller waits only for tasks some thread has
// begun: a helper woken late, on a machine whose cores are all busy, finds
// nothing left and is not waited for. (Waiting for every woken thread to
// check in cost a scheduler slice at each of a boolean's two hundred steps.)
// An exception thrown by a task is thrown again to the caller once the
// tasks already begun have returned; the first one thrown is kept.
class ParallelTasks
{
public:
    template <typename Task>
    static void run(size_t count, const Task& task)
    {
        if (count == 1) {
            task(size_t(0));
            return;
        }
        if (count > 1)
            runErased_(count, &callErased_<Task>, &task);
    }

private:
    using ErasedCall = void (*)(const void* task, size_t index);

    template <typename Task>
    static void callErased_(const void* task, size_t index)
    {
        (*static_cast<const Task*>(task))(index);
    }

    static void runErased_(size_t count, ErasedCall call, const void* task);
};
