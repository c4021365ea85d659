#pragma once

#include "jobs/Job.h"

#include <QSemaphore>

// A job that keeps the job queue busy until the test releases it.
class BlockingJob : public Job
{
public:
    BlockingJob() { name = QStringLiteral("blockingJob"); }
    void exec() override
    {
        started.release();
        gate.acquire();
    }
    void release() { gate.release(); }
    bool waitStarted(int timeoutMs = 10000) { return started.tryAcquire(1, timeoutMs); }

private:
    QSemaphore gate;
    QSemaphore started;
};
