#pragma once

#include <functional>

// Runs work(part) for part 0 .. parts-1 on threads of their own (the
// calling thread takes part 0) and returns when all are done. Own threads,
// not a shared pool: a caller that is itself a pool task cannot then wait on
// tasks queued behind it.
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
