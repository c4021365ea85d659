/*
 * Reads short G-code texts from memory with GcodePathData::readFile and checks the points, heights
 * and bounds it gathers. One readText overload takes the test's own Job, which lets a test cancel
 * the read or watch its progress; the other uses a silent Job and can choose how moves without an
 * extrusion word count. Each read fills a new GcodePathData, so the tests are independent of each
 * other. They run without an application object, and the reads finish before readText returns.
 */
#include "io/GcodeLine.h"
#include "io/GcodePathData.h"
#include "jobs/Job.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

#include <cfloat>

namespace {

GcodePathData readText(const QByteArray& text, Job& job)
{
    QByteArray bytes = text;
    // QBuffer works on the array it is given and does not copy it, so the bytes have to outlive
    // the buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    GcodePathData data;
    data.readFile(buffer, job);
    return data;
}

GcodePathData readText(const QByteArray& text,
                       GcodePathData::BareMoves bareMoves = GcodePathData::BareMoves::travel)
{
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Job job;
    job.reportProgress = false;
    GcodePathData data;
    data.readFile(buffer, job, bareMoves);
    return data;
}

} // namespace

class tst_GcodePathData : public QObject
{
    Q_OBJECT

private slots:
    void moves_data();
    void moves();
    void extrudingMoveCountsForHeightsAndBounds();
    void travelMoveDoesNotCount();
    void drawnMoveCounts();
    void homing();
    void toolsAndExtruders();
    void groupsPointsByExactHeight();
    void longLineContinues();
    void cancelStopsReading();
    void progressIsReported();
};

// Each row gives a text and the position of its last point; axes that no line mentions stay at 0.
void tst_GcodePathData::moves_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<float>("lastX");
    QTest::addColumn<float>("lastY");
    QTest::addColumn<float>("lastZ");

    QTest::newRow("relative adds") << QByteArray("G91\nG1 X5\nG1 X5\n") << 10.0f << 0.0f << 0.0f;
    // I1 makes this single move absolute although G91 is in force, so X ends at 5 and not at 7 + 5
    // = 12. The next row is the reverse case and does give 12.
    QTest::newRow("I1 forces absolute") << QByteArray("G91\nG1 X7\nG1 X5 I1\n") << 5.0f << 0.0f << 0.0f;
    QTest::newRow("I0 forces relative") << QByteArray("G1 X7\nG1 X5 I0\n") << 12.0f << 0.0f << 0.0f;
    QTest::newRow("G90 back to absolute") << QByteArray("G91\nG1 X3\nG90\nG1 Y2\n") << 3.0f << 2.0f << 0.0f;
    // G92 renames the current position without moving there: X9 becomes X1, and the relative step
    // of 1 then leads to 2.
    QTest::newRow("G92 resets position") << QByteArray("G1 X9 Z3\nG92 X1 Z0\nG91\nG1 X1\n") << 2.0f << 0.0f << 0.0f;
    QTest::newRow("arcs ignored") << QByteArray("G1 X1\nG2 X9 Y9 I1 J1\n") << 1.0f << 0.0f << 0.0f;
    // Without a space after G1 the line is not understood, so X stays at 4.
    QTest::newRow("syntax error keeps command") << QByteArray("G1 X4\nG1X10\n") << 4.0f << 0.0f << 0.0f;
}

void tst_GcodePathData::moves()
{
    QFETCH(QByteArray, text);
    QFETCH(float, lastX);
    QFETCH(float, lastY);
    QFETCH(float, lastZ);
    const GcodePathData data = readText(text);
    // Reading back() of an empty vector is undefined, so the test has to stop here if nothing was
    // read.
    QVERIFY(!data.points.empty());
    const GcodePoint& last = data.points.back();
    QCOMPARE(last.x, lastX);
    QCOMPARE(last.y, lastY);
    QCOMPARE(last.z, lastZ);
}

void tst_GcodePathData::extrudingMoveCountsForHeightsAndBounds()
{
    const GcodePathData data = readText("G1 Z0.2\nG1 X10 Y10 E1.5 F1200\nG1 X-2 Y4 E2\nG1 Z0.4\nG1 X3 E3\n");
    // Moves that change only Z are points as well: five G1 lines give five points.
    QCOMPARE(data.points.size(), size_t(5));
    QCOMPARE(data.points[1].extrusion, 1.5f);
    QCOMPARE(data.points[1].feed, 1200.0f);
    // A feed rate stays in force until another is given; this move has no F of its own.
    QCOMPARE(data.points[2].feed, 1200.0f);
    QCOMPARE(data.heights, (QList<float>{0.2f, 0.4f}));
    // Bounds cover the end points of the extruding moves, X 10, -2, 3 and Y 10, 4, 4. The start at
    // (0, 0) is left out, which is why minY is 4. The centre is the middle of the bounds: (-2 +
    // 10) / 2 = 4 and (4 + 10) / 2 = 7.
    QCOMPARE(data.minX, -2.0f);
    QCOMPARE(data.maxX, 10.0f);
    QCOMPARE(data.minY, 4.0f);
    QCOMPARE(data.maxY, 10.0f);
    QCOMPARE(data.centreX, 4.0f);
    QCOMPARE(data.centreY, 7.0f);
    QCOMPARE(data.maxZ, 0.4f);
}

