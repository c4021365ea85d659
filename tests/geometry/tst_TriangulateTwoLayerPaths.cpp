#include <QTest>
#include <QVector2D>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "geometry/TriangulateTwoLayerPaths.h"
#include "support/LogCapture.h"
#include "support/TestShapes.h"

using Path = std::vector<QVector2D>;
using Paths = std::vector<Path>;

using TestShapes::rectF;

namespace {

double projectedArea(const std::vector<WallTri>& tris)
{
    double area = 0.0;
    for (const WallTri& t : tris)
        area += 0.5 * QVector3D::crossProduct(t.b - t.a, t.c - t.a).z();
    return area;
}

using Corner = std::tuple<float, float, float>;

Corner corner(const QVector3D& v)
{
    return Corner(v.x(), v.y(), v.z());
}

// A closed, consistently oriented surface uses every directed edge once and
// its reverse once; returns the number of edges that break that.
int openEdges(const std::vector<WallTri>& tris)
{
    std::map<std::pair<Corner, Corner>, int> directed;
    for (const WallTri& t : tris) {
        const QVector3D c[3] = {t.a, t.b, t.c};
        for (int i = 0; i < 3; ++i)
            ++directed[{corner(c[i]), corner(c[(i + 1) % 3])}];
    }
    int open = 0;
    for (const auto& entry : directed) {
        const auto back = directed.find({entry.first.second, entry.first.first});
        if (entry.second != 1 || back == directed.end() || back->second != 1)
            ++open;
    }
    return open;
}

double wallVolume(const std::vector<WallTri>& tris)
{
    double v = 0.0;
    for (const WallTri& t : tris)
        v += QVector3D::dotProduct(t.a, QVector3D::crossProduct(t.b, t.c)) / 6.0;
    return v;
}

} // namespace

class TestTriangulateTwoLayerPaths : public QObject
{
    Q_OBJECT
private slots:
    void identicalSquaresGiveVerticalQuads();
    void emptyUpperLayerGivesLowerCap();
    void emptyLowerLayerGivesUpperCap();
    void smallerSquareGivesFrustumSides();
    void referencesReverseWithoutLayer0Below();
    void closePointsAreDropped();
    void contoursTouchingAtCornersEachGetWalls();
    void wallsCloseBetweenDifferentOutlines_data();
    void wallsCloseBetweenDifferentOutlines();
};

void TestTriangulateTwoLayerPaths::identicalSquaresGiveVerticalQuads()
{
    TriangulateTwoLayerPaths walls;
    walls.triangulate({rectF(0, 0, 10, 10)}, 0.0f, {rectF(0, 0, 10, 10)}, 1.0f, true, QVector3D(0, 0, -1));
    QCOMPARE(walls.triangles.size(), size_t(8));
    for (const WallTri& t : walls.triangles) {
        const QVector3D centre = (t.a + t.b + t.c) / 3.0f;
        const QVector3D outward = QVector3D(centre.x() - 5, centre.y() - 5, 0);
        QVERIFY(QVector3D::dotProduct(t.normal, outward) > 0);
        QCOMPARE(t.normal.z(), 0.0f);
    }
}

void TestTriangulateTwoLayerPaths::emptyUpperLayerGivesLowerCap()
{
    TriangulateTwoLayerPaths walls;
    walls.triangulate({rectF(0, 0, 10, 10)}, 2.0f, {}, 3.0f, true, QVector3D(0, 0, -1));
    QVERIFY(!walls.triangles.empty());
    for (const WallTri& t : walls.triangles) {
        QCOMPARE(t.a.z(), 2.0f);
        QCOMPARE(t.normal, QVector3D(0, 0, -1));
    }
    QCOMPARE(projectedArea(walls.triangles), -100.0);
}

