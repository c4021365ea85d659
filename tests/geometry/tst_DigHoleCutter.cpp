/*
 * Builds cutters from small parameter sets and compares their rings, radii and directions with
 * values worked out by hand, then tries the inside test and the search for entry and exit
 * triangles. floorHole supplies the parameters and flat the large horizontal triangles that stand
 * for a wall's two surfaces. build has to run first, since the later calls and the fields read
 * here depend on the shape it sets.
 */
#include <QtTest>

#include <cmath>

#include "geometry/DigHoleCutter.h"

// The drain-hole cutter's shape and its inside test.
class TestDigHoleCutter : public QObject
{
    Q_OBJECT
private slots:
    void shape_data();
    void shape();
    void worldAxisReference();
    void givenSideCountTurnsHalfAStep();
    void outsideTest_data();
    void outsideTest();
    void entryNeedsACavityBehind();
};

namespace {

// A hole straight up into a floor at the origin (the surface faces -z).
DigHoleCutter::Params floorHole(float size, float depth, int perspective, int type)
{
    DigHoleCutter::Params p;
    p.holePoint = QVector3D(0, 0, 0);
    // The direction points out of the material, so the cutter runs the opposite way: its near end
    // lies at negative z and its far end at z = 5.
    p.holeDir = QVector3D(0, 0, -1);
    p.size = size;
    p.maxDepth = depth;
    p.perspective = perspective;
    p.type = type;
    return p;
}

DigHoleTriTreeData flat(float z, bool facingDown)
{
    DigHoleTriTreeData t;
    t.corners[0] = QVector3D(-50, -50, z);
    // Swapping the last two corners turns the winding and with it the computed normal, -z when
    // facing down and +z otherwise. Both windings cover the origin.
    t.corners[1] = facingDown ? QVector3D(0, 50, z) : QVector3D(50, -50, z);
    t.corners[2] = facingDown ? QVector3D(50, -50, z) : QVector3D(0, 50, z);
    t.normal = QVector3D::normal(t.corners[0], t.corners[1], t.corners[2]);
    return t;
}

} // namespace

void TestDigHoleCutter::shape_data()
{
    QTest::addColumn<int>("perspective");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sides");
    QTest::addColumn<float>("lead");
    QTest::newRow("circle, along the normal") << 0 << 0 << 50 << 0.9f;
    // The lead is how far the near end stands off the surface, and line of sight doubles it. With
    // no segment count given, the type decides the number of sides.
    QTest::newRow("circle, line of sight") << 1 << 0 << 50 << 1.8f;
    QTest::newRow("hexagon") << 0 << 1 << 6 << 0.9f;
    QTest::newRow("square") << 0 << 2 << 4 << 0.9f;
}

void TestDigHoleCutter::shape()
{
    QFETCH(int, perspective);
    QFETCH(int, type);
    QFETCH(int, sides);
    QFETCH(float, lead);
    DigHoleCutter::Params p = floorHole(3, 5, perspective, type);
    p.farScale = 0.8f;
    DigHoleCutter c;
    c.build(p);
    QCOMPARE(c.segmentCount, sides);
    QCOMPARE(int(c.nearRing.size()), sides);
    QVERIFY(qFuzzyCompare(c.nearCentre.z(), -lead));
    QVERIFY(qFuzzyCompare(c.farCentre.z(), 5.0f));
    // The corner radius is half the size exactly at the surface point.
    const double t = lead / (lead + 5.0);
    const double atSurface = c.nearRadius + (c.farRadius - c.nearRadius) * t;
    QVERIFY2(std::fabs(atSurface - 1.5) < 1e-5, qPrintable(QString::number(atSurface)));
    QVERIFY(std::fabs(c.farRadius / c.nearRadius - 0.8) < 1e-5);
}

