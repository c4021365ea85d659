#pragma once

#include <QObject>
#include <QQuickItem>
#include <QSemaphore>
#include <QString>
#include <QTest>

#include <atomic>

#include "common/PatientWaits.h"
#include "common/ProgramUnderTest.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"

// Holds the first run of the named job on the job thread at its first
// progress report (or its first at `from` or beyond, for a run that takes
// its model after its first report), when the progress box shows the run,
// until released, so that the run is still going when the test clicks Stop
// however fast or loaded the machine is. A negative `from` holds the run as
// it starts, before it has read anything (a save, whose first report comes
// once its layers are settled). Going out of scope releases it and
// waits for its end, so a failed check cannot leave the job thread held.
struct JobRunHold : QObject
{
    QSemaphore reported, release;
    std::atomic<bool> started{false}, held{false}, done{false}, cancelled{false};

    explicit JobRunHold(const QString& jobName, float from = 0.0f)
    {
        connect(JobSequence::getInstance(), &JobSequence::jobStartedSig, this, [this, jobName, from](Job* job) {
            if (job->name != jobName || started.exchange(true))
                return;
            connect(job, &Job::doneSig, this, [this](Job* finished) {
                cancelled = finished->cancelRequested.load();
                done = true;
            }, Qt::DirectConnection);
            if (from < 0.0f) {
                hold_();
                return;
            }
            connect(job, &Job::pogressSig, this, [this, from](float value) {
                if (value >= from)
                    hold_();
            }, Qt::DirectConnection);
        }, Qt::DirectConnection);
    }
    // Clicks the button that starts the run; the progress box's Stop once
    // the run is held with it showing, or null.
    QQuickItem* startUntilStopShows(ProgramUnderTest& program, QQuickItem* button)
    {
        program.click(button);
        // Polled with events running: a run may call on the GUI thread (to
        // bake its model, say) before its first progress report.
        if (QTest::currentTestFailed()
            || !QTest::qWaitFor([this] { return reported.tryAcquire(); }, kWindowWaitMs))
            return nullptr;
        QQuickItem* stop = program.item(QStringLiteral("cancelButton"));
        return stop && QTest::qWaitFor([stop] { return stop->isVisible(); }, kWindowWaitMs) ? stop : nullptr;
    }
    // Clicks Stop and lets the run go on to notice it; true once it ended stopped.
    bool stopWith(ProgramUnderTest& program, QQuickItem* stop)
    {
        program.click(stop);
        release.release();
        return !QTest::currentTestFailed() && QTest::qWaitFor([this] { return done.load(); }, kPatientWaitMs)
               && cancelled;
    }
    // On the job thread: the first time, waits until released.
    void hold_()
    {
        if (held.exchange(true))
            return;
        reported.release();
        release.acquire();
    }
    ~JobRunHold() override
    {
        disconnect(JobSequence::getInstance(), nullptr, this, nullptr);
        release.release();
        if (started)
            QTRY_VERIFY(done);
    }
};