void TestTriangulateTwoLayerPaths::emptyLowerLayerGivesUpperCap()
{
    TriangulateTwoLayerPaths walls;
    walls.triangulate({}, 2.0f, {rectF(0, 0, 10, 10)}, 3.0f, true, QVector3D(0, 0, -1));
    QVERIFY(!walls.triangles.empty());
    for (const WallTri& t : walls.triangles) {
        QCOMPARE(t.b.z(), 3.0f);
        QCOMPARE(t.normal, QVector3D(0, 0, 1));
    }
    QCOMPARE(projectedArea(walls.triangles), 100.0);
}

void TestTriangulateTwoLayerPaths::smallerSquareGivesFrustumSides()
{
    TriangulateTwoLayerPaths walls;
    walls.triangulate({rectF(0, 0, 10, 10)}, 0.0f, {rectF(2, 2, 8, 8)}, 1.0f, true, QVector3D(0, 0, -1));
    QCOMPARE(walls.triangles.size(), size_t(8));
    for (const WallTri& t : walls.triangles) {
        const bool low = t.a.z() == 0.0f || t.b.z() == 0.0f || t.c.z() == 0.0f;
        const bool high = t.a.z() == 1.0f || t.b.z() == 1.0f || t.c.z() == 1.0f;
        QVERIFY(low && high);
        const QVector3D centre = (t.a + t.b + t.c) / 3.0f;
        QVERIFY(QVector3D::dotProduct(t.normal, QVector3D(centre.x() - 5, centre.y() - 5, 0)) > 0);
    }
}

void TestTriangulateTwoLayerPaths::referencesReverseWithoutLayer0Below()
{
    TriangulateTwoLayerPaths walls;
    walls.triangulate({rectF(0, 0, 10, 10)}, 2.0f, {}, 3.0f, false, QVector3D(0, 0, -1));
    for (const WallTri& t : walls.triangles)
        QCOMPARE(t.normal, QVector3D(0, 0, 1));
    walls.triangulate({}, 2.0f, {rectF(0, 0, 10, 10)}, 3.0f, false, QVector3D(0, 0, -1));
    for (const WallTri& t : walls.triangles)
        QCOMPARE(t.normal, QVector3D(0, 0, -1));
}

void TestTriangulateTwoLayerPaths::closePointsAreDropped()
{
    TriangulateTwoLayerPaths walls;
    walls.triangulate({{{0, 0}, {0.001f, 0.001f}, {10, 0}, {10, 10}, {0, 10}}}, 0.0f, {}, 1.0f, true,
                      QVector3D(0, 0, -1));
    for (const WallTri& t : walls.triangles)
        for (const QVector3D& v : {t.a, t.b, t.c})
            QVERIFY(v.x() != 0.001f && v.x() != 0.005f);
    QCOMPARE(projectedArea(walls.triangles), -100.0);
}

// Two overlapping squares by the even-odd rule: the outline of their union
// and, as a hole, their overlap, which touches it at two corners. From each
// of those corners two edges leave in one layer; both need their wall.
void TestTriangulateTwoLayerPaths::contoursTouchingAtCornersEachGetWalls()
{
    const Paths xorOfSquares{{{10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}, {0, 0}},
                             {{10, 10}, {10, 5}, {5, 5}, {5, 10}}};
    TriangulateTwoLayerPaths walls;
    walls.triangulate(xorOfSquares, 0.0f, xorOfSquares, 1.0f, true, QVector3D(0, 0, -1));
    // A quad of two triangles under each of the 8 + 4 edges.
    QCOMPARE(walls.triangles.size(), size_t(24));
    for (const WallTri& t : walls.triangles)
        QCOMPARE(t.normal.z(), 0.0f);
}

