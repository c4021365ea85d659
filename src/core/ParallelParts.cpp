/*
 * Works out how many parts a job is worth, where each begins, and hands them to the crew through a
 * plain function pointer.
 */
#include "core/ParallelParts.h"

#include "core/ParallelPartsCrew.h"

#include <algorithm>
#include <thread>

namespace {

const int kMostParts = 16;

int hardwareThreads()
{
    // hardware_concurrency may give 0 when the count is unknown, which becomes 1.
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMostParts);
}

} // namespace

int ParallelParts::partsFor(long long items, long long perPart)
{
    const long long worth = perPart > 0 ? items / perPart : items;
    return int(std::clamp<long long>(worth, 1, hardwareThreads()));
}

void ParallelParts::run(int parts, const std::function<void(int)>& work)
{
    if (parts <= 1) {
        if (parts == 1)
            work(0);
        return;
    }
    // work goes by address, which holds because the crew's run returns only after every call has
    // ended.
    ParallelPartsCrew::run(size_t(parts), size_t(hardwareThreads() - 1),
                           [](const void* context, size_t part) {
                               (*static_cast<const std::function<void(int)>*>(context))(int(part));
                           },
                           &work);
}

long long ParallelParts::partBegin(long long items, int parts, int part)
{
    // 10 items in 3 parts begin at 0, 3 and 6, and part 3 gives the end, 10.
    return parts <= 0 ? 0 : items * part / parts;
}
