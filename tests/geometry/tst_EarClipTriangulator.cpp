/*
 * Triangulates small planar polygons with EarClipTriangulator and checks the triangles by count,
 * signed area and the absence of polygon corners inside them. The output is a flat list of three
 * positions per triangle, with a normal for each position. triangulate takes the polygon by a
 * reference it may reorder, so cases that compare against the input keep a copy first.
 */
#include <QTest>

#include <cmath>

#include "geometry/EarClipTriangulator.h"

using Points = std::vector<QVector3D>;

namespace {

// Areas are signed along n, so a triangle wound against n lowers the sum instead of hiding in it.
// The result is an area only if n has unit length.
double areaSum(const Points& tris, const QVector3D& n)
{
    double a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        a += 0.5 * double(QVector3D::dotProduct(
                 QVector3D::crossProduct(tris[i + 1] - tris[i], tris[i + 2] - tris[i]), n));
    return a;
}

// Whether any corner of the polygon lies strictly inside one of the triangles.
bool anyCornerInside(const Points& tris, const Points& polygon)
{
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        for (const QVector3D& x : polygon) {
            // Only the z component is used, so the polygon must lie in a plane of constant z and
            // the triangles must run counter-clockwise. Corners on an edge, including the
            // triangle's own, give about 0 and stay below the 1e-6 limit.
            auto side = [&](const QVector3D& a, const QVector3D& b) {
                return QVector3D::crossProduct(b - a, x - a).z();
            };
            if (side(tris[i], tris[i + 1]) > 1e-6f && side(tris[i + 1], tris[i + 2]) > 1e-6f
                && side(tris[i + 2], tris[i]) > 1e-6f)
                return true;
        }
    }
    return false;
}

} // namespace

class TestEarClipTriangulator : public QObject
{
    Q_OBJECT
private slots:
    void triangleIsCutAtSharpestCorner();
    void closedTriangleKeepsClosingPoint();
    void polygonGivesNMinusTwo_data();
    void polygonGivesNMinusTwo();
    void againstNormalIsReversed();
    void tooFewPointsLeaveOutputs_data();
    void tooFewPointsLeaveOutputs();
    void concaveEarsHoldingACornerAreSkipped();
    void instancesAreIndependent();
};

void TestEarClipTriangulator::triangleIsCutAtSharpestCorner()
{
    // The angles are 90 degrees at corner 0, about 11.3 at corner 1 and 78.7 at corner 2. The
    // ear's tip is written as the middle of its three positions.
    Points poly{{0, 0, 0}, {10, 0, 0}, {0, 2, 0}};
    Points pos, nor;
    EarClipTriangulator ec;
    ec.triangulate(poly, {0, 0, 1}, pos, nor);
    // Corner 1 has the smallest angle.
    QCOMPARE(pos, (Points{{0, 0, 0}, {10, 0, 0}, {0, 2, 0}}));
    QCOMPARE(nor, (Points(3, {0, 0, 1})));

    // Equal angles: the higher index wins.
    Points square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    ec.triangulate(square, {0, 0, 1}, pos, nor);
    // All four angles are 90 degrees, so the tip must be corner 3. Finding it at position 1 also
    // shows that the second call replaced the earlier output.
    QCOMPARE(pos[1], square[3]);
}

void TestEarClipTriangulator::closedTriangleKeepsClosingPoint()
{
    // The last point repeats the first. It must not count as a corner, yet has to remain in the
    // caller's polygon.
    Points poly{{0, 0, 0}, {10, 0, 0}, {0, 2, 0}, {0, 0, 0}};
    Points pos, nor;
    EarClipTriangulator ec;
    ec.triangulate(poly, {0, 0, 1}, pos, nor);
    QCOMPARE(pos.size(), size_t(3));
    QCOMPARE(poly.size(), size_t(4));
    QCOMPARE(poly.back(), poly.front());
}

void TestEarClipTriangulator::polygonGivesNMinusTwo_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("square") << 4;
    QTest::newRow("hexagon") << 6;
    QTest::newRow("star of 20") << 20;
    QTest::newRow("star of 401") << 401;
}

