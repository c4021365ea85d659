/*
 * Feeds fixed and seeded point sets to DelaunayTriangulate and checks the result with exact
 * 128-bit arithmetic. A case adds grid points with addPnt and calls triangulate, or hands floats
 * to triangulatePnts, and then reads triangles() or getTriangles. Triangulating appends the four
 * corners of an enclosing square behind the input points, so input indices stay valid and the
 * corners take the next four. The expected counts rest on this.
 */
#include <QRandomGenerator>
#include <QTest>
#include <QVector2D>

#include <limits>
#include <set>

#include "geometry/DelaunayTriangulate.h"
#include "support/IntPathMetaType.h"
#include "support/LogCapture.h"

using IntPath = std::vector<Vec2i>;

namespace {

// Positive when a, b, c run counter-clockwise. The differences are taken in the coordinates' own
// type and only then widened, so they must fit that type. For (0,0), (100,0), (0,100) the result
// is 100 * 100 - 0 = 10000.
__int128 twiceArea(const Vec2i& a, const Vec2i& b, const Vec2i& c)
{
    return __int128(b.x - a.x) * (c.y - a.y) - __int128(b.y - a.y) * (c.x - a.x);
}

// Exact in-circle determinant: > 0 when d lies strictly inside the circle of
// the counter-clockwise triangle abc.
__int128 inCircle(const Vec2i& a, const Vec2i& b, const Vec2i& c, const Vec2i& d)
{
    using W = __int128;
    const W adx = W(a.x) - d.x, ady = W(a.y) - d.y;
    const W bdx = W(b.x) - d.x, bdy = W(b.y) - d.y;
    const W cdx = W(c.x) - d.x, cdy = W(c.y) - d.y;
    // Differences stay below 2^30 in these tests, so the products fit.
    const W ad = adx * adx + ady * ady, bd = bdx * bdx + bdy * bdy, cd = cdx * cdx + cdy * cdy;
    // If d is one of the corners, its row is all zero and so is the result. For a = (0,0), b =
    // (100,0), c = (0,100) and d = (50,50), the circle's centre, the terms are 25000000 + 25000000
    // + 0, hence inside.
    return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
}

// The set drops repeated pairs, since addPnt would merge them and counts derived from
// points.size() would no longer hold. The upper bound of bounded is exclusive. The count must not
// exceed the (2 * range)^2 possible pairs, or the loop never ends.
IntPath randomPoints(int count, int range, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::set<std::pair<int, int>> seen;
    IntPath points;
    while (int(points.size()) < count) {
        const int x = rng.bounded(-range, range);
        const int y = rng.bounded(-range, range);
        if (seen.insert({x, y}).second)
            points.push_back(Vec2i(x, y));
    }
    return points;
}

} // namespace

class TestDelaunayTriangulate : public QObject
{
    Q_OBJECT
private slots:
    void threePointsGiveEightTriangles();
    void generalPositionGivesTwoNPlusTwo_data();
    void generalPositionGivesTwoNPlusTwo();
    void degenerateSetsInsertEveryPoint_data();
    void degenerateSetsInsertEveryPoint();
    void duplicatePointsShareIndex();
    void floatInputTruncatesAndRejectsUnusable();
    void pointBeyondGridLimitIsSkippedAlone();
    void emptySetGivesTheSquare();
    void boundSquareEdgesAreTheSides();
};

void TestDelaunayTriangulate::threePointsGiveEightTriangles()
{
    DelaunayTriangulate dt;
    dt.addPnt(Vec2i(0, 0));
    dt.addPnt(Vec2i(100, 0));
    dt.addPnt(Vec2i(0, 100));
    dt.triangulate();
    std::vector<int> tri;
    dt.getTriangles(tri);
    QCOMPARE(tri.size(), size_t(24));
    int inner = 0;
    for (size_t k = 0; k < tri.size(); k += 3) {
        // The inputs hold indices 0 to 2 and the square's corners 3 to 6, so a higher index means
        // that the triangle touches the square.
        if (tri[k] >= 3 || tri[k + 1] >= 3 || tri[k + 2] >= 3)
            continue;
        ++inner;
        QCOMPARE((std::vector<int>{tri[k], tri[k + 1], tri[k + 2]}), (std::vector<int>{2, 0, 1}));
    }
    QCOMPARE(inner, 1);
}

