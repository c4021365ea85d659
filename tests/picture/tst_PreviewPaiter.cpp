/*
 * Checks the layer preview item by itself, without a window or a running program. Each test, and
 * each row of a data table, builds its own preview on the stack, fills its summary through
 * editPrintSummary or through properties, and reads back the estimate, the texts or the view. Most
 * expected times are worked out by hand from heights in mm and speeds in mm per minute. The view
 * tests send events straight to the item, so neither focus nor position under a pointer matters.
 * SignalHubPort is one shared object, so what a test writes there outlives its preview.
 */
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "core/ViewStatePort.h"
#include "picture/PreviewPaiter.h"
#include "settings/PluginCatalogPort.h"
#include "slicer/SignalHubPort.h"

#include <limits>

using Summary = PreviewPaiter::PrintSummary;

namespace {

// Two installed plug-ins that save their own formats, one of them vxr too.
class TwoSavingPlugins : public PluginCatalogPort
{
public:
    // Answers for scope 1 alone. A save filter that asked for another scope would get no entries,
    // and the rows with plug-ins would fail.
    QStringList suffixFilterList(int scope) const override
    {
        if (scope != 1)
            return {};
        return {QStringLiteral("Qfs plugin(*.qfs)"), QStringLiteral("Vxr plugin(*.vxr)")};
    }
};

// A view state that counts the flips of the layer animation.
class CountedAnimation : public ViewStatePort
{
public:
    // Installs itself while being built, so a test only has to declare it before sending keys.
    CountedAnimation() { ViewStatePort::install(this); }
    void toggleLayerViewAnimation() override { ++flips; }
    int flips = 0;
};

} // namespace

// The print summary of the preview and its print-time estimate.
class TestPreviewPaiter : public QObject
{
    Q_OBJECT
private slots:
    void instanceFollowsLastItem();
    void motionTime_data();
    void motionTime();
    void printTimeOfWholeJob_data();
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
    void panelWriteStoresAndRecomputes_data();
    void panelWriteStoresAndRecomputes();
    void handComputedPrintTime_data();
    void handComputedPrintTime();

    void firstLayerSizeFitsWithMargin();
    void pixelAspectWidensView();
    void wheelNotch_data();
    void wheelNotch();
    void greyMappingKeepsColouredMarks_data();
    void greyMappingKeepsColouredMarks();
    void magnifierGeometry();
    void escapeClosesMagnifier();
    void heldSpaceFlipsTheAnimationOnce();
};

// The first check holds only while no preview exists, so a preview kept as a member of the test
// class would break it. On leaving the block, second is destroyed before first, and after both the
// instance must be null and not a pointer to a dead item.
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

// At 60 mm per minute 1 mm takes 1 s. One stage: 5 mm up at 60 is 5 s and 5 mm down at 150 is 2 s,
// together 7. Two stages: 5 s, then 2 mm more at 120 for 1 s, then all 7 mm down at 150 for 2.8 s,
// together 8.8. In the factor row, 6 s up, 2 s down and 0.4 s make 8.4 s, and 1.8 times that is
// 15.12.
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
    // The printers with a factor get other heights and speeds than the plain ones, so the row's
    // machine name also picks the motion values below.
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

void TestPreviewPaiter::printTimeOfWholeJob_data()
{
    QTest::addColumn<double>("rest");
    QTest::addColumn<double>("secondStage");
    QTest::newRow("no rests") << 0.0 << 0.0;
    // What an opened file that stores no rest times leaves behind.
    QTest::newRow("rests unset") << -1.0 << 0.0;
    // Nor second lift and retract stages; the bottom layers' second retract
    // keeps what the last preview left.
    QTest::newRow("second stages unset") << 0.0 << -1.0;
}

