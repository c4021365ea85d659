/*
 * Checks the wording of the interval lines and the numbers printTimeCost() returns. Qt Test runs
 * the slots in declaration order, which puts the call without an init ahead of those that pass
 * true. Where a line is captured, a temporary message handler takes it and the previous handler is
 * put back before the checks, so their own output goes the usual way.
 */
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "jobs/TimingLog.h"

class TestTimingLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void intervalBeforeInitLogsError();
    void intervalInMilliseconds();
    void otherUnitUsesTicks();
    void timeCostMeasuresFromFirstCall();
    void timeCostRestart();
};

// The intervals are the job queue's debug trace, off unless asked for.
void TestTimingLog::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("volmirax.jobs.debug=true"));
}

void TestTimingLog::intervalBeforeInitLogsError()
{
    // The text has to match exactly, and the test fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, "   Error!!!printInterval(),Do you forget to init?");
    printInterval("step");
}

void TestTimingLog::intervalInMilliseconds()
{
    printInterval("ms", true);
    QThread::msleep(50);
    // A message handler is a plain function pointer, so the lambda can't capture; the static
    // carries the text out.
    static QString logged;
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { logged = msg; });
    printInterval("load");
    qInstallMessageHandler(previous);
    QRegularExpression form(R"(^   ::::interval:\((\d+) ms\) :load$)");
    auto match = form.match(logged);
    QVERIFY2(match.hasMatch(), qPrintable(logged));
    const int ms = match.captured(1).toInt();
    // The sleep sets the lower bound; the wide upper one leaves room for a busy machine.
    QVERIFY(ms >= 50 && ms < 5000);
}

void TestTimingLog::otherUnitUsesTicks()
{
    printInterval("ticks", true);
    static QString logged;
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { logged = msg; });
    printInterval("phase", false, true);
    qInstallMessageHandler(previous);
    QVERIFY2(QRegularExpression(R"(^   ::::interval:\(\d+ \) :phase$)").match(logged).hasMatch(), qPrintable(logged));
}

void TestTimingLog::timeCostMeasuresFromFirstCall()
{
    const int first = printTimeCost("first");
    QVERIFY(first >= 0 && first < 100);
}

void TestTimingLog::timeCostRestart()
{
    QCOMPARE(printTimeCost("reset", true), 0);
    QThread::msleep(30);
    const int elapsed = printTimeCost("after sleep");
    QVERIFY(elapsed >= 30 && elapsed < 5000);
}

QTEST_GUILESS_MAIN(TestTimingLog)
#include "tst_TimingLog.moc"
