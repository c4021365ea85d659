/*
 * Tests JobSequence, the process-wide queue whose single worker thread runs jobs in order. Most
 * cases first queue a gated GateJob and wait until it has started; with the worker held there, the
 * queue can be filled, counted, pruned or cancelled without a race. Opening the gate lets the
 * queue run out, and waitIdle() marks the point where results may be read. The jobs mostly live on
 * the test's stack, so they must be out of the queue before a case returns.
 */
#include <QSignalSpy>
#include <QThread>
#include <QTest>

#include "common/PatientWaits.h"
#include "jobs/JobSequence.h"
#include "jobs/MyThread.h"
#include "jobs/support/GateJob.h"

namespace {
// A job whose work cannot get the memory it asks for.
class OutOfMemoryJob : public Job
{
public:
    void exec() override { throw std::bad_alloc(); }
};
} // namespace

// Every case leaves the single worker idle again, so cases do not disturb each other.
class TestJobSequence : public QObject
{
    Q_OBJECT
private slots:
    void jobsRunOneAfterAnother();
    void sameJobQueuedTwiceRunsTwice();
    void removeJobsKeepsOthersInOrder();
    void workerSurvivesWakeUpsForRemovedEntries();
    void cancelCurrentJobByName_data();
    void cancelCurrentJobByName();
    void cancelBeforeRunIsCleared();
    void removeJobsCanCancelRunning();
    void cancelAfterTheBodyReturnedMissesTheJob();
    void runStateAndError();
    void finishedStaysSet();
    void jobOutOfMemoryFailsAlone();
    void doneSlotMayFreeTheJobAtOnce();

private:
    static bool waitIdle()
    {
        // qWaitFor() keeps handling events while it polls, so signals queued for the test's thread
        // still arrive. It returns false when the time is up.
        return QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs);
    }
};

void TestJobSequence::jobsRunOneAfterAnother()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob first("first", true), second("second");
    QStringList events;
    QMutex eventsMutex;
    // The direct connections run this on the worker thread, in the very order the signals are
    // sent, so the list needs the mutex.
    auto log = [&](const QString& e) { QMutexLocker l(&eventsMutex); events << e; };
    auto c1 = connect(seq, &JobSequence::jobStartedSig, this, [&](Job* j) { log("start " + j->name); }, Qt::DirectConnection);
    auto c2 = connect(seq, &JobSequence::jobFinishedSig, this, [&](Job* j) { log("finish " + j->name); }, Qt::DirectConnection);
    seq->addJob(&first);
    seq->addJob(&second);
    QVERIFY(first.waitStarted());
    QCOMPARE(second.runs.load(), 0);
    QVERIFY(!seq->isIdle());
    first.open();
    QVERIFY(waitIdle());
    // The lambdas refer to local variables, so they must be disconnected before the case returns;
    // the sequence outlives it and would call them for later jobs.
    disconnect(c1);
    disconnect(c2);
    QCOMPARE(events, (QStringList{"start first", "finish first", "start second", "finish second"}));
}

void TestJobSequence::sameJobQueuedTwiceRunsTwice()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob blocker("blocker", true), twice("twice");
    seq->addJob(&blocker);
    QVERIFY(blocker.waitStarted());
    seq->addJob(&twice);
    seq->addJob(&twice);
    // The same pointer queued twice makes two entries. The second argument decides whether the
    // running job counts: the blocker gives 0 without it and 1 with it.
    QCOMPARE(seq->countJobs("twice", false), 2);
    QCOMPARE(seq->countJobs("blocker", false), 0);
    QCOMPARE(seq->countJobs("blocker", true), 1);
    blocker.open();
    QVERIFY(waitIdle());
    QCOMPARE(twice.runs.load(), 2);
}

void TestJobSequence::removeJobsKeepsOthersInOrder()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob blocker("blocker", true), a("A"), b1("B"), c("C"), b2("B");
    QStringList order;
    QMutex orderMutex;
    auto conn = connect(seq, &JobSequence::jobStartedSig, this, [&](Job* j) {
        QMutexLocker l(&orderMutex);
        order << j->name;
    }, Qt::DirectConnection);
    seq->addJob(&blocker);
    QVERIFY(blocker.waitStarted());
    // The casts to the common base let the braced list have one element type.
    for (Job* j : {static_cast<Job*>(&a), static_cast<Job*>(&b1), static_cast<Job*>(&c), static_cast<Job*>(&b2)})
        seq->addJob(j);
    // Takes out both entries named B, from the middle and from the end, while A and C keep their
    // places.
    seq->removeJobs("B", false);
    QCOMPARE(seq->countJobs("B", true), 0);
    blocker.open();
    QVERIFY(waitIdle());
    disconnect(conn);
    QCOMPARE(order, (QStringList{"blocker", "A", "C"}));
    QCOMPARE(b1.runs.load() + b2.runs.load(), 0);
    // A removed job has not run, so it must not look finished.
    QVERIFY(!b1.finished);
}

