/*
 * Runs a probe job from start() until it deletes itself, then compares what the probe and the
 * progress line recorded. The cases are success, failure, a start from another thread and removal
 * from the queue before running. The probe keeps its records in static members because the object
 * is gone by the time they are read, so init() has to clear them before each test.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "common/PatientWaits.h"
#include "jobs/JobSequence.h"
#include "jobs/OneShotJob.h"
#include "jobs/support/GateJob.h"

namespace {

// Notes where its outcome was applied and what its progress line received.
class ProbeJob : public OneShotJob
{
public:
    explicit ProbeJob(const QString& failure = QString())
        : failure(failure)
    {
        name = "probeJob";
    }

    void exec() override
    {
        // The halfway value gives the closing one something to replace: the tests expect 0.5 then
        // 0 when failure is empty, and 0.5 then 1 when it is not.
        setProgress(0.5f);
        errorText = failure;
    }

    QString failure;
    static QThread* appliedOn;
    static int applied;

protected:
    void applyOutcome() override
    {
        appliedOn = QThread::currentThread();
        ++applied;
    }
};

QThread* ProbeJob::appliedOn = nullptr;
int ProbeJob::applied = 0;

struct ProgressLine
{
    QVector<float> values;
    QStringList texts;

    void listen(Job* job)
    {
        // With no context object the lambdas run directly in the emitting thread, and they hold
        // this, so the line must outlive the job's signals.
        QObject::connect(job, &Job::pogressSig, [this](float v) { values << v; });
        QObject::connect(job, &Job::infoSig, [this](const QString& t) { texts << t; });
    }
};

} // namespace

class TestOneShotJob : public QObject
{
    Q_OBJECT
private slots:
    void init() { ProbeJob::appliedOn = nullptr; ProbeJob::applied = 0; }
    void successResetsProgressLine();
    void failureShowsError();
    void completionRunsOnGuiThreadWhenCreatedElsewhere();
    void removedUnrunJobIsDeleted();
};

void TestOneShotJob::successResetsProgressLine()
{
    auto* job = new ProbeJob();
    QPointer<Job> alive(job);
    ProgressLine line;
    line.listen(job);
    job->start();
    QVERIFY(QTest::qWaitFor([&] { return alive.isNull(); }, kPatientWaitMs));
    QCOMPARE(ProbeJob::applied, 1);
    QCOMPARE(ProbeJob::appliedOn, QThread::currentThread());
    QCOMPARE(line.values, (QVector<float>{0.5f, 0.0f}));
    QCOMPARE(line.texts, QStringList{QString()});
}

void TestOneShotJob::failureShowsError()
{
    auto* job = new ProbeJob("could not do it");
    QPointer<Job> alive(job);
    ProgressLine line;
    line.listen(job);
    job->start();
    QVERIFY(QTest::qWaitFor([&] { return alive.isNull(); }, kPatientWaitMs));
    QCOMPARE(line.values, (QVector<float>{0.5f, 1.0f}));
    QCOMPARE(line.texts, QStringList{"could not do it"});
}

void TestOneShotJob::completionRunsOnGuiThreadWhenCreatedElsewhere()
{
    QPointer<Job> alive;
    QThread* creator = QThread::create([&alive] {
        auto* job = new ProbeJob();
        alive = job;
        job->start();
    });
    creator->start();
    // Joining the creator first means alive is already assigned when this thread polls it; a
    // pointer not yet set would pass for a deleted job.
    QVERIFY(creator->wait(kPatientWaitMs));
    delete creator;
    QVERIFY(QTest::qWaitFor([&] { return alive.isNull(); }, kPatientWaitMs));
    QCOMPARE(ProbeJob::applied, 1);
    QCOMPARE(ProbeJob::appliedOn, QThread::currentThread());
}

void TestOneShotJob::removedUnrunJobIsDeleted()
{
    JobSequence* seq = JobSequence::getInstance();
    GateJob blocker("blocker", true);
    // The blocker occupies the queue so that the probe is still waiting when it is removed.
    seq->addJob(&blocker);
    QVERIFY(blocker.waitStarted());
    auto* job = new ProbeJob();
    QPointer<Job> alive(job);
    job->start();
    seq->removeJobs("probeJob", false);
    blocker.open();
    QVERIFY(QTest::qWaitFor([&] { return alive.isNull(); }, kPatientWaitMs));
    // The blocker lives on this stack, so the queue must be done with it before the function
    // returns.
    QVERIFY(QTest::qWaitFor([&] { return seq->isIdle(); }, kPatientWaitMs));
    QCOMPARE(ProbeJob::applied, 0);
}

QTEST_GUILESS_MAIN(TestOneShotJob)
#include "tst_OneShotJob.moc"
