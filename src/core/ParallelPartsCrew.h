#pragma once

#include <cstddef>

// The threads that run the parts of ParallelParts and the tasks of the
// mesh kernel's parallel steps. run() calls call(context, i) for every i in
// [0, count) on the calling thread, which takes i = 0 first, and on up to
// `helpers` threads of the crew; it returns when every call has returned.
// The other indices go one at a time to whichever thread asks first, and the
// caller waits only for calls some thread has begun: a helper woken late, on
// a machine whose cores are all busy, finds nothing left and is not waited
// for. An exception thrown by a call is thrown again to the caller once the
// calls begun have returned; the first one thrown is kept.
class ParallelPartsCrew
{
public:
    using Call = void (*)(const void* context, size_t index);

    static void run(size_t count, size_t helpers, Call call, const void* context);
};