void TestEarClipTriangulator::polygonGivesNMinusTwo()
{
    QFETCH(int, n);
    Points poly;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        // Above six corners, every odd one is pulled in to radius 4 and becomes reflex, which
        // makes a star. The smaller polygons stay regular and convex.
        const double r = (n > 6 && i % 2) ? 4 : 10;
        poly.push_back(QVector3D(float(r * std::cos(a)), float(r * std::sin(a)), 0));
    }
    const Points input = poly;
    Points pos, nor;
    EarClipTriangulator ec;
    ec.triangulate(poly, {0, 0, 1}, pos, nor);
    // A simple polygon of n corners always splits into n - 2 triangles, so 401 corners give 399
    // triangles and 1197 positions.
    QCOMPARE(int(pos.size()), 3 * (n - 2));
    // The shoelace formula gives the expected area independently of the triangles. Together with
    // the corner test below it catches gaps and overlaps.
    double polyArea = 0;
    for (int i = 0; i < n; ++i)
        polyArea += 0.5 * (double(input[size_t(i)].x()) * input[size_t((i + 1) % n)].y()
                           - double(input[size_t((i + 1) % n)].x()) * input[size_t(i)].y());
    QVERIFY(std::fabs(areaSum(pos, {0, 0, 1}) - polyArea) < 1e-3 * polyArea);
    QVERIFY(!anyCornerInside(pos, input));
    for (const QVector3D& v : nor)
        QVERIFY(v.z() > 0.999f);
}

void TestEarClipTriangulator::againstNormalIsReversed()
{
    // These corners run clockwise seen from +z, against the normal passed in. The polygon itself
    // is reversed in place, as the last check shows.
    Points poly{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    Points pos, nor;
    EarClipTriangulator ec;
    ec.triangulate(poly, {0, 0, 1}, pos, nor);
    QCOMPARE(pos.size(), size_t(6));
    for (const QVector3D& v : nor)
        QCOMPARE(v, QVector3D(0, 0, 1));
    QCOMPARE(poly, (Points{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
}

void TestEarClipTriangulator::tooFewPointsLeaveOutputs_data()
{
    QTest::addColumn<Points>("poly");
    QTest::newRow("two") << Points{{0, 0, 0}, {1, 0, 0}};
    // Dropping the closing point leaves two corners, too few for a triangle.
    QTest::newRow("closed three") << Points{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
}

void TestEarClipTriangulator::tooFewPointsLeaveOutputs()
{
    QFETCH(Points, poly);
    // The marker values must survive: with too few points the call returns without clearing the
    // outputs, so a caller that reuses its lists still finds the old content.
    Points pos{{7, 7, 7}}, nor{{8, 8, 8}};
    EarClipTriangulator ec;
    ec.triangulate(poly, {0, 0, 1}, pos, nor);
    QCOMPARE(pos, (Points{{7, 7, 7}}));
    QCOMPARE(nor, (Points{{8, 8, 8}}));
}

void TestEarClipTriangulator::concaveEarsHoldingACornerAreSkipped()
{
    // A comb: the sharp convex corners at the tips would swallow the reflex
    // corners between the teeth if taken without the containment test.
    Points poly{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {8, 10, 0}, {8, 1, 0}, {6, 1, 0},
                {6, 10, 0}, {4, 10, 0}, {4, 1, 0}, {2, 1, 0}, {2, 10, 0}, {0, 10, 0}};
    const Points input = poly;
    Points pos, nor;
    EarClipTriangulator ec;
    ec.triangulate(poly, {0, 0, 1}, pos, nor);
    // Twelve corners make ten triangles.
    QCOMPARE(pos.size(), size_t(3 * 10));
    QVERIFY(!anyCornerInside(pos, input));
    // The two gaps between the teeth are 2 wide and 9 deep, which leaves 100 - 36 = 64.
    QVERIFY(std::fabs(areaSum(pos, {0, 0, 1}) - (100.0 - 2 * 2 * 9)) < 1e-3);
}

void TestEarClipTriangulator::instancesAreIndependent()
{
    EarClipTriangulator big, small;
    Points a, an, b, bn;
    Points square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Points ring;
    for (int i = 0; i < 50; ++i)
        ring.push_back(QVector3D(float(std::cos(i * 2 * M_PI / 50)), float(std::sin(i * 2 * M_PI / 50)), 0));
    big.triangulate(ring, {0, 0, 1}, a, an);
    small.triangulate(square, {0, 0, 1}, b, bn);
    // After releasing its memory the object must still be usable, and nothing of the 50-corner
    // ring may affect the square that follows.
    big.releaseMemory();
    big.triangulate(square, {0, 0, 1}, a, an);
    QCOMPARE(a, b);
}

QTEST_APPLESS_MAIN(TestEarClipTriangulator)
#include "tst_EarClipTriangulator.moc"
