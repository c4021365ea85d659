/*
 * Tests a Job by itself, without a queue or a worker: its starting state, the filter that thins
 * out progress reports, and the cancel flag. Calls and signals stay on the test's thread, so
 * results can be checked right after each call.
 */
#include <QSignalSpy>
#include <QTest>

#include "jobs/Job.h"

class TestJob : public QObject
{
    Q_OBJECT
private slots:
    void freshJobState();
    void progressFilter_data();
    void progressFilter();
    void progressSilentWhenReportingOff();
    void cancelSetsFlag();
};

void TestJob::freshJobState()
{
    Job job;
    // -1 lies outside the range of real progress, so even a first report of 0 is a large enough
    // step to be sent.
    QCOMPARE(job.progress, -1.0f);
    QVERIFY(!job.finished);
    QVERIFY(!job.running);
    QVERIFY(job.reportProgress);
    QVERIFY(job.result == nullptr);
}

void TestJob::progressFilter_data()
{
    QTest::addColumn<QVector<float>>("steps");
    QTest::addColumn<QVector<float>>("emitted");
    QTest::newRow("first report always sent") << QVector<float>{0.0f} << QVector<float>{0.0f};
    // Steps are measured from the last value sent, not the last reported: 0.012 is sent, 0.016 and
    // 0.02 lie at most 0.008 above it, and 0.024 is sent again.
    QTest::newRow("tiny steps accumulate from the last sent value")
        << QVector<float>{0.0f, 0.004f, 0.008f, 0.012f, 0.016f, 0.02f, 0.024f}
        << QVector<float>{0.0f, 0.012f, 0.024f};
    // 0.01f is slightly less than 0.01, and 0.51f - 0.5f falls short as well, so neither step is
    // sent.
    QTest::newRow("exactly one hundredth falls short in float")
        << QVector<float>{0.0f, 0.01f, 0.5f, 0.51f} << QVector<float>{0.0f, 0.5f};
    QTest::newRow("backwards moves count too")
        << QVector<float>{0.9f, 0.2f} << QVector<float>{0.9f, 0.2f};
}

void TestJob::progressFilter()
{
    QFETCH(QVector<float>, steps);
    QFETCH(QVector<float>, emitted);
    Job job;
    QSignalSpy spy(&job, &Job::pogressSig);
    for (float s : steps)
        job.setProgress(s);
    QCOMPARE(spy.count(), emitted.size());
    for (int i = 0; i < emitted.size(); ++i)
        QCOMPARE(spy.at(i).at(0).toFloat(), emitted.at(i));
    // The field keeps the last value sent: in the third row it stays 0.5 although 0.51 was
    // reported. The emitted list must not be empty.
    QCOMPARE(job.progress, emitted.last());
}

void TestJob::progressSilentWhenReportingOff()
{
    Job job;
    job.reportProgress = false;
    QSignalSpy spy(&job, &Job::pogressSig);
    job.setProgress(0.5f);
    QCOMPARE(spy.count(), 0);
    // With reporting off the value is not even stored.
    QCOMPARE(job.progress, -1.0f);
}

void TestJob::cancelSetsFlag()
{
    Job job;
    // Called by name through the meta-object, which works as long as cancel stays a slot or an
    // invokable method.
    QVERIFY(QMetaObject::invokeMethod(&job, "cancel"));
    QVERIFY(job.cancelRequested);
}

QTEST_GUILESS_MAIN(TestJob)
#include "tst_Job.moc"
