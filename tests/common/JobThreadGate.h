#pragma once

#include <QSemaphore>

#include "common/PatientWaits.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"

// Holds the job thread until opened, so that jobs queued meanwhile wait
// behind it, as they wait behind a long job. Open it before any check that
// may end the test.
class JobThreadGate : public Job
{
public:
    JobThreadGate() { name = QStringLiteral("gate"); }
    // Queues the gate; true once the job thread is held in it.
    bool close(int timeoutMs = kPatientWaitMs)
    {
        JobSequence::getInstance()->addJob(this);
        return started_.tryAcquire(1, timeoutMs);
    }
    void open() { gate_.release(); }
    void exec() override
    {
        started_.release();
        gate_.acquire();
    }

private:
    QSemaphore started_, gate_;
};
