/*
 * Checks how the section of a triangle mesh with a plane becomes polylines, stage by stage. Edges
 * are cut with the plane, triangles add points and links to a graph, the graph is traced into
 * chains, and open chains are joined into rings. The graph tests call beginGraph() before
 * addTriangle() and then read points and adjacency directly, while the cube test takes the whole
 * way through sectionPolylines(). Every test builds its own section, so none depends on another
 * having run.
 */
#include <QTest>

#include <cmath>

#include "core/ElementMesh.h"
#include "slicer/ShellSection.h"
#include "support/MeshGenerators.h"


namespace {

// Wide enough for the shapes used with it: the cube's section runs from 0 to 10 and the circle has
// a radius of 18, so no result here depends on the window's border.
Box2f window()
{
    return Box2f::fromExtents(-20, 20, -20, 20);
}

} // namespace

class TestShellSection : public QObject
{
    Q_OBJECT
private slots:
    void edgeCrossing_data();
    void edgeCrossing();
    void vertexOnPlaneIsOnePoint();
    void touchingTriangleAddsNoEdge();
    void sharedEdgeKeepsTheFlatterNormal();
    void twoPointChainIsDropped();
    void cubeSectionIsOneClosedSquare_data();
    void cubeSectionIsOneClosedSquare();
    void manyOpenChainsJoinIntoOneRing();
};

void TestShellSection::edgeCrossing_data()
{
    QTest::addColumn<bool>("acrossY");
    QTest::addColumn<QVector3D>("p");
    QTest::addColumn<QVector3D>("q");
    QTest::addColumn<float>("h");
    QTest::addColumn<std::vector<QVector2D>>("expected");
    // The plane lies halfway between z = 0 and z = 2, so x and y are taken halfway too, which
    // gives (1, 2).
    QTest::newRow("crossing") << false << QVector3D(0, 0, 0) << QVector3D(2, 4, 2) << 1.0f
                              << std::vector<QVector2D>{{1, 2}};
    // Plain interpolation would give about (0.0001, 0.0001), which misses (0, 0) by more than the
    // 1e-5 allowed in the test, so the end itself has to come back.
    QTest::newRow("first end within tolerance")
        << false << QVector3D(0, 0, 1) << QVector3D(2, 2, 3) << 1.0001f << std::vector<QVector2D>{{0, 0}};
    QTest::newRow("second end on plane") << false << QVector3D(0, 0, 0) << QVector3D(2, 2, 1) << 1.0f
                                         << std::vector<QVector2D>{{2, 2}};
    // An edge lying in the plane has no single crossing; both ends are expected, p before q.
    QTest::newRow("edge in plane") << false << QVector3D(0, 0, 1) << QVector3D(2, 0, 1) << 1.0f
                                   << std::vector<QVector2D>{{0, 0}, {2, 0}};
    QTest::newRow("above the edge") << false << QVector3D(0, 0, 0) << QVector3D(1, 1, 1) << 1.5f
                                    << std::vector<QVector2D>{};
    QTest::newRow("y plane gives x and z") << true << QVector3D(0, 0, 5) << QVector3D(2, 2, 7) << 1.0f
                                           << std::vector<QVector2D>{{1, 6}};
}

void TestShellSection::edgeCrossing()
{
    QFETCH(bool, acrossY);
    QFETCH(QVector3D, p);
    QFETCH(QVector3D, q);
    QFETCH(float, h);
    QFETCH(std::vector<QVector2D>, expected);
    std::vector<QVector2D> out;
    if (acrossY)
        edgePlaneCrossingY(p, q, h, out);
    else
        edgePlaneCrossingZ(p, q, h, out);
    // A failed QCOMPARE returns from the test, so the loop below never indexes past the end of
    // expected.
    QCOMPARE(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i)
        QVERIFY((out[i] - expected[i]).length() < 1e-5f);
}

void TestShellSection::vertexOnPlaneIsOnePoint()
{
    ShellSection s(ShellSection::acrossZ);
    s.beginGraph(window(), 1.0f);
    const QVector3D a[3] = {{0, 0, 1.0001f}, {1, -1, 0}, {1, -1, 2}};
    const QVector3D b[3] = {{0, 0, 1}, {1, 1, 2}, {1, 1, 0}};
    s.addTriangle(a, QVector3D(1, 0, 0));
    s.addTriangle(b, QVector3D(1, 0, 0));
    // The three points are (0, 0), shared although the two triangles give it heights 0.0001 apart,
    // and (1, -1) and (1, 1), where the opposite edges cross z = 1. A second copy of (0, 0) would
    // make four and break the chain there.
    QCOMPARE(s.points.size(), size_t(3));
    QCOMPARE(s.adjacency[0].size(), size_t(2));
}

void TestShellSection::touchingTriangleAddsNoEdge()
{
    ShellSection s(ShellSection::acrossZ);
    s.beginGraph(window(), 1.0f);
    // Just one vertex is at z = 1 and the other two lie above it, so there is a point to record
    // but no second one to link it to.
    const QVector3D t[3] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 2}};
    s.addTriangle(t, QVector3D(0, 0, -1));
    QCOMPARE(s.points.size(), size_t(1));
    QVERIFY(s.adjacency[0].empty());
}