// The motion is 5 s up and 2 s down for both kinds of layer. That makes 95 x (2 + 7) = 855 s for
// the normal layers and 5 x (30 + 7) = 185 s for the bottom ones, 1040 s in all or 17 min 20 s.
// Every row expects this same sum, so an unset -1 has to count as nothing. Taken as it stands,
// three rests of -1 would take 3 s off every layer.
void TestPreviewPaiter::printTimeOfWholeJob()
{
    QFETCH(double, rest);
    QFETCH(double, secondStage);
    PreviewPaiter preview;
    QSignalSpy times(&preview, &PreviewPaiter::time_Notify);
    preview.editPrintSummary([rest, secondStage](Summary& s) {
        s.totalLayer = 100;
        s.bottomLayerCount = 5;
        s.normalExposureTime = 2;
        s.bottomLayerExposureTime = 30;
        s.normalLayerLiftHeight = s.bottomLayerLiftHeight = 5;
        s.normalLayerLiftSpeed = s.bottomLayerLiftSpeed = 60;
        s.normalLayerDropSpeed = s.bottomLayerDropSpeed = 150;
        s.normalRestTimeBeforeLift = s.normalRestTimeAfterLift = s.normalRestTimeAfterRetract = rest;
        s.normalLayerLiftHeight2 = s.bottomLayerLiftHeight2 = s.normalLayerDropHeight2 = secondStage;
        s.normalLayerLiftSpeed2 = s.bottomLayerLiftSpeed2 = s.normalLayerDropSpeed2 = s.bottomLayerDropSpeed2 =
            secondStage;
        s.bottomLayerDropHeight2 = 0;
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

// One normal layer without exposure leaves only the waiting time in the total, so it shows
// directly that the longer of motion and light-off counts and not their sum, which would be 17 s
// and 24 s.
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

// Dividing a lift height by a zero speed gives no usable time, so the update returns 0 and the
// earlier estimate stays. The layer count changes in the same edit to 500, which would show in the
// text if any part of the estimate were worked out anew.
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

// The negative value is replaced in the summary itself, so whoever reads it back after the edit
// sees 0 as well.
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
    // With no lift height and no bottom exposure, a layer costs its one second of normal exposure
    // and nothing else, so the estimate equals the number of normal layers: 2147483647 - (-1) =
    // 2147483648. A double holds that number exactly.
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

// Parts of a second are cut off, not rounded: 3725.9 is 3600 + 2 x 60 + 5.9 and shows 5 s.
// Estimates too large for an int stop at its maximum, 2147483647 = 596523 x 3600 + 14 x 60 + 7.
// Not a number has no place in any order of size, so it has a result of its own, zero.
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
    QTest::addColumn<bool>("plugins");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::newRow("suffix") << false << QStringLiteral("/tmp/part.vxr") << QStringLiteral("vxr(*.vxr)");
    QTest::newRow("none") << false << QStringLiteral("/tmp/part") << QStringLiteral("All file(*.*)");
    // The plug-ins' formats follow, less one offering the file's own suffix.
    QTest::newRow("plug-ins") << true << QStringLiteral("/tmp/part.vxr")
                              << QStringLiteral("vxr(*.vxr);;Qfs plugin(*.qfs)");
    // The dot in the folder name a.b must not be taken for the start of a suffix. Neither plug-in
    // offers goo, so both entries stay.
    QTest::newRow("plug-ins, other suffix") << true << QStringLiteral("/tmp/a.b/part.goo")
                                            << QStringLiteral("goo(*.goo);;Qfs plugin(*.qfs);;Vxr plugin(*.vxr)");
    // Without a suffix the general entry stands alone, even though plug-ins are installed.
    QTest::newRow("plug-ins, no suffix") << true << QStringLiteral("/tmp/part") << QStringLiteral("All file(*.*)");
}

void TestPreviewPaiter::saveFilter()
{
    QFETCH(bool, plugins);
    QFETCH(QString, path);
    QFETCH(QString, filter);
    // Leaving the scope uninstalls them again.
    PluginCatalogPort none;
    // The plain catalog above serves the rows without plug-ins and adds no entries. Both catalogs
    // are declared outside the choice, so the installed one is alive during the call.
    TwoSavingPlugins two;
    PluginCatalogPort::install(plugins ? &two : &none);
    QCOMPARE(PreviewPaiter::saveFilterForFile(path), filter);
}

// Most values go to -1 or empty to mark them unknown, but not all: the layer height goes back to
// 0.05, and the volume is left alone. The estimate relies on the marks, since it counts an unset
// rest or second stage as nothing.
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

// The panel hands over text, and the summary stores numbers. Text that is no number is stored as
// 0, and reading back gives at most six significant digits, so 6.1234567 returns as 6.12346. The
// last row takes a value the estimate does not use; it must be announced like the others.
void TestPreviewPaiter::panelWriteStoresAndRecomputes_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("number") << QByteArray("normalExposureTime") << QStringLiteral("4.5") << QStringLiteral("4.5");
    QTest::newRow("not a number") << QByteArray("layerHeight") << QStringLiteral("abc") << QStringLiteral("0");
    QTest::newRow("six digits") << QByteArray("normalLayerLiftHeight") << QStringLiteral("6.1234567")
                                << QStringLiteral("6.12346");
    QTest::newRow("unused value") << QByteArray("edgeExposureTimeS") << QStringLiteral("2") << QStringLiteral("2");
}

// A write from the panel stores, recomputes the time before it tells, and
// tells even when the value stays the same.
void TestPreviewPaiter::panelWriteStoresAndRecomputes()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    PreviewPaiter preview;
    // Written before the spies are attached, so that its signals are not counted below.
    preview.setProperty("totalLayer", 10);
    // The notify signal is looked up through the meta-object, which lets one test body serve every
    // property in the table.
    const QMetaProperty meta = preview.metaObject()->property(preview.metaObject()->indexOfProperty(property));
    QSignalSpy told(&preview, meta.notifySignal());
    QSignalSpy times(&preview, &PreviewPaiter::time_Notify);
    // The second round writes the same text again. A setter that returned early on an equal value
    // would leave both counts at 1.
    for (int i = 0; i < 2; ++i)
        QVERIFY(preview.setProperty(property, text));
    QCOMPARE(preview.property(property).toString(), shown);
    QCOMPARE(told.count(), 2);
    QCOMPARE(times.count(), 2);
}

