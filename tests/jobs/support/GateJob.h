#pragma once

#include "common/PatientWaits.h"
#include "jobs/Job.h"

#include <QSemaphore>
#include <atomic>

// A job whose run waits until the test opens its gate, so that queue states
// can be looked at while it is running. Records how often it ran.
class GateJob : public Job
{
    Q_OBJECT
public:
    explicit GateJob(const QString& jobName, bool gated = false);

    void exec() override;
    void open() { gate.release(); }
    bool waitStarted(int timeoutMs = kPatientWaitMs) { return started.tryAcquire(1, timeoutMs); }

    std::atomic<int> runs{0};
    std::atomic<bool> sawCancel{false};

private:
    bool gated;
    QSemaphore gate;
    QSemaphore started;
};