void TestJobSequence::workerSurvivesWakeUpsForRemovedEntries()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob blocker("blocker", true), removed("gone"), later("later");
    seq->addJob(&blocker);
    QVERIFY(blocker.waitStarted());
    // Two entries are added and taken away again while the worker is busy, so it may be woken for
    // work that is no longer there. The later job shows that it still takes new work.
    seq->addJob(&removed);
    seq->addJob(&removed);
    seq->removeJobs("gone", false);
    blocker.open();
    QVERIFY(waitIdle());
    seq->addJob(&later);
    QVERIFY(QTest::qWaitFor([&] { return later.runs.load() == 1; }, kPatientWaitMs));
    QCOMPARE(removed.runs.load(), 0);
}

void TestJobSequence::cancelCurrentJobByName_data()
{
    QTest::addColumn<QString>("cancelName");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("other name") << "B" << false;
    QTest::newRow("its name") << "A" << true;
    QTest::newRow("no name") << "" << true;
}

void TestJobSequence::cancelCurrentJobByName()
{
    QFETCH(QString, cancelName);
    QFETCH(bool, cancelled);
    JobSequence* seq = JobSequence::getInstance();
    seq->cancelCurrentJob(); // nothing runs: must be harmless
    GateJob job("A", true);
    seq->addJob(&job);
    QVERIFY(job.waitStarted());
    // The "no name" row uses the overload without an argument, which cancels whatever is running.
    if (cancelName.isEmpty())
        QVERIFY(QMetaObject::invokeMethod(seq, "cancelCurrentJob"));
    else
        QVERIFY(QMetaObject::invokeMethod(seq, "cancelCurrentJob", Q_ARG(QString, cancelName)));
    // The gate opens after the cancel, because GateJob reads the flag once it is past the gate.
    // Opened earlier, the job could miss the cancel.
    job.open();
    QVERIFY(waitIdle());
    QCOMPARE(job.sawCancel.load(), cancelled);
}

void TestJobSequence::cancelBeforeRunIsCleared()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob blocker("blocker", true), queued("queued");
    seq->addJob(&blocker);
    QVERIFY(blocker.waitStarted());
    seq->addJob(&queued);
    // This sets the flag on a job that still waits. The flag is cleared when its run begins, so
    // the job runs and sees no cancel; to keep a waiting job from running, it has to be removed.
    queued.cancel();
    seq->cancelCurrentJob("queued"); // only running jobs are touched
    blocker.open();
    QVERIFY(waitIdle());
    QCOMPARE(queued.runs.load(), 1);
    QVERIFY(!queued.sawCancel.load());
}

void TestJobSequence::removeJobsCanCancelRunning()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob running("X", true), queued("X");
    seq->addJob(&running);
    QVERIFY(running.waitStarted());
    seq->addJob(&queued);
    // With true as second argument the call drops the waiting job and also cancels the running one
    // of the same name. The running job still ends its body itself.
    seq->removeJobs("X", true);
    running.open();
    QVERIFY(waitIdle());
    QVERIFY(running.sawCancel.load());
    QCOMPARE(queued.runs.load(), 0);
}

// Once its body has returned, a job's completion may delete it while the
// worker still holds it: a cancel from then on must not reach it.
void TestJobSequence::cancelAfterTheBodyReturnedMissesTheJob()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob job("ending");
    QSemaphore finishing, release;
    // The direct connection holds the worker inside the finished signal: exec() has returned, but
    // the worker is not done with the job. The three calls below fall into exactly that span.
    auto conn = connect(seq, &JobSequence::jobFinishedSig, this, [&](Job*) {
        finishing.release();
        release.acquire();
    }, Qt::DirectConnection);
    seq->addJob(&job);
    QVERIFY(finishing.tryAcquire(1, kPatientWaitMs));
    seq->cancelCurrentJob();
    seq->cancelCurrentJob("ending");
    seq->removeJobs("ending", true);
    // Read while the worker is still held, and judged once it is idle and the handler is
    // disconnected.
    const bool cancelled = job.cancelRequested;
    // The job still counts as the running one here, although a cancel no longer reaches it.
    QCOMPARE(seq->countJobs("ending", true), 1);
    release.release();
    QVERIFY(waitIdle());
    disconnect(conn);
    QVERIFY(!cancelled);
}