// The way down is not given as a value of its own: it is the whole lift, and a second retract
// height takes its share from the end. In the light-off row 3 + 4 = 7 mm go up, so 7 - 2 = 5 mm
// come down at the first speed and 2 mm at the second. In the last row the moves after the slow
// millimetre run at the normal drop speed of 300, for the bottom layers too, which are given no
// drop speed.
void TestPreviewPaiter::handComputedPrintTime_data()
{
    // Property texts in the order the producers write them, then the time
    // worked out by hand from the printer's motion parameters.
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<double>("seconds");
    // Normal: 2.5 exposure + 6 mm up at 90 (4 s) + down at 180 (2 s) + 2 s
    // rests = 10.5 s x 46; bottom: 35 + 8 up at 60 (8 s) + down at 120 (4 s)
    // + the same 2 s = 49 s x 4. Transition layers take no extra time.
    QTest::newRow("rest times, one stage")
        << QVariantMap{{"machineType", "Other"}, {"totalLayer", 50}, {"bottomLayerCount", 4},
                       {"transitionLayerCount", 2}, {"printWaitMode", 0}, {"normalExposureTime", "2.5"},
                       {"bottomLayerExposureTime", "35"}, {"normalLayerLiftHeight", "6"},
                       {"normalLayerLiftSpeed", "90"}, {"normalLayerDropSpeed", "180"},
                       {"bottomLayerLiftHeight", "8"}, {"bottomLayerLiftSpeed", "60"},
                       {"bottomLayerDropSpeed", "120"}, {"normalRestTimeBeforeLift", "1"},
                       {"normalRestTimeAfterLift", "0.5"}, {"normalRestTimeAfterRetract", "0.5"}}
        << 679.0;
    // Normal: 3 up at 60 (3 s) + 4 at 240 (1 s), 5 down at 300 (1 s) + the
    // last 2 at 60 (2 s) = 7 s over a light-off of 5: 2 + 7 = 9 s x 17;
    // bottom: 5 up at 60 + 5 down at 150 = 7 s under a light-off of 9:
    // 20 + 9 = 29 s x 3.
    QTest::newRow("light-off, two stages")
        << QVariantMap{{"machineType", "Other"}, {"totalLayer", 20}, {"bottomLayerCount", 3},
                       {"printWaitMode", 1}, {"normalExposureTime", "2"}, {"bottomLayerExposureTime", "20"},
                       {"normalLayerLiftHeight", "3"}, {"normalLayerLiftSpeed", "60"},
                       {"normalLayerLiftHeight2", "4"}, {"normalLayerLiftSpeed2", "240"},
                       {"normalLayerDropHeight2", "2"}, {"normalLayerDropSpeed", "300"},
                       {"normalLayerDropSpeed2", "60"}, {"lightOffTime", "5"},
                       {"bottomLayerLiftHeight", "5"}, {"bottomLayerLiftSpeed", "60"},
                       {"bottomLayerDropSpeed", "150"}, {"bottomLightOffTime", "9"}}
        << 240.0;
    // Factor 1.25. Normal: 1 slow mm at 60 (1 s) + 4 at 300 (0.8 s) + 5 down
    // at 300 (1 s) + 0.4 = 3.2 s -> 4 s; bottom: 1 at 30 (2 s) + 5 at 300
    // (1 s) + 6 down (1.2 s) + 0.4 = 4.6 s -> 5.75 s. 8 x 5 + 2 x 15.75.
    QTest::newRow("firmware-adjusted printer")
        << QVariantMap{{"machineType", "Kestrano Lumora X"}, {"totalLayer", 10}, {"bottomLayerCount", 2},
                       {"printWaitMode", 0}, {"normalExposureTime", "1"}, {"bottomLayerExposureTime", "10"},
                       {"normalLayerLiftHeight", "5"}, {"normalLayerLiftSpeed", "60"},
                       {"normalLayerDropSpeed", "300"}, {"zSlowUpDistance", "1"},
                       {"bottomLayerLiftHeight", "6"}, {"bottomLayerLiftSpeed", "30"}}
        << 71.5;
}

