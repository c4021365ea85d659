/*
 * Checks the hull that ConvexHull2D computes on an integer grid of 1000 steps per unit. Float
 * input is scaled and truncated, equal points are merged, and the hull comes out counter-clockwise
 * from its lower left corner, which lets the tests compare whole lists. When the last argument is
 * true, a map also records where each grid point came from in the caller's input.
 */
#include <QTest>
#include <QVector2D>

#include <cmath>
#include <limits>

#include "geometry/ConvexHull2D.h"
#include "support/IntPathMetaType.h"

using Path = std::vector<QVector2D>;
using IntPath = std::vector<Vec2i>;

class TestConvexHull2D : public QObject
{
    Q_OBJECT
private slots:
    void intHull_data();
    void intHull();
    void collinearExtraPointKeepsFourCorners_data();
    void collinearExtraPointKeepsFourCorners();
    void floatHullRoundTrips();
    void hullIndicesReferToDeduplicatedPoints();
    void originKeepsFirstOccurrence();
    void emptyAndSinglePoint();
    void unusableCoordinatesAreLeftOut();
};

void TestConvexHull2D::intHull_data()
{
    QTest::addColumn<Path>("input");
    QTest::addColumn<IntPath>("hull");
    QTest::newRow("square") << Path{{0, 0}, {1, 0}, {1, 1}, {0, 1}}
                            << IntPath{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    QTest::newRow("square given clockwise from the top")
        << Path{{0, 1}, {1, 1}, {1, 0}, {0, 0}} << IntPath{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    // Without any area the hull shrinks to the two end points.
    QTest::newRow("collinear points give the extremes")
        << Path{{0, 0}, {1, 0}, {2, 0}} << IntPath{{0, 0}, {2000, 0}};
    QTest::newRow("inner points drop")
        << Path{{0.5f, 0.5f}, {0, 0}, {2, 0}, {0.2f, 0.7f}, {2, 2}, {0, 2}, {1, 1}}
        << IntPath{{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}};
    // The scaled values 1.9 and -1.9 become 1 and -1. Rounding would give 2 and -2, and rounding
    // down would give -2 for the second.
    QTest::newRow("truncation toward zero")
        << Path{{0.0019f, 0}, {-0.0019f, 0}, {0, 1}} << IntPath{{-1, 0}, {1, 0}, {0, 1000}};
}

void TestConvexHull2D::intHull()
{
    QFETCH(Path, input);
    QFETCH(IntPath, hull);
    ConvexHull2D ch;
    ch.compute(input, false);
    QCOMPARE(ch.getIntHull(), hull);
}

void TestConvexHull2D::collinearExtraPointKeepsFourCorners_data()
{
    QTest::addColumn<Path>("input");
    QTest::newRow("on the lower edge") << Path{{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}};
    QTest::newRow("on the left edge") << Path{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5f}};
    // Here the input begins with the middle point of an edge, which has the same x as two real
    // corners and must still not become a corner.
    QTest::newRow("left edge given first") << Path{{0, 0.5f}, {0, 1}, {0, 0}, {1, 0}, {1, 1}};
}

void TestConvexHull2D::collinearExtraPointKeepsFourCorners()
{
    QFETCH(Path, input);
    ConvexHull2D ch;
    ch.compute(input, false);
    QCOMPARE(ch.getIntHull(), (IntPath{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}));
}

void TestConvexHull2D::floatHullRoundTrips()
{
    ConvexHull2D ch;
    ch.compute({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false);
    QCOMPARE(ch.getHull(), (Path{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    ch.compute({{0.0019f, 0}, {0, 1}, {-1, 0}}, false);
    // The float hull is converted back from the grid, so 0.0019 returns as 0.001.
    QCOMPARE(ch.getHull()[1], QVector2D(0.001f, 0));
}

void TestConvexHull2D::hullIndicesReferToDeduplicatedPoints()
{
    ConvexHull2D ch;
    ch.compute({{2, 2}, {0, 0}, {2, 0}, {0, 2}, {1, 1}, {2, 2}}, false);
    QCOMPARE(ch.points.size(), size_t(5));
    // Merging keeps the order of first appearance: (2, 2), (0, 0), (2, 0), (0, 2), (1, 1). Walking
    // the hull from (0, 0) therefore gives 1, 2, 0, 3.
    QCOMPARE(ch.getHullIndices(), (std::vector<int32_t>{1, 2, 0, 3}));
}

void TestConvexHull2D::originKeepsFirstOccurrence()
{
    ConvexHull2D ch;
    ch.computePaths({{{5, 5}, {0, 0}}, {{1, 0}, {0, 0}, {0, 1}}}, true);
    // The key holds the two grid coordinates in 32 bits each. The value holds the path number in
    // its upper half and the position in that path in the lower one. The origin occurs in path 0
    // and in path 1, both times at position 1, and the earlier entry must stay.
    const uint64_t key = (uint64_t(0) << 32) | 0u;
    QCOMPARE(ch.pointOrigin.at(key), (uint64_t(0) << 32) | 1u);
    QCOMPARE(ch.pointOrigin.size(), size_t(4));
    ch.computePaths({{{1, 1}}}, false);
    // A run without origins must also empty the map left by the run before.
    QVERIFY(ch.pointOrigin.empty());
}

void TestConvexHull2D::emptyAndSinglePoint()
{
    ConvexHull2D ch;
    ch.compute({}, false);
    QVERIFY(ch.getIntHull().empty());
    // Integer input is taken as grid coordinates and not scaled again.
    ch.computeInt({{3, 4}, {3, 4}}, false);
    QCOMPARE(ch.getIntHull(), (IntPath{{3, 4}}));
}

void TestConvexHull2D::unusableCoordinatesAreLeftOut()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ConvexHull2D ch;
    ch.compute({{0, 0}, {nan, 3}, {1, 0}, {1e30f, 1e30f}, {0, inf}, {1, 1}, {0, 1}}, true);
    QCOMPARE(ch.getIntHull(), (IntPath{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}));
    // Positions still refer to the caller's list.
    QCOMPARE(ch.pointOrigin.at((uint64_t(1000) << 32) | 1000u), uint64_t(5));
}

QTEST_APPLESS_MAIN(TestConvexHull2D)
#include "tst_ConvexHull2D.moc"