void TestTriangulateTwoLayerPaths::wallsCloseBetweenDifferentOutlines_data()
{
    QTest::addColumn<Paths>("lower");
    QTest::addColumn<Paths>("upper");
    QTest::newRow("shrinking square") << Paths{rectF(0, 0, 10, 10)} << Paths{rectF(2, 2, 8, 8)};
    QTest::newRow("growing square") << Paths{rectF(2, 2, 8, 8)} << Paths{rectF(0, 0, 10, 10)};
    // Crossing outlines: the crossings are listed as outline points so that
    // the separately built caps share them.
    QTest::newRow("crossing squares")
        << Paths{{{0, 0}, {10, 0}, {10, 2}, {10, 10}, {3, 10}, {0, 10}}}
        << Paths{{{3, 2}, {10, 2}, {13, 2}, {13, 12}, {3, 12}, {3, 10}}};
    QTest::newRow("outlines sharing edges")
        << Paths{{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}}} << Paths{rectF(0, 0, 5, 10)};
    QTest::newRow("square to triangle")
        << Paths{rectF(0, 0, 10, 10)} << Paths{{{1, 1}, {9, 2}, {4, 9}}};
    QTest::newRow("ring") << Paths{rectF(0, 0, 10, 10), {{3, 3}, {3, 7}, {7, 7}, {7, 3}}}
                          << Paths{rectF(1, 1, 9, 9), {{4, 4}, {4, 6}, {6, 6}, {6, 4}}};
    // The slanted bar of a "%" grown by a band: its merged corner passes
    // inside the sharp tip of the band below, crossing the side edge at a
    // narrow angle and the foot one grid unit off its line.
    QTest::newRow("grown bar inside a sharp tip")
        << Paths{{{-38.79f, 27.715f}, {-46.3025f, 15.2725f}, {-50.29f, 8.655f}, {-50.2325f, 8.6525f},
                  {-48.32f, 8.655f}, {-36.82f, 27.715f}}}
        << Paths{{{-50.29f, 8.55f}, {-48.23f, 8.6f}, {-36.73f, 27.665f}, {-36.815f, 27.815f}, {-38.875f, 27.765f},
                  {-46.3025f, 15.2725f}, {-50.2325f, 8.6525f}}};
    // A bay of the lower outline (the bowl of an "@") that the grown upper
    // one fills: the flat floor left in it, ending in one upper corner, is
    // not seen whole from that corner.
    QTest::newRow("grown outline fills a bay")
        << Paths{{{-52.785f, 27.8f}, {-54.185f, 26.975f}, {-53.43f, 25.47f}, {-53.815f, 26.805f}, {-53.285f, 25.985f}}}
        << Paths{{{-52.765f, 27.895f}, {-54.28f, 27.0f}, {-53.455f, 25.37f}, {-52.225f, 25.795f}}};
}

// Lower cap, walls and upper cap together enclose a solid, whichever
// point each outline starts from.
void TestTriangulateTwoLayerPaths::wallsCloseBetweenDifferentOutlines()
{
    QFETCH(Paths, lower);
    QFETCH(Paths, upper);
    LogCapture log;
    TriangulateTwoLayerPaths walls;
    for (size_t lowerStart = 0; lowerStart < lower.front().size(); ++lowerStart)
        for (size_t upperStart = 0; upperStart < upper.front().size(); ++upperStart) {
            Paths from0 = lower, from1 = upper;
            std::rotate(from0.front().begin(), from0.front().begin() + long(lowerStart), from0.front().end());
            std::rotate(from1.front().begin(), from1.front().begin() + long(upperStart), from1.front().end());
            std::vector<WallTri> surface;
            walls.triangulate(from0, 0.0f, {}, 0.0f, true, QVector3D(0, 0, -1));
            surface.insert(surface.end(), walls.triangles.begin(), walls.triangles.end());
            walls.triangulate(from0, 0.0f, from1, 1.0f, true, QVector3D(0, 0, -1));
            surface.insert(surface.end(), walls.triangles.begin(), walls.triangles.end());
            walls.triangulate({}, 1.0f, from1, 1.0f, true, QVector3D(0, 0, -1));
            surface.insert(surface.end(), walls.triangles.begin(), walls.triangles.end());
            const QString from = QString("starts %1, %2").arg(lowerStart).arg(upperStart);
            QVERIFY2(openEdges(surface) == 0, qPrintable(from));
            QVERIFY2(wallVolume(surface) > 0, qPrintable(from));
        }
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
}

QTEST_APPLESS_MAIN(TestTriangulateTwoLayerPaths)
#include "tst_TriangulateTwoLayerPaths.moc"