// The reset leaves unknown marks in the summary, and the loop then sets rests and second stages to
// 0, so a row that names none of them means a print without them.
void TestPreviewPaiter::handComputedPrintTime()
{
    QFETCH(QVariantMap, values);
    QFETCH(double, seconds);
    PreviewPaiter preview;
    preview.resetPrintInfo();
    for (const QString rest : {"normalRestTimeBeforeLift", "normalRestTimeAfterLift", "normalRestTimeAfterRetract",
                              "normalLayerLiftHeight2", "normalLayerLiftSpeed2", "normalLayerDropHeight2",
                              "normalLayerDropSpeed2", "bottomLayerLiftHeight2", "bottomLayerLiftSpeed2",
                              "bottomLayerDropSpeed2"})
        preview.setProperty(rest.toLatin1(), QStringLiteral("0"));
    // The machine name is taken out of the map and set first, so the loop below writes properties
    // only, and the recomputing they cause already knows the printer.
    const QString machine = values.take(QStringLiteral("machineType")).toString();
    preview.editPrintSummary([&](Summary& s) { s.machineType = machine; });
    // The map is walked in key order, so the values come in one by one with a recompute on the
    // way; only the estimate after the last write is compared. A misspelt property name makes
    // setProperty return false, and the message then names the key.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVERIFY2(preview.setProperty(it.key().toLatin1(), it.value()), qPrintable(it.key()));
    QVERIFY2(qAbs(preview.printSummary().printTimeSeconds - seconds) < 0.01,
             qPrintable(QString::number(preview.printSummary().printTimeSeconds)));
}

// At a scale of 2 the 1000 pixels of the layer take 500 of the 600 units, which leaves 50 free on
// each side; a fit without margin would give about 1.67. The view is centred on the layer at (500,
// 250). The fitted scale is also published on the shared hub, and the spy shows that this preview
// announced it.
void TestPreviewPaiter::firstLayerSizeFitsWithMargin()
{
    PreviewPaiter preview;
    preview.setSize(QSizeF(600, 600));
    preview.updateSize(600, 600);
    QSignalSpy initial(SignalHubPort::instance(), &SignalHubPort::initScale_Notify);
    preview.setLayerImageSize(1000, 500, 1.0f);
    QVERIFY(qAbs(preview.getViewScale() - 2.0) < 1e-6); // the fit is worked out in floats
    QCOMPARE(preview.viewCentre(), QPointF(500, 250));
    QCOMPARE(SignalHubPort::instance()->getInitScale(), 2.0f);
    QVERIFY(!initial.isEmpty());
    QCOMPARE(preview.layerImage.size(), QSize(1000, 500));
}

// The second call changes nothing but the aspect, so the view has to be worked out anew even when
// width and height stay the same.
void TestPreviewPaiter::pixelAspectWidensView()
{
    PreviewPaiter preview;
    preview.setSize(QSizeF(600, 600));
    preview.setLayerImageSize(1000, 500, 1.0f);
    const QRectF square = preview.viewRect();
    preview.setLayerImageSize(1000, 500, 2.0f);
    QCOMPARE(preview.viewRect().width(), 2 * square.width());
    QCOMPARE(preview.viewRect().height(), square.height());
}

