#include <QSignalSpy>
#include <QTest>

#include "picture/PreviewPaiter.h"

#include <limits>

using Summary = PreviewPaiter::PrintSummary;

// The print summary of the preview and its print-time estimate.
class TestPreviewPaiter : public QObject
{
    Q_OBJECT
private slots:
    void instanceFollowsLastItem();
    void motionTime_data();
    void motionTime();
    void printTimeOfWholeJob();
    void lightOffModeTakesTheLonger_data();
    void lightOffModeTakesTheLonger();
    void zeroSpeedKeepsEstimate();
    void negativeSlowDistanceBecomesZero();
    void layerCountsOfAFileDoNotOverflow();
    void timeTextOfAnyEstimate_data();
    void timeTextOfAnyEstimate();
    void saveFilter_data();
    void saveFilter();
    void resetMarksValuesUnknown();
};

void TestPreviewPaiter::instanceFollowsLastItem()
{
    QCOMPARE(PreviewPaiter::getInstance(), nullptr);
    {
        PreviewPaiter first;
        PreviewPaiter second;
        QCOMPARE(PreviewPaiter::getInstance(), &second);
    }
    QCOMPARE(PreviewPaiter::getInstance(), nullptr);
}

void TestPreviewPaiter::motionTime_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<double>("lift2");
    QTest::addColumn<double>("speed2");
    QTest::addColumn<double>("seconds");
    QTest::newRow("factor table") << QStringLiteral("Kestrano Lumora Mono") << 0.0 << 0.0 << 15.12;
    QTest::newRow("one stage") << QStringLiteral("Other") << 0.0 << 0.0 << 7.0;
    QTest::newRow("two stages") << QStringLiteral("Other") << 2.0 << 120.0 << 8.8;
}

void TestPreviewPaiter::motionTime()
{
    QFETCH(QString, machine);
    QFETCH(double, lift2);
    QFETCH(double, speed2);
    QFETCH(double, seconds);
    PreviewPaiter preview;
    const bool table = machine.startsWith(QLatin1String("Kestrano"));
    preview.editPrintSummary([&](Summary& s) {
        s.machineType = machine;
        s.normalLayerLiftHeight = table ? 6.0 : 5.0;
        s.normalLayerLiftSpeed = 60.0;
        s.normalLayerDropSpeed = table ? 180.0 : 150.0;
        s.normalLayerLiftHeight2 = lift2;
        s.normalLayerLiftSpeed2 = speed2;
        s.zSlowUpDistance = 0.0;
    });
    QVERIFY(qAbs(preview.layerMotionTime(false) - seconds) < 1e-4);
}

void TestPreviewPaiter::printTimeOfWholeJob()
{
    PreviewPaiter preview;
    QSignalSpy times(&preview, &PreviewPaiter::time_Notify);
    preview.editPrintSummary([](Summary& s) {
        s.totalLayer = 100;
        s.bottomLayerCount = 5;
        s.normalExposureTime = 2;
        s.bottomLayerExposureTime = 30;
        s.normalLayerLiftHeight = s.bottomLayerLiftHeight = 5;
        s.normalLayerLiftSpeed = s.bottomLayerLiftSpeed = 60;
        s.normalLayerDropSpeed = s.bottomLayerDropSpeed = 150;
        s.printWaitMode = 0;
    });
    QCOMPARE(preview.printSummary().printTimeSeconds, 1040.0);
    QCOMPARE(preview.timeText(), QStringLiteral("0h17m20s"));
    QVERIFY(!times.isEmpty());
}

void TestPreviewPaiter::lightOffModeTakesTheLonger_data()
{
    QTest::addColumn<double>("liftHeight");
    QTest::addColumn<double>("perLayer");
    QTest::newRow("light-off longer") << 5.0 << 10.0;  // motion 7 s
    QTest::newRow("motion longer") << 10.0 << 14.0;    // motion 10 + 4 s
}

