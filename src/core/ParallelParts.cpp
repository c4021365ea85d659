#include "core/ParallelParts.h"

#include "core/HugePages.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {
const int kMostParts = 16;
}

int ParallelParts::partsFor(long long items, long long perPart)
{
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, kMostParts);
    const long long worth = perPart > 0 ? items / perPart : items;
    return int(std::clamp<long long>(worth, 1, threads));
}

void ParallelParts::run(int parts, const std::function<void(int)>& work)
{
    std::vector<std::thread> threads;
    threads.reserve(size_t(std::max(parts - 1, 0)));
    for (int part = 1; part < parts; ++part)
        threads.emplace_back([&work, part] { HugePages::adviseThreadHeap(); work(part); });
    if (parts > 0)
        work(0);
    for (std::thread& thread : threads)
        thread.join();
}

long long ParallelParts::partBegin(long long items, int parts, int part)
{
    return parts <= 0 ? 0 : items * part / parts;
}