void TestPreviewPaiter::wheelNotch_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("factor");
    QTest::newRow("forward") << 120 << 0.95;
    QTest::newRow("backward") << -120 << 1.05;
}

// A wheel notch is 120 units in Qt. The layer starts fitted at a scale of 2, so a notch forward
// gives 1.9, which is closer in, and a notch back gives 2.1.
void TestPreviewPaiter::wheelNotch()
{
    QFETCH(int, delta);
    QFETCH(double, factor);
    PreviewPaiter preview;
    preview.setSize(QSizeF(600, 600));
    preview.setLayerImageSize(1000, 500, 1.0f);
    QWheelEvent wheel(QPointF(300, 300), QPointF(300, 300), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&preview, &wheel);
    QVERIFY(qAbs(preview.getViewScale() - 2.0 * factor) < 1e-6);
}

void TestPreviewPaiter::greyMappingKeepsColouredMarks_data()
{
    QTest::addColumn<bool>("mapping");
    QTest::newRow("grey mapped") << true;
    QTest::newRow("as stored") << false;
}

// Grey means equal red, green and blue. Pixel 0 is grey and goes through the ramp when mapping is
// on, while the red pixel 1 stays as it is either way. The last check keeps displayImage from
// altering layerImage: otherwise the stored greys would be lost once mapping is turned off.
void TestPreviewPaiter::greyMappingKeepsColouredMarks()
{
    QFETCH(bool, mapping);
    PreviewPaiter preview;
    preview.setLayerImageSize(2, 1, 1.0f);
    preview.greyMappingEnabled = mapping;
    preview.layerImage.setPixel(0, 0, qRgb(40, 40, 40));
    preview.layerImage.setPixel(1, 0, qRgb(255, 0, 0));
    const QImage shown = preview.displayImage();
    QCOMPARE(shown.pixel(0, 0), mapping ? preview.rampColour(40) : qRgb(40, 40, 40));
    QCOMPARE(shown.pixel(1, 0), qRgb(255, 0, 0));
    QCOMPARE(preview.layerImage.pixel(0, 0), qRgb(40, 40, 40));
}

// A cell spans 25 pixels on either side of the middle one, 2 x 25 + 1 = 51. Three whole cells make
// 153, and a fourth would make 204 and no longer fit into 200.
void TestPreviewPaiter::magnifierGeometry()
{
    const PreviewPaiter::Magnifier lens = PreviewPaiter::magnifierGeometry(200, 4, 1.0);
    QCOMPARE(lens.half, 25);
    QCOMPARE(lens.cell, 51);
    QCOMPARE(lens.magnified, 153);
    // Zoomed out so far that one cell exceeds the lens: still a lens.
    QCOMPARE(PreviewPaiter::magnifierGeometry(200, 2, 3.0).magnified, 200);
}

// The open flag belongs to the shared hub and not to the preview, so it has to be set here before
// the key is sent, and it is closed again for the tests that follow.
void TestPreviewPaiter::escapeClosesMagnifier()
{
    PreviewPaiter preview;
    SignalHubPort::instance()->setOpenMagnifyingGlass(true);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &escape);
    QVERIFY(!SignalHubPort::instance()->getOpenMagnifyingGlass());
}

// Held down, Space repeats its press (X11 sends a release before each
// repeat); the animation is paused or resumed once, and every repeat is
// taken, so that none reaches the window behind the layer preview.
void TestPreviewPaiter::heldSpaceFlipsTheAnimationOnce()
{
    CountedAnimation view;
    PreviewPaiter preview;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&preview, &press);
    QVERIFY(press.isAccepted());
    for (int repeat = 0; repeat < 4; ++repeat) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(&preview, &release);
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(&preview, &again);
        QVERIFY(again.isAccepted());
    }
    QCOMPARE(view.flips, 1);
    // Let go and pressed again, it flips again.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&preview, &release);
    QCoreApplication::sendEvent(&preview, &press);
    QCOMPARE(view.flips, 2);
}

QTEST_MAIN(TestPreviewPaiter)
#include "tst_PreviewPaiter.moc"