void TestDelaunayTriangulate::generalPositionGivesTwoNPlusTwo_data()
{
    QTest::addColumn<IntPath>("points");
    QTest::newRow("small grid units") << randomPoints(60, 2000, 7);
    // Beyond 2^20 the circle's 64-bit intermediates would overflow.
    QTest::newRow("beyond 2^20") << randomPoints(60, 1 << 25, 11);
    QTest::newRow("near the grid limit") << randomPoints(40, (1 << 27) - 1, 13);
}

// Checks the triangle count, the orientation, that the triangles tile the
// enclosing square exactly and that no point lies inside a circle.
void TestDelaunayTriangulate::generalPositionGivesTwoNPlusTwo()
{
    QFETCH(IntPath, points);
    DelaunayTriangulate dt;
    for (const Vec2i& p : points)
        dt.addPnt(p);
    dt.triangulate();
    const size_t n = points.size();
    // Euler's formula with n inner points and 4 on the hull gives 2(n + 4) - 2 - 4 = 2n + 2, so 60
    // points make 122 triangles.
    QCOMPARE(dt.triangles().size(), 2 * n + 2);
    __int128 area = 0;
    for (const DelaunayTriangulateTri& t : dt.triangles()) {
        const __int128 a = twiceArea(dt.points[t.i0], dt.points[t.i1], dt.points[t.i2]);
        QVERIFY(a > 0);
        area += a;
    }
    const __int128 side = __int128(dt.squareXmax) - dt.squareXmin;
    QVERIFY(area == 2 * side * side);
    if (points.front().x < (1 << 20) && points.front().x > -(1 << 20)) {
        // The row within 2000 units is sure to get here. The loop also meets each triangle's own
        // corners, which give exactly 0, hence the <= below.
        for (const DelaunayTriangulateTri& t : dt.triangles())
            for (size_t i = 0; i < n; ++i)
                QVERIFY(inCircle(dt.points[t.i0], dt.points[t.i1], dt.points[t.i2], dt.points[i]) <= 0);
    }
}

void TestDelaunayTriangulate::degenerateSetsInsertEveryPoint_data()
{
    QTest::addColumn<IntPath>("points");
    QTest::newRow("four collinear") << IntPath{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    // The four corners of each grid cell lie on one circle, so either diagonal is a valid Delaunay
    // choice and no particular triangles can be expected.
    IntPath grid;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            grid.push_back(Vec2i(x * 100, y * 100));
    QTest::newRow("square grid") << grid;
}

void TestDelaunayTriangulate::degenerateSetsInsertEveryPoint()
{
    QFETCH(IntPath, points);
    LogCapture log;
    DelaunayTriangulate dt;
    for (const Vec2i& p : points)
        dt.addPnt(p);
    dt.triangulate();
    QVERIFY(log.lines().isEmpty());
    std::set<int> used;
    for (const DelaunayTriangulateTri& t : dt.triangles()) {
        QVERIFY(twiceArea(dt.points[t.i0], dt.points[t.i1], dt.points[t.i2]) != 0);
        used.insert({t.i0, t.i1, t.i2});
    }
    // Each input point and the four square corners must occur in some triangle: 8 indices for the
    // collinear row, 40 for the grid.
    QCOMPARE(used.size(), points.size() + 4);
}

void TestDelaunayTriangulate::duplicatePointsShareIndex()
{
    DelaunayTriangulate dt;
    QCOMPARE(dt.addPnt(Vec2i(5, 5)), 0);
    QCOMPARE(dt.addPnt(Vec2i(7, 5)), 1);
    QCOMPARE(dt.addPnt(Vec2i(5, 5)), 0);
    QCOMPARE(dt.points.size(), size_t(2));
    std::vector<int> indices;
    // The indices start again at 0, so the points added above are dropped. The third point
    // truncates to the same grid point as the first and shares its index.
    dt.triangulatePnts({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.004f, 0.001f}, {0.0f, 1.0f}}, indices);
    QCOMPARE(indices, (std::vector<int>{0, 1, 0, 2}));
    std::vector<int> tri;
    dt.getTriangles(tri);
    QCOMPARE(*std::max_element(tri.begin(), tri.end()), 3 + 3);
}

