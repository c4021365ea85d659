/*
 * Checks helpers that work on lists of points: signed area and orientation, the thinning of points
 * that lie close together, and the placing of points along segments and outlines. The thinning
 * comes in two kinds, removal, which keeps the last point of a close run, and merging, which keeps
 * the first. Sampling shortens its step so that it ends on the segment's end, while stepping keeps
 * the step and may stop short.
 */
#include <QTest>

#include "core/PathUtils.h"

using namespace printerHelper;
using Path2 = std::vector<QVector2D>;
using Path3 = std::vector<QVector3D>;

Q_DECLARE_METATYPE(Path2)

class TestPathUtils : public QObject
{
    Q_OBJECT
private slots:
    void areas();
    void areaVectorAndOrientation();
    void removeClosePoints_data();
    void removeClosePoints();
    void removeKindsAgreeAcrossTypes();
    void mergeClosePoints();
    void mergeStrictAgainstInclusive();
    void sampling_data();
    void sampling();
    void sampleXY();
    void stepAlong();
    void resampleClosedOutline();
};

void TestPathUtils::areas()
{
    const Path2 ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The same square walked backwards, which turns the sign of the area.
    const Path2 cw(ccw.rbegin(), ccw.rend());
    QCOMPARE(polygonArea(ccw), 1.0);
    QCOMPARE(polygonArea(cw), -1.0);
    // The second argument limits the points used: the first three form a triangle, half the
    // square.
    QCOMPARE(polygonArea(ccw, 3), 0.5);
    QCOMPARE(polygonArea(Path2()), 0.0);
    // This one gives twice the area, so a 10 by 10 square gives 200 and no half is ever lost in
    // integers.
    QCOMPARE(polygonArea2Int({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), int64_t(200));
    QCOMPARE(polygonArea2Int({{0, 0}, {10, 0}}), int64_t(0));
}

void TestPathUtils::areaVectorAndOrientation()
{
    Path3 square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    QCOMPARE(polygonNormal3f(square), QVector3D(0, 0, 1));
    QCOMPARE(polygonNormal3f({{0, 0, 0}, {1, 0, 0}}), QVector3D());

    orientLoop(square, QVector3D(0, 0, 1));
    QCOMPARE(square[1], QVector3D(1, 0, 0));
    // Turning the loop keeps its first point in front and reverses the rest.
    orientLoop(square, QVector3D(0, 0, -1));
    QCOMPARE(square, (Path3{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}));
    // Two points have no normal to compare, so the order is left alone.
    Path3 two{{0, 0, 0}, {1, 0, 0}};
    orientLoop(two, QVector3D(0, 0, -1));
    QCOMPARE(two[1], QVector3D(1, 0, 0));
}

void TestPathUtils::removeClosePoints_data()
{
    QTest::addColumn<Path2>("path");
    QTest::addColumn<Path2>("expected");
    QTest::newRow("runs collapse to their last point")
        << Path2{{0, 0}, {0.05f, 0}, {1, 0}, {1, 0.05f}} << Path2{{0.05f, 0}, {1, 0.05f}};
    // The last point is about 0.07 from the first, under the limit of 0.1. Across the closing gap
    // it is the first point that stays.
    QTest::newRow("trailing point near the first goes")
        << Path2{{0, 0}, {1, 0}, {1, 1}, {0.05f, 0.05f}} << Path2{{0, 0}, {1, 0}, {1, 1}};
    QTest::newRow("all close keeps one") << Path2{{0, 0}, {0.01f, 0}, {0.02f, 0}}
                                         << Path2{{0.02f, 0}};
    QTest::newRow("single point") << Path2{{3, 3}} << Path2{{3, 3}};
}

void TestPathUtils::removeClosePoints()
{
    QFETCH(Path2, path);
    QFETCH(Path2, expected);
    removeClosePoints2f(path, 0.1f);
    QCOMPARE(path, expected);
}

void TestPathUtils::removeKindsAgreeAcrossTypes()
{
    // A distance equal to the limit counts as close: (0, 0) goes for (1, 0), and the trailing (1,
    // 1) goes for being 1 away from it. The 2 between the points at x = 10 is enough to keep both.
    std::vector<Vec2i> ints{{0, 0}, {1, 0}, {10, 0}, {10, 2}, {1, 1}};
    removeClosePointsInt(ints, 1);
    QCOMPARE(ints, (std::vector<Vec2i>{{1, 0}, {10, 0}, {10, 2}}));

    QVector<ClipperLib::IntPoint> wide{{0, 0}, {1, 0}, {10, 0}, {10, 2}, {1, 1}};
    removeClosePointsInt64(wide, 1);
    QCOMPARE(wide.size(), 3);
    QCOMPARE(wide[0].X, ClipperLib::cInt(1));
    QCOMPARE(wide[2].Y, ClipperLib::cInt(2));

    Path3 loop{{0, 0, 0}, {0, 0, 0.1f}, {5, 0, 0}};
    removeClosePoints3f(loop, 0.1f);
    QCOMPARE(loop, (Path3{{0, 0, 0.1f}, {5, 0, 0}}));
}

void TestPathUtils::mergeClosePoints()
{
    // The closing point equals the first and is kept, so a closed path stays closed.
    Path2 closed{{0, 0}, {0.05f, 0}, {1, 0}, {0, 0}};
    mergeClosePoints2f(closed, 0.1);
    QCOMPARE(closed, (Path2{{0, 0}, {1, 0}, {0, 0}}));

    // Here the end is near the first point but not equal to it, about 0.03 away, and is dropped.
    Path2 open{{0, 0}, {0.05f, 0}, {0.08f, 0}, {1, 0}, {1.05f, 0}, {0.02f, 0.02f}};
    mergeClosePoints2f(open, 0.1);
    QCOMPARE(open, (Path2{{0, 0}, {1, 0}}));
}

void TestPathUtils::mergeStrictAgainstInclusive()
{
    // The gap is exactly 0.5, which floats hold without rounding: the flat version merges below
    // the limit, the 3D one at the limit too.
    Path2 flat{{0, 0}, {0.5f, 0}, {3, 0}};
    mergeClosePoints2f(flat, 0.5);
    QCOMPARE(flat.size(), size_t(3));
    Path3 space{{0, 0, 0}, {0.5f, 0, 0}, {3, 0, 0}};
    mergeClosePoints3f(space, 0.5);
    QCOMPARE(space, (Path3{{0, 0, 0}, {3, 0, 0}}));
}

void TestPathUtils::sampling_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<Path2>("expected");
    // 1 / 0.25 is 4, and one more interval is added, giving five of length 0.2.
    QTest::newRow("quarter step gives fifths")
        << 0.25 << Path2{{0, 0}, {0.2f, 0}, {0.4f, 0}, {0.6f, 0}, {0.8f, 0}, {1, 0}};
    QTest::newRow("long step gives the ends") << 2.0 << Path2{{0, 0}, {1, 0}};
    // A zero step must not end in a division or an endless loop; it gives one interval.
    QTest::newRow("zero step gives the ends") << 0.0 << Path2{{0, 0}, {1, 0}};
}

