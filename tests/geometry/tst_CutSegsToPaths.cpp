/*
 * Feeds loose cut segments to cutSegsToPaths and checks that they are joined into closed paths
 * whose first point is repeated at the end. The function also writes joint numbers into the
 * caller's segments, and equal numbers show which ends were merged.
 */
#include <QTest>

#include <cmath>

#include "core/PathUtils.h"
#include "geometry/PlaneCutSeg.h"

namespace {

PlaneCutSeg seg(QVector2D a, QVector2D b, QVector3D normal)
{
    PlaneCutSeg s;
    s.start = a;
    s.end = b;
    s.normal = normal;
    return s;
}

// The four sides of a square with outward normals, as a cut of a box gives
// them, in scrambled order and direction.
std::vector<PlaneCutSeg> squareSides(float jitter)
{
    // The second and fourth sides run clockwise and the other two counter-clockwise, so the
    // segment directions alone cannot settle which way the path should run. The jitter moves one
    // end at (10, 10) off its neighbour.
    return {seg({0, 0}, {10, 0}, {0, -1, 0}), seg({10, 10 + jitter}, {10, 0}, {1, 0, 0}),
            seg({0, 10}, {0, 0}, {-1, 0, 0}), seg({0, 10}, {10, 10}, {0, 1, 0})};
}

} // namespace

class TestCutSegsToPaths : public QObject
{
    Q_OBJECT
private slots:
    void squareClosesCounterClockwise();
    void nearEndsMerge();
    void duplicateSegmentsShareAJoint();
    void openChainIsClosedByDistance();
    void collapsedSegmentIsIgnored();
};

void TestCutSegsToPaths::squareClosesCounterClockwise()
{
    auto segs = squareSides(0);
    std::vector<std::vector<QVector2D>> out;
    cutSegsToPaths(segs, out);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].size(), size_t(5));
    QCOMPARE(out[0].front(), out[0].back());
    QVERIFY(std::fabs(printerHelper::polygonArea(out[0]) - 100.0) < 1e-4);
}

void TestCutSegsToPaths::nearEndsMerge()
{
    auto segs = squareSides(0.0015f);
    std::vector<std::vector<QVector2D>> out;
    cutSegsToPaths(segs, out);
    QCOMPARE(out.size(), size_t(1));
    // The ends at (10, 10.0015) and (10, 10) must get the same joint.
    QCOMPARE(segs[1].startIdx, segs[3].endIdx);
}

void TestCutSegsToPaths::duplicateSegmentsShareAJoint()
{
    auto segs = squareSides(0);
    // The bottom side again, in the opposite direction; it must add neither a path nor a point.
    segs.push_back(seg({10, 0}, {0, 0}, {0, -1, 0}));
    std::vector<std::vector<QVector2D>> out;
    cutSegsToPaths(segs, out);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].size(), size_t(5));
}

void TestCutSegsToPaths::openChainIsClosedByDistance()
{
    auto segs = squareSides(0);
    // Without the right side, a gap of 10 remains between (10, 0) and (10, 10). Closing it
    // restores the full area of 100.
    segs.erase(segs.begin() + 1);
    std::vector<std::vector<QVector2D>> out;
    cutSegsToPaths(segs, out);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].front(), out[0].back());
    QVERIFY(std::fabs(std::fabs(printerHelper::polygonArea(out[0])) - 100.0) < 1e-4);
}

void TestCutSegsToPaths::collapsedSegmentIsIgnored()
{
    auto segs = squareSides(0);
    // Only 0.001 long, less than the 0.0015 already merged above, so both ends fall on one joint.
    segs.push_back(seg({5, 5}, {5.001f, 5}, {0, 1, 0}));
    std::vector<std::vector<QVector2D>> out;
    cutSegsToPaths(segs, out);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(segs.back().startIdx, segs.back().endIdx);
}

QTEST_APPLESS_MAIN(TestCutSegsToPaths)
#include "tst_CutSegsToPaths.moc"