void TestDelaunayTriangulate::floatInputTruncatesAndRejectsUnusable()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DelaunayTriangulate dt(200.0f);
    std::vector<int> indices;
    // At scale 200 the first x becomes -0.9, which truncates to 0 where rounding down would give
    // -1. NaN and 1e20 yield -1 and use up no index, so the next usable point gets 1.
    dt.triangulatePnts({{-0.0045f, 1.0f}, {nan, 0.0f}, {1e20f, 0.0f}, {2.0f, 0.0f}, {0.0f, -1.0f}}, indices);
    QCOMPARE(indices, (std::vector<int>{0, -1, -1, 1, 2}));
    QCOMPARE(dt.points[0].x, 0);
    QCOMPARE(dt.points[0].y, 200);
    QCOMPARE(dt.triangles().size(), size_t(2 * 3 + 2));
}

void TestDelaunayTriangulate::pointBeyondGridLimitIsSkippedAlone()
{
    DelaunayTriangulate dt;
    dt.addPnt(Vec2i(0, 0));
    // This point still takes index 1, which the loop below relies on, but it must not enlarge the
    // square.
    dt.addPnt(Vec2i(1 << 30, 5));
    dt.addPnt(Vec2i(100, 0));
    dt.addPnt(Vec2i(0, 100));
    dt.addPnt(Vec2i(70, 80));
    dt.triangulate();
    // The four usable points are all triangulated; the far one is in no triangle.
    QCOMPARE(dt.triangles().size(), size_t(2 * 4 + 2));
    for (const DelaunayTriangulateTri& t : dt.triangles())
        QVERIFY(t.i0 != 1 && t.i1 != 1 && t.i2 != 1);
    QVERIFY(dt.squareXmax < 1000);
}

void TestDelaunayTriangulate::emptySetGivesTheSquare()
{
    DelaunayTriangulate dt;
    dt.triangulate();
    QCOMPARE(dt.points.size(), size_t(4));
    QCOMPARE(dt.triangles().size(), size_t(2));
}

void TestDelaunayTriangulate::boundSquareEdgesAreTheSides()
{
    DelaunayTriangulate dt;
    dt.addPnt(Vec2i(0, 0));
    dt.addPnt(Vec2i(10, 4));
    dt.triangulate();
    std::vector<int64_t> keys;
    dt.getBoundSquareEdges(keys);
    QCOMPARE(keys.size(), size_t(4));
    // Each side belongs to exactly one triangle.
    for (int64_t key : keys) {
        int count = 0;
        for (const DelaunayTriangulateTri& t : dt.triangles()) {
            const int c[3] = {t.i0, t.i1, t.i2};
            for (int e = 0; e < 3; ++e) {
                const int a = std::min(c[e], c[(e + 1) % 3]);
                const int b = std::max(c[e], c[(e + 1) % 3]);
                // An edge key holds the smaller index in the high 32 bits and the larger in the
                // low ones, so direction does not matter: corners 2 and 5 give 2 * 2^32 + 5. An
                // inner edge would be counted twice.
                if ((int64_t(a) << 32 | b) == key)
                    ++count;
            }
        }
        QCOMPARE(count, 1);
    }
}

QTEST_APPLESS_MAIN(TestDelaunayTriangulate)
#include "tst_DelaunayTriangulate.moc"