void TestJobSequence::runStateAndError()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob job("state", true);
    // Leftovers of an earlier run: a new run must clear the error text and the result before
    // exec() is entered. The job's own address serves just as a pointer that is not null.
    job.errorText = "old failure";
    job.result = &job;
    seq->addJob(&job);
    QVERIFY(job.waitStarted());
    QVERIFY(job.running);
    QVERIFY(job.errorText.isEmpty());
    QVERIFY(job.result == nullptr);
    QVERIFY(!job.finished);
    // Connected while the job is held at its gate, so the completion cannot come before the spy.
    QSignalSpy done(&job, &Job::doneSig);
    job.open();
    QVERIFY(waitIdle());
    QVERIFY(!job.running);
    QVERIFY(job.finished);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).value<Job*>(), static_cast<Job*>(&job));
}

void TestJobSequence::finishedStaysSet()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob job("again", true);
    seq->addJob(&job);
    // Works even if the job has not started yet, since the semaphore keeps the permit until exec()
    // asks for it.
    job.open();
    QVERIFY(waitIdle());
    seq->addJob(&job);
    // The first run's start was not waited for, so its permit is still there and this call takes
    // it. The next call is the one that waits for the second run.
    QVERIFY(job.waitStarted());
    QVERIFY(job.waitStarted()); // second start
    // A second run does not reset finished, so both flags are set together here. To learn whether
    // a job is at work, look at running.
    QVERIFY(job.finished);
    QVERIFY(job.running);
    job.open();
    QVERIFY(waitIdle());
}


void TestJobSequence::jobOutOfMemoryFailsAlone()
{
    JobSequence* seq = JobSequence::getInstance();
    OutOfMemoryJob failing;
    failing.name = "failing";
    GateJob after("after");
    QSignalSpy said(&failing, &Job::infoSig);
    QSignalSpy done(&failing, &Job::doneSig);
    seq->addJob(&failing);
    seq->addJob(&after);
    // The exception must not leave the worker thread, where it would end the program. The failure
    // is instead stored as error text and told once through infoSig, the job still completes with
    // doneSig, and the next job runs as usual.
    QVERIFY(waitIdle());
    QCOMPARE(done.count(), 1);
    QVERIFY(failing.finished && !failing.running);
    QVERIFY(!failing.errorText.isEmpty());
    QCOMPARE(said.count(), 1);
    QCOMPARE(said.at(0).at(0).toString(), failing.errorText);
    QCOMPARE(after.runs.load(), 1);
}

// A job's usual done slot, on the thread that queued it, frees the job at
// once, while the worker may still be sending the completion to its other
// receivers: the job is gone only once that sending is over.
void TestJobSequence::doneSlotMayFreeTheJobAtOnce()
{
    JobSequence* seq = JobSequence::getInstance();
    std::atomic<bool> gone{false};
    std::atomic<bool> goneWhileSignalling{false};
    auto* job = new GateJob("freed by its done slot");
    // Sent from the job's destructor, so it marks the moment of deletion, on whichever thread that
    // happens.
    connect(job, &QObject::destroyed, this, [&] { gone = true; }, Qt::DirectConnection);
    // Queued, so the deletion runs on the test's thread while qWaitFor() below handles events.
    connect(job, &Job::doneSig, this, [job] { delete job; }, Qt::QueuedConnection);
    // A later receiver on the worker takes its time, so that the slot above
    // would run meanwhile.
    connect(job, &Job::doneSig, job, [&] {
        QThread::msleep(300);
        // If the deletion did not wait for the signal to end, it would take place during the sleep
        // and be noticed here.
        goneWhileSignalling = gone.load();
    }, Qt::DirectConnection);
    seq->addJob(job);
    QVERIFY(QTest::qWaitFor([&] { return gone.load(); }, kPatientWaitMs));
    QVERIFY(waitIdle());
    QVERIFY(!goneWhileSignalling.load());
}


// The main function made here creates a QCoreApplication without a GUI; the queued deletion above
// needs its event handling.
QTEST_GUILESS_MAIN(TestJobSequence)
#include "tst_JobSequence.moc"
