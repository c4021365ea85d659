#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "common/PatientWaits.h"
#include "net/EventLoopTimeout.h"
#include "net/support/NetTestSupport.h"

using NetTestSupport::waitIntervals;

// The repeat timer of the printer link's waits.
class TestEventLoopTimeout : public QObject
{
    Q_OBJECT
private slots:
    void runsCountTimesThenTimesOut_data();
    void runsCountTimesThenTimesOut();
    void stopEndsTheRun();
    void runKeepsItsSettings();
    void startWithoutActionDoesNothing();
    void destroyedDuringARun();
    void oldTickDoesNotReachANewRun();
};

void TestEventLoopTimeout::runsCountTimesThenTimesOut_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("interval");
    QTest::newRow("once") << 1 << 200;
    QTest::newRow("five times") << 5 << 50;
}

void TestEventLoopTimeout::runsCountTimesThenTimesOut()
{
    QFETCH(int, count);
    QFETCH(int, interval);
    EventLoopTimeout timer;
    int runs = 0;
    timer.setAction([&] { ++runs; });
    timer.setCount(quint64(count));
    timer.setInterval(quint64(interval));
    QSignalSpy timeout(&timer, &EventLoopTimeout::timeout);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(timer.start("broadcast"));
    QCOMPARE(runs, 1); // the first run is at once
    QVERIFY(timeout.wait(kPatientWaitMs));
    QVERIFY(clock.elapsed() >= count * interval - 5);
    QCOMPARE(runs, count);
    QVERIFY(timer.isTimedOut());
    QVERIFY(!timer.isRunning());
    QCOMPARE(timer.name(), QString("broadcast"));
}

void TestEventLoopTimeout::stopEndsTheRun()
{
    EventLoopTimeout timer;
    int runs = 0;
    timer.setAction([&] { ++runs; });
    timer.setCount(20);
    timer.setInterval(100);
    QSignalSpy timeout(&timer, &EventLoopTimeout::timeout);
    timer.start("broadcast");
    QTRY_COMPARE(runs, 2);
    QVERIFY(timer.stop());
    // Several intervals later still no further run.
    QVERIFY(waitIntervals(4, 100));
    QCOMPARE(runs, 2);
    QCOMPARE(timeout.count(), 0);
    QVERIFY(!timer.isTimedOut());
}

void TestEventLoopTimeout::runKeepsItsSettings()
{
    EventLoopTimeout timer;
    int first = 0;
    timer.setAction([&] { ++first; });
    timer.setCount(2);
    timer.setInterval(50);
    QSignalSpy timeout(&timer, &EventLoopTimeout::timeout);
    timer.start("first");
    timer.setCount(10);
    timer.setAction([] {});
    QVERIFY(!timer.start("second"));
    QVERIFY(timeout.wait(kPatientWaitMs));
    QCOMPARE(first, 2);
    QCOMPARE(timer.name(), QString("first"));
}

void TestEventLoopTimeout::startWithoutActionDoesNothing()
{
    EventLoopTimeout timer;
    QVERIFY(!timer.start("none"));
    QVERIFY(!timer.isRunning());
}

void TestEventLoopTimeout::destroyedDuringARun()
{
    int runs = 0;
    bool timedOut = false;
    {
        EventLoopTimeout timer;
        timer.setAction([&] { ++runs; });
        timer.setInterval(50);
        connect(&timer, &EventLoopTimeout::timeout, [&] { timedOut = true; });
        timer.start("gone");
    }
    QVERIFY(waitIntervals(4, 50));
    QCOMPARE(runs, 1);
    QVERIFY(!timedOut);
}

// A run stopped and started again at once is not hurried along by the tick
// the first run left pending: the new run's second action comes a whole
// interval after its start, however late the machine delivers timers.
void TestEventLoopTimeout::oldTickDoesNotReachANewRun()
{
    EventLoopTimeout timer;
    int runs = 0;
    timer.setAction([&] { ++runs; });
    timer.setCount(3);
    timer.setInterval(200);
    // Restarted half-way through the first interval, from a timer that is
    // due before the first run's tick however late both are delivered.
    QElapsedTimer sinceSecondStart;
    QTimer halfWay;
    halfWay.setSingleShot(true);
    halfWay.setTimerType(Qt::PreciseTimer);
    connect(&halfWay, &QTimer::timeout, [&] {
        timer.stop();
        sinceSecondStart.start();
        timer.start("second");
    });
    timer.start("first");
    halfWay.start(100);
    QTRY_VERIFY(sinceSecondStart.isValid());
    QCOMPARE(runs, 2);
    QTRY_COMPARE(runs, 3);
    QVERIFY2(sinceSecondStart.elapsed() >= 195, qPrintable(QString::number(sinceSecondStart.elapsed())));
}

QTEST_GUILESS_MAIN(TestEventLoopTimeout)
#include "tst_EventLoopTimeout.moc"
