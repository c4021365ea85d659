#pragma once

#include <QObject>
#include <QTest>

#include "jobs/Job.h"

// Counts the ends of a job's runs as this thread learns of them: through a
// queued connection, the way the program's own completions arrive. Once
// wait() returned, what the run wrote is this thread's to read. (A QSignalSpy
// on doneSig counts on the job thread, where the run is still winding up,
// and its wait shares a flag with that thread.)
class QueuedJobEnds
{
public:
    explicit QueuedJobEnds(Job* job)
    {
        QObject::connect(job, &Job::doneSig, &receiver_, [this] { ++count_; }, Qt::QueuedConnection);
    }

    int count() const { return count_; }

    // True once a run ended after the last wait (or since construction).
    bool wait(int timeoutMs)
    {
        const int target = waited_ + 1;
        if (!QTest::qWaitFor([&] { return count_ >= target; }, timeoutMs))
            return false;
        waited_ = count_;
        return true;
    }

private:
    QObject receiver_;
    int count_ = 0;
    int waited_ = 0;
};
