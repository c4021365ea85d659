/*
 * Checks whether a point lies in a polygon and whether one path contains another, for integer and
 * float paths. Each point row runs through both the integer and the float function, so the two
 * have to agree on edges, corners and vertices. Containment of paths has rows of its own, where
 * points shared with the outer boundary leave the answer to the other points or to the shape.
 */
#include <QRegularExpression>
#include <QTest>

#include "core/PathContainment.h"

using namespace printerHelper;
using IntPath = std::vector<Vec2i>;
using Path2 = std::vector<QVector2D>;

// Lets the test table carry this vector type: addColumn and QFETCH need it known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(IntPath)

class TestPathContainment : public QObject
{
    Q_OBJECT
private slots:
    void pointInPolygon_data();
    void pointInPolygon();
    void degeneratePaths();
    void containPathInt_data();
    void containPathInt();
    void containPathIntReportsZeroArea();
    void containPathFloat();
};

// Paths are open: the last point joins the first without repeating it.
static const IntPath kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
static const IntPath kTriangle{{0, 0}, {10, 10}, {20, 0}};

void TestPathContainment::pointInPolygon_data()
{
    QTest::addColumn<IntPath>("path");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("inside");
    QTest::newRow("centre") << kSquare << 5 << 5 << true;
    // The boundary belongs to the polygon: edges and corners count as inside.
    QTest::newRow("right edge") << kSquare << 10 << 5 << true;
    QTest::newRow("top edge") << kSquare << 5 << 10 << true;
    QTest::newRow("corner") << kSquare << 0 << 0 << true;
    QTest::newRow("right of square") << kSquare << 11 << 5 << false;
    QTest::newRow("below square") << kSquare << 5 << -1 << false;
    // The point is level with the top edge but left of its end, so lying on the edge's line is not
    // enough.
    QTest::newRow("on the top edge's line") << kSquare << -1 << 10 << false;
    QTest::newRow("apex") << kTriangle << 10 << 10 << true;
    QTest::newRow("level with apex left") << kTriangle << 0 << 10 << false;
    QTest::newRow("level with apex right") << kTriangle << 30 << 10 << false;
    // At y = 5 the shape reaches from its notch at x = 5 to its tip at x = 10. The point at x = 2
    // is outside, though a ray to the right meets both vertices.
    QTest::newRow("through a vertex") << IntPath{{0, 0}, {10, 5}, {0, 10}, {5, 5}} << 2 << 5 << false;
    // A ray to the right touches the notch tip at (4, 5), whose two edges both lie below, and then
    // crosses the side at x = 8. The touch must not flip the result.
    QTest::newRow("ray through two vertices") << IntPath{{0, 0}, {4, 5}, {8, 0}, {8, 10}, {0, 10}}
                                              << 1 << 5 << true;
}

void TestPathContainment::pointInPolygon()
{
    QFETCH(IntPath, path);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, inside);
    QCOMPARE(pointInPolygonInt(Vec2i(x, y), path), inside);
    Path2 floats;
    for (const Vec2i& p : path)
        floats.emplace_back(float(p.x), float(p.y));
    QCOMPARE(pointInPolygon2f(QVector2D(float(x), float(y)), floats), inside);
}

void TestPathContainment::degeneratePaths()
{
    QVERIFY(!pointInPolygonInt(Vec2i(0, 0), {}));
    // A path of one point contains just that point.
    QVERIFY(pointInPolygonInt(Vec2i(3, 4), {{3, 4}}));
    QVERIFY(!pointInPolygonInt(Vec2i(3, 5), {{3, 4}}));
    // Every vertex on the point's line: the x range decides.
    QVERIFY(pointInPolygonInt(Vec2i(2, 0), {{0, 0}, {5, 0}, {3, 0}}));
    QVERIFY(!pointInPolygonInt(Vec2i(6, 0), {{0, 0}, {5, 0}, {3, 0}}));
}

void TestPathContainment::containPathInt_data()
{
    QTest::addColumn<IntPath>("outer");
    QTest::addColumn<IntPath>("inner");
    QTest::addColumn<bool>("inside");
    QTest::newRow("shared-vertex triangle") << kSquare << IntPath{{0, 0}, {10, 0}, {10, 10}} << true;
    QTest::newRow("same triangle clockwise") << kSquare << IntPath{{0, 0}, {10, 10}, {10, 0}} << true;
    // Both ends are corners of the square, as with the edge in the next row, but the diagonal is
    // refused and the edge accepted.
    QTest::newRow("diagonal") << kSquare << IntPath{{0, 0}, {10, 10}} << false;
    QTest::newRow("edge") << kSquare << IntPath{{0, 0}, {10, 0}} << true;
    // (5, 5) is off the boundary and inside, which settles the answer; (20, 20) lies outside and
    // does not change it.
    QTest::newRow("decided by first free point") << kSquare << IntPath{{5, 5}, {20, 20}, {5, 20}}
                                                 << true;
    QTest::newRow("free point outside") << kSquare << IntPath{{0, 0}, {20, 20}, {0, 20}} << false;
    QTest::newRow("outer inside inner") << IntPath{{0, 0}, {10, 0}, {10, 10}}
                                        << kSquare << false;
    QTest::newRow("one point outer") << IntPath{{1, 1}} << IntPath{{1, 1}} << true;
    QTest::newRow("one point inner") << kSquare << IntPath{{3, 3}} << true;
    QTest::newRow("empty") << kSquare << IntPath{} << false;
}

void TestPathContainment::containPathInt()
{
    QFETCH(IntPath, outer);
    QFETCH(IntPath, inner);
    QFETCH(bool, inside);
    QCOMPARE(pathContainPathInt(outer, inner), inside);
}

void TestPathContainment::containPathIntReportsZeroArea()
{
    // Has to be set up before the call that warns, and the test fails if the warning does not
    // come. The path runs out and back, so it encloses nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^#!!!!Error LINE \\d+ FILE .*  FUNC: "
                                                        "pathContainPathInt$"));
    QVERIFY(!pathContainPathInt(kSquare, {{0, 0}, {10, 0}, {0, 0}}));
}

void TestPathContainment::containPathFloat()
{
    const Path2 square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // An edge of inner on outer's boundary: the test point lies just inside.
    const Path2 inner{{0, 0}, {5, 0}, {5, 5}};
    QVERIFY(pathContainPath(square, inner, true));
    QVERIFY(!pathContainPath(square, inner, false));
    // All points within 0.01: the mean decides.
    QVERIFY(pathContainPath(square, {{3, 3}, {3.005f, 3}, {3, 3.005f}}, true));
    // The mean is near x = 13, right of the square's side at x = 10.
    QVERIFY(!pathContainPath(square, {{13, 3}, {13.005f, 3}}, true));
    QVERIFY(!pathContainPath({}, inner, true));
}

QTEST_GUILESS_MAIN(TestPathContainment)
#include "tst_PathContainment.moc"
