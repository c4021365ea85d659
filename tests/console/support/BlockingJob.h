#pragma once

#include "common/PatientWaits.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <atomic>

// A job that keeps the job queue busy until the test releases it. Going out
// of scope releases it and waits (bounded) until the queue is done with it,
// so that a failing test leaves no blocked queue behind.
class BlockingJob : public Job
{
public:
    BlockingJob() { name = QStringLiteral("blockingJob"); }
    ~BlockingJob() override
    {
        release();
        QElapsedTimer clock;
        clock.start();
        while (entered && !JobSequence::getInstance()->isIdle() && clock.elapsed() < 10000)
            QThread::msleep(10);
    }
    void exec() override
    {
        entered = true;
        started.release();
        gate.acquire();
    }
    void release()
    {
        if (!released.exchange(true))
            gate.release();
    }
    bool waitStarted(int timeoutMs = kPatientWaitMs) { return started.tryAcquire(1, timeoutMs); }

private:
    QSemaphore gate;
    QSemaphore started;
    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
};
