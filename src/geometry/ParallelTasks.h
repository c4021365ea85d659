#pragma once

#include <cstddef>

// Calls task(i) for every i in [0, count) on the calling thread and as many
// threads of the parts crew as the global thread pool may run, and returns
// when every call has returned; the caller waits only for the calls begun
// (see ParallelPartsCrew), and a task's exception is thrown again to it.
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
