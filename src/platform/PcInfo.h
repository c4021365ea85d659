#pragma once

#include <QObject>

// The computer the program runs on: memory figures and how many workers a
// parallel pass may start. One process-wide object.
class PcInfo : public QObject
{
    Q_OBJECT
public:
    static PcInfo* getInstance();

    // 2 to 6 workers by available memory, never more than the global thread pool holds.
    static int computeWorkerCount();
    static int workerCountForMemory(int availableMB, int maxThreads);
    static int getAvailablePhysicalMemory_MB();
    static int getSystemPhysicalMemory_MB();

private:
    PcInfo() = default;
};
