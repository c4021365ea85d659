#include "platform/PcInfo.h"

#include "platform/PhysicalMemory.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>

PcInfo* PcInfo::getInstance()
{
    static PcInfo* instance = new PcInfo;
    return instance;
}

int PcInfo::workerCountForMemory(int availableMB, int maxThreads)
{
    int n = 6;
    if (availableMB < 2000)
        n = 2;
    else if (availableMB < 4000)
        n = 3;
    else if (availableMB < 6000)
        n = 4;
    else if (availableMB < 8000)
        n = 5;
    return std::min(n, maxThreads);
}

int PcInfo::computeWorkerCount()
{
    return workerCountForMemory(getAvailablePhysicalMemory_MB(), QThreadPool::globalInstance()->maxThreadCount());
}

int PcInfo::getAvailablePhysicalMemory_MB()
{
    return int(PhysicalMemory::query().availableBytes >> 20);
}

int PcInfo::getSystemPhysicalMemory_MB()
{
    // Any thread may work it out first; all of them get the same value.
    static std::atomic<int> total{-1};
    if (total.load() < 0)
        total.store(int(PhysicalMemory::query().totalBytes >> 20));
    return total.load();
}
