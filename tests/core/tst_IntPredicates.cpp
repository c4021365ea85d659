/*
 * Pins down the integer geometry predicates on cases where touching, collinear or edge positions
 * decide the answer: segments in 2D and 3D, points on segments and in triangles, and a segment
 * through a triangle. The 2D segment tests are table driven, and the same rows also go through the
 * float version. Many calls end in a bool, and several cases are run with both of its values,
 * because it changes the answer for points and segments on one line. Coordinates are small enough
 * to be checked by hand.
 */
#include <QTest>

#include "core/IntPredicates.h"

using namespace printerHelper;

// Table columns travel through QVariant, which can hold Vec2i only once it is declared as a meta
// type.
Q_DECLARE_METATYPE(Vec2i)

class TestIntPredicates : public QObject
{
    Q_OBJECT
private slots:
    void segments2d_data();
    void segments2d();
    void meetingPoint_data();
    void meetingPoint();
    void rectangle();
    void pointsOnSegments3d();
    void pointInTriangle();
    void segments3d();
    void segmentThroughTriangle();
};

void TestIntPredicates::segments2d_data()
{
    QTest::addColumn<Vec2i>("P");
    QTest::addColumn<Vec2i>("Q");
    QTest::addColumn<Vec2i>("R");
    QTest::addColumn<Vec2i>("S");
    QTest::addColumn<bool>("withBox");
    QTest::addColumn<bool>("withoutBox");
    QTest::newRow("touching T") << Vec2i(0, 0) << Vec2i(10, 0) << Vec2i(5, 0) << Vec2i(5, 5)
                                << true << true;
    // On a common line the side tests all give zero and cannot separate the segments; only the
    // bounding boxes show the gap between 10 and 11. Without them the answer is true.
    QTest::newRow("collinear apart") << Vec2i(0, 0) << Vec2i(10, 0) << Vec2i(11, 0)
                                     << Vec2i(20, 0) << false << true;
    QTest::newRow("collinear overlapping") << Vec2i(0, 0) << Vec2i(10, 0) << Vec2i(5, 0)
                                           << Vec2i(20, 0) << true << true;
    QTest::newRow("shared end") << Vec2i(0, 0) << Vec2i(10, 0) << Vec2i(10, 0) << Vec2i(10, 7)
                                << true << true;
    QTest::newRow("crossing") << Vec2i(0, 0) << Vec2i(10, 10) << Vec2i(0, 10) << Vec2i(10, 0)
                              << true << true;
    QTest::newRow("parallel apart") << Vec2i(0, 0) << Vec2i(10, 0) << Vec2i(0, 1)
                                    << Vec2i(10, 1) << false << false;
    // The line through P and Q would cross the second segment at (6, 6), but both points lie left
    // of x = 6, so the side test refuses it with or without the boxes.
    QTest::newRow("line misses") << Vec2i(0, 0) << Vec2i(4, 4) << Vec2i(6, 0) << Vec2i(6, 10)
                                 << false << false;
}

void TestIntPredicates::segments2d()
{
    QFETCH(Vec2i, P);
    QFETCH(Vec2i, Q);
    QFETCH(Vec2i, R);
    QFETCH(Vec2i, S);
    QFETCH(bool, withBox);
    QFETCH(bool, withoutBox);
    QCOMPARE(segmentsIntersectInt(P, Q, R, S, true), withBox);
    QCOMPARE(segmentsIntersectInt(P, Q, R, S, false), withoutBox);
    // These small integers are exact as floats, so both versions must agree on each row.
    const auto f = [](const Vec2i& v) { return QVector2D(float(v.x), float(v.y)); };
    QCOMPARE(segmentsIntersect2f(f(P), f(Q), f(R), f(S), true), withBox);
    QCOMPARE(segmentsIntersect2f(f(P), f(Q), f(R), f(S), false), withoutBox);
}

void TestIntPredicates::meetingPoint_data()
{
    QTest::addColumn<Vec2i>("P");
    QTest::addColumn<Vec2i>("Q");
    QTest::addColumn<Vec2i>("R");
    QTest::addColumn<Vec2i>("S");
    QTest::addColumn<Vec2i>("x");
    QTest::newRow("cross") << Vec2i(0, 0) << Vec2i(10, 10) << Vec2i(0, 10) << Vec2i(10, 0)
                           << Vec2i(5, 5);
    QTest::newRow("R on first line") << Vec2i(0, 0) << Vec2i(10, 0) << Vec2i(3, 0) << Vec2i(3, 7)
                                     << Vec2i(3, 0);
    QTest::newRow("S on first line") << Vec2i(0, 0) << Vec2i(10, 0) << Vec2i(3, 7) << Vec2i(3, 0)
                                     << Vec2i(3, 0);
    QTest::newRow("P on second line") << Vec2i(4, 0) << Vec2i(4, 9) << Vec2i(0, 0)
                                      << Vec2i(9, 0) << Vec2i(4, 0);
    // The exact crossing is at x = 2.5. Halves round away from zero, so it becomes 3 here and -3
    // in the mirrored row below.
    QTest::newRow("rounds up at +2.5") << Vec2i(0, -1) << Vec2i(5, 1) << Vec2i(0, 0)
                                       << Vec2i(9, 0) << Vec2i(3, 0);
    QTest::newRow("rounds down at -2.5") << Vec2i(0, -1) << Vec2i(-5, 1) << Vec2i(0, 0)
                                         << Vec2i(-9, 0) << Vec2i(-3, 0);
}

