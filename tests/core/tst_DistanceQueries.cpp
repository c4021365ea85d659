/*
 * Checks geometric queries on points, segments, lines, planes and triangles, using small
 * coordinates whose answers can be worked out by hand. Many queries return a distance or a hit
 * flag and write the point they found to an output argument, so the tests look at both. Most
 * triangle cases share kTri, which lies in the plane z = 0, with kUp as its unit normal.
 */
#include <QTest>

#include <cfloat>
#include <cmath>

#include "core/DistanceQueries.h"

using namespace printerHelper;

class TestDistanceQueries : public QObject
{
    Q_OBJECT
private slots:
    void closestOnSegment_data();
    void closestOnSegment();
    void segmentDistances();
    void lineAndPlaneDistances();
    void triangleDistance();
    void linePlane();
    void closestPointsOfTwoLines();
    void chordOffset();
    void pointInTriangle_data();
    void pointInTriangle();
    void segmentThroughTriangle();
    void verticalHit();
    void faceAgreement();
};

// A right triangle with legs of 4 along x and y. Its long side is the line x + y = 4, so (1, 1) is
// inside and (3, 3) is outside.
static const QVector3D kTri[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
static const QVector3D kUp(0, 0, 1);

void TestDistanceQueries::closestOnSegment_data()
{
    QTest::addColumn<QVector3D>("p");
    QTest::addColumn<QVector3D>("b");
    QTest::addColumn<QVector3D>("expected");
    QTest::newRow("beyond b") << QVector3D(5, 1, 0) << QVector3D(2, 0, 0) << QVector3D(2, 0, 0);
    QTest::newRow("before a") << QVector3D(-1, 1, 0) << QVector3D(2, 0, 0) << QVector3D(0, 0, 0);
    QTest::newRow("projection at a") << QVector3D(0, 3, 0) << QVector3D(2, 0, 0) << QVector3D();
    QTest::newRow("inside") << QVector3D(1.5f, 3, 0) << QVector3D(2, 0, 0)
                            << QVector3D(1.5f, 0, 0);
    // A segment of zero length has no direction to project on; the answer is its one point.
    QTest::newRow("a equals b") << QVector3D(1, 1, 1) << QVector3D() << QVector3D();
}

void TestDistanceQueries::closestOnSegment()
{
    QFETCH(QVector3D, p);
    QFETCH(QVector3D, b);
    QFETCH(QVector3D, expected);
    // Starts away from all expected results, so an output that was never written would show up.
    QVector3D c(9, 9, 9);
    closestPointOnSegment(p, QVector3D(), b, c);
    QCOMPARE(c, expected);
}

void TestDistanceQueries::segmentDistances()
{
    QVector3D c;
    QCOMPARE(distancePointToSegment3f({0, 2, 0}, {0, 0, 0}, {3, 0, 0}, c), 2.0);
    QCOMPARE(c, QVector3D(0, 0, 0));
    // The projection falls at x = 5, past the end, and is held at the end point 3, giving a
    // distance of 2.
    QCOMPARE(distancePointToSegment3f({5, 0, 0}, {0, 0, 0}, {3, 0, 0}, c), 2.0);
    QCOMPARE(c, QVector3D(3, 0, 0));
    QVector2D c2;
    QCOMPARE(distancePointToSegment2f({1, 1}, {0, 0}, {2, 0}, c2), 1.0);
    QCOMPARE(c2, QVector2D(1, 0));
}

void TestDistanceQueries::lineAndPlaneDistances()
{
    QVector3D foot;
    // Unlike the segment queries, the line runs on past its two points: the foot is at x = 7
    // although they lie at 0 and 1.
    QCOMPARE(distancePointToLine({7, 3, 0}, {0, 0, 0}, {1, 0, 0}, foot), 3.0);
    QCOMPARE(foot, QVector3D(7, 0, 0));
    QCOMPARE(distancePointToLine2f({7, -3}, {0, 0}, {1, 0}), 3.0);
    QCOMPARE(halfDistanceToLine({0, 4, 0}, {0, 0, 0}, {2, 0, 0}), 2.0);
    // When both line points coincide, the result is the full distance to that point and not half
    // of it: (-1, 3, 0) has length sqrt(10). The root is taken in float and then widened, since a
    // double root would differ by more than QCOMPARE accepts.
    QCOMPARE(halfDistanceToLine({0, 4, 0}, {1, 1, 0}, {1, 1, 0}), double(std::sqrt(10.0f)));
    QVector3D proj;
    QCOMPARE(distancePointToPlane({1, 2, 5}, {0, 0, 1}, kUp, proj), 4.0);
    QCOMPARE(proj, QVector3D(1, 2, 1));
    // The point lies 6 below the plane z = 1, and the distance is positive on either side.
    QCOMPARE(distanceToPlane({1, 2, -5}, {0, 0, 1}, kUp), 6.0);
}

void TestDistanceQueries::triangleDistance()
{
    QVector3D c;
    QCOMPARE(distancePointToTriangle({1, 1, 3}, kTri, kUp, c), 3.0);
    QCOMPARE(c, QVector3D(1, 1, 0));
    // The foot on the plane is outside the triangle, so the nearest corner decides: a 3-4-5
    // triangle gives 5.
    QCOMPARE(distancePointToTriangle({-3, -4, 0}, kTri, kUp, c), 5.0);
    QCOMPARE(c, QVector3D(0, 0, 0));
    QCOMPARE(distanceToTriangle({2, -1, 0}, kTri, kUp), 1.0);
    // Equidistant from the edges t0-t1 and t2-t0: the earlier edge's point.
    QCOMPARE(distancePointToTriangle({-1, -1, 0}, kTri, kUp, c), double(std::sqrt(2.0f)));
    QCOMPARE(c, QVector3D(0, 0, 0));
}

void TestDistanceQueries::linePlane()
{
    QVector3D x(9, 9, 9);
    QVERIFY(!linePlaneIntersection({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, kUp, x, 1e-6f));
    // A line parallel to the plane returns false and leaves the output as it was.
    QCOMPARE(x, QVector3D(9, 9, 9));
    QVERIFY(linePlaneIntersection({1, 1, -1}, {1, 1, 1}, {0, 0, 0.5f}, kUp, x, 1e-6f));
    QCOMPARE(x, QVector3D(1, 1, 0.5f));
}

void TestDistanceQueries::closestPointsOfTwoLines()
{
    QVector3D a(9, 9, 9), b(9, 9, 9);
    bool parallel = false;
    // Parallel lines have no single closest pair, so the result is the marker value 1e9 together
    // with the flag. The next call shows that the flag is cleared again.
    QCOMPARE(closestPointsOfLines({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, a, b, parallel), 1e9);
    QVERIFY(parallel);
    QCOMPARE(closestPointsOfLines({-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, a, b, parallel), 0.0);
    QVERIFY(!parallel);
    QCOMPARE(a, QVector3D());
    QCOMPARE(b, QVector3D());
    // The lines cross when seen from above but lie 2 apart in z, so the two closest points differ
    // just in z.
    QCOMPARE(closestPointsOfLines({-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, a, b, parallel), 2.0);
    QCOMPARE(a, QVector3D(0, 0, 0));
    QCOMPARE(b, QVector3D(0, 0, 2));
}

void TestDistanceQueries::chordOffset()
{
    const QVector3D q(0, 0, 0);
    // The point moves towards q by sqrt(5 * 5 - 3 * 3) = 4, from 10 to 6.
    QCOMPARE(offsetTowardByChord({10, 0, 0}, 5, q, 3), QVector3D(6, 0, 0));
    // With a half chord equal to the radius the root is 0, and the point stays.
    QCOMPARE(offsetTowardByChord({10, 0, 0}, 5, q, 5), QVector3D(10, 0, 0));
    QCOMPARE(offsetTowardByChord({4, 0, 0}, 5, q, 3), QVector3D(4, 0, 0));
}

void TestDistanceQueries::pointInTriangle_data()
{
    QTest::addColumn<QVector3D>("p");
    QTest::addColumn<bool>("tolerant");
    QTest::addColumn<bool>("strict");
    QTest::newRow("interior") << QVector3D(1, 1, 0) << true << true;
    QTest::newRow("corner") << QVector3D(4, 0, 0) << true << false;
    QTest::newRow("on edge") << QVector3D(2, 0, 0) << true << false;
    // Outside by 0.0005, which is within the tolerance of 0.001 used below. The strict test
    // rejects even points exactly on the border.
    QTest::newRow("just outside edge") << QVector3D(2, -0.0005f, 0) << true << false;
    QTest::newRow("outside") << QVector3D(3, 3, 0) << false << false;
}

void TestDistanceQueries::pointInTriangle()
{
    QFETCH(QVector3D, p);
    QFETCH(bool, tolerant);
    QFETCH(bool, strict);
    QCOMPARE(pointInTriangleTol(p, kTri, kUp, 0.001), tolerant);
    QCOMPARE(pointInTriangleStrict(p, kTri, kUp), strict);
}

void TestDistanceQueries::segmentThroughTriangle()
{
    QVector3D x;
    QVERIFY(segmentTriangleIntersection({1, 1, 2}, {1, 1, -2}, kTri, kUp, x, 0.001, true));
    QCOMPARE(x, QVector3D(1, 1, 0));
    // An end on the plane crosses only towards the normal's side.
    QVERIFY(segmentTriangleIntersection({1, 1, 0}, {1, 1, 2}, kTri, kUp, x, 0.001, true));
    QCOMPARE(x, QVector3D(1, 1, 0));
    QVERIFY(!segmentTriangleIntersection({1, 1, 0}, {1, 1, -2}, kTri, kUp, x, 0.001, true));
    // (3, 3) is within the triangle's bounding box but beyond its long side, so a box test alone
    // would accept it.
    QVERIFY(!segmentTriangleIntersection({3, 3, 1}, {3, 3, -1}, kTri, kUp, x, 0.001, false));
    QVERIFY(!segmentTriangleIntersection({9, 9, 1}, {9, 9, -1}, kTri, kUp, x, 0.001, true));
    QVERIFY(segmentFaceIntersection({1, 1, 2}, {1, 1, -2}, kTri, kUp, x, 0.001));
    const float nine[9] = {0, 0, 0, 4, 0, 0, 0, 4, 0};
    QVERIFY(segmentCrossesTriangle({1, 1, 2}, {1, 1, -2}, nine, kUp, 0.001));
    // This segment stops at z = 1, above the triangle; its extension as a line would hit.
    QVERIFY(!segmentCrossesTriangle({1, 1, 2}, {1, 1, 1}, nine, kUp, 0.001));
}

void TestDistanceQueries::verticalHit()
{
    // The corners lie in the plane z = x, so the vertical line at (1, 1) meets it at height 1. The
    // range 2 to 10 below misses that height.
    const QVector3D tilted[3] = {{0, 0, 0}, {4, 0, 4}, {0, 4, 0}};
    const QVector3D n = QVector3D::crossProduct(tilted[1] - tilted[0], tilted[2] - tilted[0]).normalized();
    QVector3D hit;
    QVERIFY(verticalSegmentHitsTriangle({1, 1}, -10, 10, tilted, n, hit));
    QCOMPARE(hit, QVector3D(1, 1, 1));
    QVERIFY(!verticalSegmentHitsTriangle({1, 1}, 2, 10, tilted, n, hit));
    QVERIFY(!verticalSegmentHitsTriangle({5, 5}, -10, 10, tilted, n, hit));
}

void TestDistanceQueries::faceAgreement()
{
    // Two faces of a flat sheet, each on its own side of the x axis.
    const QVector3D e0(0, 0, 0), e(1, 0, 0);
    QVERIFY(facesAgreeAtEdge(e0, e, kUp, kUp, {0, 1, 0}, {0, -1, 0}));
    // A fold back onto itself with opposite normals.
    QVERIFY(!facesAgreeAtEdge(e0, e, kUp, -kUp, {0, 1, 0}, {0, -1, 0}));
}

QTEST_GUILESS_MAIN(TestDistanceQueries)
#include "tst_DistanceQueries.moc"