void TestPathUtils::sampling()
{
    QFETCH(double, step);
    QFETCH(Path2, expected);
    // The point already in the list has to be gone afterwards: the output is replaced, not added
    // to.
    Path2 out{{9, 9}};
    sampleSegment2f({0, 0}, {1, 0}, step, out);
    QCOMPARE(out, expected);
}

void TestPathUtils::sampleXY()
{
    Path2 out;
    sampleSegmentXY2f({0, 0}, {4, 1}, 1.0, 0.5, out);
    // max(trunc(4 / 1), trunc(1 / 0.5)) + 1 = 5 intervals.
    QCOMPARE(out.size(), size_t(6));
    QCOMPARE(out.back(), QVector2D(4, 1));
    std::vector<Vec2d> wide;
    // trunc(3 / 1) + 1 = 4 intervals of 0.75, hence five points with the third at 1.5.
    sampleSegmentXY2d(Vec2d(0, 0), Vec2d(0, 3), 1.0, 1.0, wide);
    QCOMPARE(wide.size(), size_t(5));
    QCOMPARE(wide[2], Vec2d(0, 1.5));
}

void TestPathUtils::stepAlong()
{
    Path2 out{{7, 7}};
    // Points fall at 0, 0.3, 0.6 and 0.9, and the end at 1 is not added. With 0.5 the last step
    // lands on the end itself.
    stepAlongSegment2f({0, 0}, {1, 0}, 0.3, out);
    QCOMPARE(out.size(), size_t(4));
    QCOMPARE(out[3].x(), 0.9f);
    stepAlongSegment2f({0, 0}, {1, 0}, 0.5, out);
    QCOMPARE(out, (Path2{{0, 0}, {0.5f, 0}, {1, 0}}));
}

void TestPathUtils::resampleClosedOutline()
{
    Path2 out;
    resamplePolyline({{2, 3}}, 1.0, out);
    QCOMPARE(out, (Path2{{2, 3}}));
    resamplePolyline({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 1.0, out);
    // Three intervals per edge of length 2, closing point not repeated.
    QCOMPARE(out.size(), size_t(12));
    QCOMPARE(out.front(), QVector2D(0, 0));
    // Two points are taken as a closed outline, there and back: two edges of trunc(2 / 1) + 1 = 3
    // intervals give six points.
    resamplePath({{0, 0}, {2, 0}}, 1.0, 1.0, out);
    QCOMPARE(out.size(), size_t(6));
}

QTEST_GUILESS_MAIN(TestPathUtils)
#include "tst_PathUtils.moc"