void TestIntPredicates::meetingPoint()
{
    QFETCH(Vec2i, P);
    QFETCH(Vec2i, Q);
    QFETCH(Vec2i, R);
    QFETCH(Vec2i, S);
    QFETCH(Vec2i, x);
    // Starts away from the expected points, so a call that returns true without writing its result
    // still fails.
    Vec2i out(99, 99);
    QVERIFY(intersectSegmentsInt(P, Q, R, S, out, true));
    QCOMPARE(out.x, x.x);
    QCOMPARE(out.y, x.y);
}

void TestIntPredicates::rectangle()
{
    QVERIFY(pointInSegmentRectInt({5, 5}, {0, 0}, {5, 5}, true));
    // With false the corners may come in either order.
    QVERIFY(pointInSegmentRectInt({2, 3}, {5, 5}, {0, 0}, false));
    // With true the corners are taken as given, lower one first: from (5, 5) down to (0, 0) the
    // rectangle holds nothing, not even its own corners.
    for (const Vec2i& p : {Vec2i(0, 0), Vec2i(2, 3), Vec2i(5, 5)})
        QVERIFY(!pointInSegmentRectInt(p, {5, 5}, {0, 0}, true));
}

void TestIntPredicates::pointsOnSegments3d()
{
    const Vec3i a(0, 0, 0), b(2, 2, 2);
    // An end point counts as on the segment but not as inside it.
    QVERIFY(pointOnSegmentInt3(b, a, b, true));
    QVERIFY(!pointInsideSegmentInt3(b, a, b, true));
    QVERIFY(pointOnSegmentInt3({1, 1, 1}, a, b, true));
    QVERIFY(pointInsideSegmentInt3({1, 1, 1}, a, b, true));
    // (3, 3, 3) is on the line but past b, so it passes only when the box test is off.
    QVERIFY(pointOnSegmentInt3({3, 3, 3}, a, b, false));
    QVERIFY(!pointOnSegmentInt3({3, 3, 3}, a, b, true));
    QVERIFY(!pointOnSegmentInt3({1, 1, 0}, a, b, false));
}

void TestIntPredicates::pointInTriangle()
{
    const Vec3i t[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    const Vec3i n(0, 0, 1);
    QVERIFY(pointInTriangleInt3({2, 2, 0}, t, n, true));
    // Only the interior counts: a corner and a point on an edge are both refused.
    QVERIFY(!pointInTriangleInt3({0, 0, 0}, t, n, true));
    QVERIFY(!pointInTriangleInt3({5, 0, 0}, t, n, true));
    QVERIFY(!pointInTriangleInt3({2, 2, 1}, t, n, false));
    // The normal has to match the corner order. These corners run counterclockwise seen from +z,
    // so with the normal reversed even an inner point is refused.
    QVERIFY(!pointInTriangleInt3({2, 2, 0}, t, Vec3i(0, 0, -1), false));
}

void TestIntPredicates::segments3d()
{
    Vec3i x;
    QVERIFY(intersectSegmentsInt3({0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, x, true));
    QCOMPARE(x, Vec3i(5, 5, 0));
    // The second segment starts on the first, and that touching end is the meeting point.
    QVERIFY(intersectSegmentsInt3({0, 0, 0}, {10, 0, 0}, {3, 0, 0}, {3, 0, 7}, x, true));
    QCOMPARE(x, Vec3i(3, 0, 0));
    // Skew: not coplanar.
    QVERIFY(!intersectSegmentsInt3({0, 0, 0}, {10, 0, 0}, {5, -5, 1}, {5, 5, 1}, x, false));
    // Coplanar but the second stops short of the first.
    QVERIFY(!intersectSegmentsInt3({0, 0, 0}, {10, 0, 0}, {5, 2, 0}, {5, 8, 0}, x, false));
}

void TestIntPredicates::segmentThroughTriangle()
{
    const Vec3i t[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    // The normal need not have unit length.
    const Vec3i n(0, 0, 5);
    Vec3i x;
    QVERIFY(segmentTriangleIntersectionInt({2, 3, -4}, {2, 3, 4}, t, n, x, true));
    QCOMPARE(x, Vec3i(2, 3, 0));
    // P on the plane, Q strictly above: passes the side test.
    QVERIFY(segmentTriangleIntersectionInt({2, 3, 0}, {2, 3, 4}, t, n, x, true));
    // P on the plane, Q strictly below: on the same (negative) side.
    QVERIFY(!segmentTriangleIntersectionInt({2, 3, 0}, {2, 3, -4}, t, n, x, true));
    // The plane is crossed at (8, 8, 0), where x + y is 16, beyond the slanted edge x + y = 10.
    QVERIFY(!segmentTriangleIntersectionInt({8, 8, -4}, {8, 8, 4}, t, n, x, false));
    QVERIFY(!segmentTriangleIntersectionInt({20, 20, -4}, {20, 20, 4}, t, n, x, true));
}

QTEST_GUILESS_MAIN(TestIntPredicates)
#include "tst_IntPredicates.moc"