void TestDigHoleCutter::worldAxisReference()
{
    DigHoleCutter c;
    c.build(floorHole(3, 5, 0, 0));
    // Along z the first world axis across the hole is x: corner 0 lies on (0, z) x x.
    const QVector3D expected = QVector3D::crossProduct(QVector3D(0, 0, 1), QVector3D(1, 0, 0));
    // The cross product is (0, 1, 0), so corner 0 points along +y.
    QVERIFY((c.ringDirs[0] - expected).length() < 1e-5f);
}

void TestDigHoleCutter::givenSideCountTurnsHalfAStep()
{
    DigHoleCutter::Params p = floorHole(4, 5, 0, 2);
    p.segmentCount = 4;
    p.viewUp = QVector3D(0, 1, 0);
    DigHoleCutter c;
    c.build(p);
    // Turned by pi/4 from the view's up direction: the square's sides run along x and y.
    QVERIFY(std::fabs(std::fabs(c.ringDirs[0].x()) - std::sqrt(0.5f)) < 1e-5f);
    QVERIFY(std::fabs(std::fabs(c.ringDirs[0].y()) - std::sqrt(0.5f)) < 1e-5f);
}

void TestDigHoleCutter::outsideTest_data()
{
    QTest::addColumn<float>("offset");
    QTest::addColumn<double>("shrink");
    QTest::addColumn<bool>("outside");
    // A point on the boundary counts as inside. A positive shrink draws the boundary in and a
    // negative one moves it out, so the same offset of 0.005 changes its answer between the two
    // rows below.
    QTest::newRow("on a section edge") << 0.0f << 0.0 << false;
    QTest::newRow("inside") << -0.5f << 0.002 << false;
    QTest::newRow("just outside, shrunk") << 0.005f << 0.002 << true;
    QTest::newRow("just outside, grown") << 0.005f << -0.005 << false;
    QTest::newRow("far outside") << 3.0f << 0.0 << true;
}

void TestDigHoleCutter::outsideTest()
{
    QFETCH(float, offset);
    QFETCH(double, shrink);
    QFETCH(bool, outside);
    DigHoleCutter::Params p = floorHole(4, 5, 0, 2);
    // Without taper the near radius also holds at depth 1, where the test point is placed.
    p.farScale = 1.0f;
    DigHoleCutter c;
    c.build(p);
    // The midpoint of a side of the square at depth 1, moved out along its normal.
    const QVector3D foot(0, 0, 1);
    const QVector3D a = foot + float(c.nearRadius) * c.ringDirs[0];
    const QVector3D b = foot + float(c.nearRadius) * c.ringDirs[1];
    const QVector3D mid = 0.5f * (a + b);
    const QVector3D out = (mid - foot).normalized();
    QCOMPARE(c.isOutsideCutter(mid + offset * out, shrink), outside);
}

void TestDigHoleCutter::entryNeedsACavityBehind()
{
    DigHoleCutter c;
    c.build(floorHole(3, 5, 0, 0));
    DigHoleTriTreeData floor = flat(0, true);
    DigHoleTriTreeData cavity = flat(2, false);
    // A surface only 0.005 behind the entry is too near to count as a cavity, while one at 2 does.
    DigHoleTriTreeData tooClose = flat(0.005f, false);
    QVERIFY(c.findEntryAndExit({&floor, &cavity}));
    QCOMPARE(c.entryTriangle, &floor);
    QCOMPARE(c.exitTriangle, &cavity);
    QVERIFY(!c.findEntryAndExit({&floor}));
    QVERIFY(!c.findEntryAndExit({&floor, &tooClose}));
    // The cutter reaches z = 5, so its long edges pass through both planes and the last hit is on
    // the cavity at z = 2.
    QVERIFY(c.longEdgesPierceShell({&floor, &cavity}));
    for (const QVector3D& h : c.lastHits)
        QVERIFY(std::fabs(h.z() - 2.0f) < 1e-4f);
}

QTEST_GUILESS_MAIN(TestDigHoleCutter)
#include "tst_DigHoleCutter.moc"