void TestShellSection::sharedEdgeKeepsTheFlatterNormal()
{
    ShellSection s(ShellSection::acrossZ);
    s.beginGraph(window(), 1.0f);
    // Both triangles have the edge from (0, 0) to (1, 0) in the plane, running in opposite
    // directions. It must become one link with one normal, here the one with the smaller z part:
    // 0.6 against 0.9.
    const QVector3D steep[3] = {{0, 0, 1}, {1, 0, 1}, {0.5f, 1, 2}};
    const QVector3D flat[3] = {{1, 0, 1}, {0, 0, 1}, {0.5f, -1, 1.2f}};
    const QVector3D steepNormal(0, 0.44f, 0.9f), flatNormal(0, -0.8f, 0.6f);
    s.addTriangle(steep, steepNormal);
    s.addTriangle(flat, flatNormal);
    QCOMPARE(s.points.size(), size_t(2));
    QCOMPARE(s.adjacency[0].size(), size_t(1));
    QCOMPARE(s.adjacency[0][0].normal, flatNormal);
    // The link is held at both of its ends, so the normal has to be replaced at both.
    QCOMPARE(s.adjacency[1][0].normal, flatNormal);
    // The steeper one arriving later does not replace it.
    s.addTriangle(steep, steepNormal);
    QCOMPARE(s.adjacency[0][0].normal, flatNormal);
}

void TestShellSection::twoPointChainIsDropped()
{
    ShellSection s(ShellSection::acrossZ);
    s.beginGraph(window(), 1.0f);
    // Two edges are cut halfway, at (1, 0) and (0, 1), which leaves one open segment and nothing
    // that could close it.
    const QVector3D t[3] = {{0, 0, 0}, {2, 0, 2}, {0, 2, 2}};
    s.addTriangle(t, QVector3D(1, 1, -1).normalized());
    std::vector<ShellSection::Polyline> out;
    s.traceSectionGraph(window(), out);
    QVERIFY(out.empty());
}

void TestShellSection::cubeSectionIsOneClosedSquare_data()
{
    QTest::addColumn<int>("plane");
    QTest::addColumn<float>("position");
    QTest::newRow("across z") << int(ShellSection::acrossZ) << 5.0f;
    QTest::newRow("across y") << int(ShellSection::acrossY) << 3.0f;
    // Only 0.0001 below the cube's top, where the top face's own edges come into play; the result
    // must still be a single closed ring.
    QTest::newRow("across z through a vertex row") << int(ShellSection::acrossZ) << 10.0f - 1e-4f;
}

void TestShellSection::cubeSectionIsOneClosedSquare()
{
    QFETCH(int, plane);
    QFETCH(float, position);
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube({0, 0, 0}, 10));
    mesh.finishBuilding();
    mesh.preProcessSlicer(plane, 0.01);
    ShellSection s{ShellSection::Plane(plane)};
    std::vector<ShellSection::Polyline> out;
    s.sectionPolylines(&mesh, position, window(), out);
    QCOMPARE(out.size(), size_t(1));
    const ShellSection::Polyline& square = out.front();
    // Four corners and the repeated first point make five; points along the sides, where a face's
    // diagonal is cut, may add more.
    QVERIFY(square.size() >= 5);
    QCOMPARE(square.front(), square.back());
    double perimeter = 0;
    for (size_t i = 0; i + 1 < square.size(); ++i) {
        const QVector2D& p = square[i];
        const bool onBorder = std::fabs(p.x()) < 1e-4f || std::fabs(p.x() - 10) < 1e-4f || std::fabs(p.y()) < 1e-4f
                              || std::fabs(p.y() - 10) < 1e-4f;
        QVERIFY(onBorder);
        // Points on the border alone do not prove a square: a chord from (5, 0) to (10, 5)
        // measures 7.07 where the way round the corner measures 10, so a cut corner shows as a
        // perimeter below 40.
        perimeter += double((square[i + 1] - p).length());
    }
    QVERIFY(std::fabs(perimeter - 40) < 1e-3);
}

void TestShellSection::manyOpenChainsJoinIntoOneRing()
{
    // 150 arcs of a circle, 0.45 long with gaps of 0.3: too many for the
    // nearest-end merging alone, and each arc's nearest end is its
    // neighbour's, not its own other end.
    std::list<ShellSection::Polyline> open;
    const int arcs = 150;
    const double radius = 18;
    // Dividing a length by the radius gives its angle. The circle is 113.1 round, so a step is
    // 0.754 long and 0.454 of it is left for the arc.
    const double gap = 0.3 / radius;
    const double step = 2 * M_PI / arcs;
    for (int i = 0; i < arcs; ++i) {
        ShellSection::Polyline arc;
        for (int k = 0; k < 3; ++k) {
            const double a = i * step + (step - gap) * k / 2;
            arc.emplace_back(float(radius * std::cos(a)), float(radius * std::sin(a)));
        }
        open.push_back(arc);
    }
    ShellSection s(ShellSection::acrossZ);
    std::vector<ShellSection::Polyline> out;
    s.joinChains(open, window(), out);
    QVERIFY(open.empty());
    QCOMPARE(out.size(), size_t(1));
    // 150 arcs of three points give 450: joining neither merges points nor has room to repeat the
    // first one at the end.
    QCOMPARE(out.front().size(), size_t(3 * arcs));
}

QTEST_APPLESS_MAIN(TestShellSection)
#include "tst_ShellSection.moc"
