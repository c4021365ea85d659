#pragma once

#include <functional>

// Runs work(part) for part 0 .. parts-1 side by side (the calling thread
// takes part 0) and returns when all are done. The other parts go to the
// threads of ParallelPartsCrew, not to a shared pool, started at the first
// run and kept: starting a dozen threads for every run cost more than many
// a run's work. The caller also takes every part no thread has taken yet,
// so it only ever waits on parts already running, and a caller that is
// itself one of those threads, or a task of a pool, cannot wait on work
// queued behind it.
class ParallelParts
{
public:
    // The parts worth making of `items` items, at least `perPart` each:
    // 1 up to the hardware's thread count (at most 16).
    static int partsFor(long long items, long long perPart);
    static void run(int parts, const std::function<void(int part)>& work);
    // The first item of part `part` when `items` are split in `parts`.
    static long long partBegin(long long items, int parts, int part);
};