void TestPreviewPaiter::lightOffModeTakesTheLonger()
{
    QFETCH(double, liftHeight);
    QFETCH(double, perLayer);
    PreviewPaiter preview;
    preview.editPrintSummary([&](Summary& s) {
        s.totalLayer = 1;
        s.bottomLayerCount = 0;
        s.normalExposureTime = 0;
        s.normalLayerLiftHeight = liftHeight;
        s.normalLayerLiftSpeed = 60;
        s.normalLayerDropSpeed = 150;
        s.printWaitMode = 1;
        s.lightOffTime = 10;
    });
    QVERIFY(qAbs(preview.printSummary().printTimeSeconds - perLayer) < 1e-4);
}

void TestPreviewPaiter::zeroSpeedKeepsEstimate()
{
    PreviewPaiter preview;
    preview.editPrintSummary([](Summary& s) {
        s.totalLayer = 10;
        s.normalExposureTime = 3;
    });
    const QString before = preview.timeText();
    preview.editPrintSummary([](Summary& s) {
        s.normalLayerLiftSpeed = 0;
        s.totalLayer = 500;
    });
    QCOMPARE(preview.updatePrintTime(0), 0.0);
    QCOMPARE(preview.timeText(), before);
}

void TestPreviewPaiter::negativeSlowDistanceBecomesZero()
{
    PreviewPaiter preview;
    preview.editPrintSummary([](Summary& s) { s.zSlowUpDistance = -2; });
    QCOMPARE(preview.printSummary().zSlowUpDistance, 0.0);
}

// Counts come from opened files as they stand: a total of INT_MAX layers
// with a bottom count of -1 (0xFFFFFFFF read as int) makes 2^31 normal
// layers of one second, not a wrapped negative count.
void TestPreviewPaiter::layerCountsOfAFileDoNotOverflow()
{
    PreviewPaiter preview;
    preview.editPrintSummary([](Summary& s) {
        s.totalLayer = std::numeric_limits<int>::max();
        s.bottomLayerCount = -1;
        s.normalExposureTime = 1;
        s.bottomLayerExposureTime = 0;
        s.normalLayerLiftHeight = s.bottomLayerLiftHeight = 0;
        s.printWaitMode = 0;
    });
    QCOMPARE(preview.printSummary().printTimeSeconds, 2147483648.0);
}

void TestPreviewPaiter::timeTextOfAnyEstimate_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("an hour and a bit") << 3725.9 << "1h2m5s";
    QTest::newRow("beyond an int") << 1e300 << "596523h14m7s";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "596523h14m7s";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0h0m0s";
}

// An estimate a reader took from its file: the text shows it without an
// out-of-range conversion.
void TestPreviewPaiter::timeTextOfAnyEstimate()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    PreviewPaiter preview;
    // A zero speed keeps the stored estimate, as readers' summaries do.
    preview.editPrintSummary([&](Summary& s) {
        s.normalLayerLiftSpeed = 0;
        s.printTimeSeconds = seconds;
    });
    QCOMPARE(preview.timeText(), text);
}

void TestPreviewPaiter::saveFilter_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::newRow("suffix") << QStringLiteral("/tmp/part.vxr") << QStringLiteral("vxr(*.vxr)");
    QTest::newRow("none") << QStringLiteral("/tmp/part") << QStringLiteral("All file(*.*)");
}

void TestPreviewPaiter::saveFilter()
{
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QVERIFY(PreviewPaiter::saveFilterForFile(path).startsWith(filter));
}

void TestPreviewPaiter::resetMarksValuesUnknown()
{
    PreviewPaiter preview;
    preview.editPrintSummary([](Summary& s) {
        s.layerHeight = 0.1;
        s.volume = 12;
        s.machineType = QStringLiteral("X");
    });
    preview.resetPrintInfo();
    const Summary s = preview.printSummary();
    QCOMPARE(s.layerHeight, 0.05);
    QCOMPARE(s.normalExposureTime, -1.0);
    QCOMPARE(s.bottomLayerCount, -1);
    QVERIFY(s.machineType.isEmpty());
    QCOMPARE(s.volume, 12.0); // kept
}

QTEST_MAIN(TestPreviewPaiter)
#include "tst_PreviewPaiter.moc"