void tst_GcodePathData::travelMoveDoesNotCount()
{
    // Moves without an extrusion word are travel: they are kept as points
    // but widen neither the bounds nor the heights.
    const GcodePathData data = readText("G0 X10 Y10 Z0.3\nG1 X20 Y5\nG1 Z0.6 E1\n");
    QCOMPARE(data.points.size(), size_t(3));
    QCOMPARE(data.points[0].extrusion, gcodeUnsetFloat);
    QVERIFY(data.heights.isEmpty());  // the E move gave no X or Y
    // Bounds that nothing has widened keep their starting values, with the minimum above the
    // maximum. Code that uses them has to expect this for a file without drawn moves. maxZ still
    // follows the move to 0.6.
    QCOMPARE(data.minX, FLT_MAX);
    QCOMPARE(data.maxX, -FLT_MAX);
    QCOMPARE(data.maxZ, 0.6f);
}

void tst_GcodePathData::drawnMoveCounts()
{
    // The designer's files: every move with X or Y is a drawn line at its height.
    const GcodePathData data = readText("G28 X0 Y0\nG0 F7200\nG0 X1 Y2\nG0 X5 Y2\n",
                                        GcodePathData::BareMoves::draw);
    QCOMPARE(data.points.size(), size_t(3));
    QVERIFY(GcodeLine::isSet(data.points[0].extrusion));
    QCOMPARE(data.heights, QList<float>{0.0f});
    // The first drawn line begins at X0, yet minX is 1, because here too a move counts with its
    // end point only.
    QCOMPARE(data.minX, 1.0f);
    QCOMPARE(data.maxX, 5.0f);
}

// With an axis word G28 homes that axis alone, so (5, 6, 7) becomes (0, 6, 7). Without words it
// takes all three axes to 0.
void tst_GcodePathData::homing()
{
    const GcodePathData some = readText("G1 X5 Y6 Z7\nG28 X0\nG1\n");
    QCOMPARE(some.points.back().x, 0.0f);
    QCOMPARE(some.points.back().y, 6.0f);
    QCOMPARE(some.points.back().z, 7.0f);

    const GcodePathData all = readText("G1 X5 Y6 Z7\nG28\nG1\n");
    QCOMPARE(all.points.back().x, 0.0f);
    QCOMPARE(all.points.back().y, 0.0f);
    QCOMPARE(all.points.back().z, 0.0f);
}

void tst_GcodePathData::toolsAndExtruders()
{
    const GcodePathData data = readText(
        "T1\nG1 X1 E2\n"        // tool 1, absolute E
        "G91\nG1 X1 E0.5\n"     // relative: extrusion value is the word
        "G1 X1 A1 C2\n"         // C decides: extruder 2 becomes 2
        "G90\nG1 X1 B4\n"       // absolute B without E: no extrusion
        "T7\nG1 X2 E1\n");      // a tool without an extruder still extrudes
    QCOMPARE(data.points.size(), size_t(5));
    QCOMPARE(data.points[0].tool, 1);
    QCOMPARE(data.points[0].extrusion, 2.0f);
    QCOMPARE(data.points[1].extrusion, 0.5f);
    QCOMPARE(data.points[2].tool, 2);
    QCOMPARE(data.points[2].extrusion, 2.0f);
    // The tool number is kept for moves that extrude nothing as well: this point has tool 1 after
    // the C move had 2, and its extrusion is unset.
    QCOMPARE(data.points[3].tool, 1);
    QCOMPARE(data.points[3].extrusion, gcodeUnsetFloat);
    QCOMPARE(data.points[4].tool, 7);
    QCOMPARE(data.points[4].extrusion, 1.0f);
}

void tst_GcodePathData::groupsPointsByExactHeight()
{
    const GcodePathData data = readText("G1 Z0.1\nG1 X1 E1\nG1 Z0.2\nG1 X2 E2\nG1 Z0.1\nG1 X3 E3\n");
    QCOMPARE(data.pointsByHeight.size(), 2);
    // The values are indexes into points in file order. Returning to Z0.1 adds to the earlier
    // group instead of starting a new one, and the moves that only change Z (0, 2 and 4) belong to
    // the height they lead to.
    QCOMPARE(data.pointsByHeight.value(0.1f), (std::vector<int>{0, 1, 4, 5}));
    QCOMPARE(data.pointsByHeight.value(0.2f), (std::vector<int>{2, 3}));
}

void tst_GcodePathData::longLineContinues()
{
    // The tail of an over-long comment is read as a line of its own.
    QByteArray text = "G1 X1 E1 ;" + QByteArray(4090, 'c') + "G1 X2 E2\nG1 X3 E3\n";
    const GcodePathData data = readText(text);
    // G1 X2 stands 4100 characters into its line and adds no point, while the line after it is
    // read normally. That leaves the points at X1 and X3.
    QCOMPARE(data.points.size(), size_t(2));
    QCOMPARE(data.points.back().x, 3.0f);
}

// The flag is set before the read begins, so not even the first line may produce a point.
void tst_GcodePathData::cancelStopsReading()
{
    Job job;
    job.reportProgress = false;
    job.cancelRequested = true;
    const GcodePathData data = readText("G1 X1 E1\n", job);
    QVERIFY(data.points.empty());
}

void tst_GcodePathData::progressIsReported()
{
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "G1 X" + QByteArray::number(i) + " E1\n";
    Job job;
    // The spy has to be connected before the read, since the signals are sent while readFile runs.
    // This Job keeps its default for reportProgress, which the other tests switch off.
    QSignalSpy spy(&job, &Job::pogressSig);
    const GcodePathData data = readText(text, job);
    QCOMPARE(data.points.size(), size_t(200));
    QVERIFY(spy.count() > 50);
    // Progress is a fraction of 1, and the last report has to come near the end of the text.
    QVERIFY(spy.last().at(0).toFloat() > 0.95f);
}

QTEST_APPLESS_MAIN(tst_GcodePathData)
#include "tst_GcodePathData.moc"
