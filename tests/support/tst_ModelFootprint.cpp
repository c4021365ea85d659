/*
 * Checks how the shadow a model casts from above is laid on a grid of cells and traced into
 * outlines. Most tests turn a small generated mesh into a model, run compute() on it and read the
 * polygons back through outlines(), in that order. The grid's size and origin are checked on a
 * grid built directly, without a model.
 */
#include <QTest>

#include "MeshGenerators.h"
#include "core/Box2f.h"
#include "core/Model.h"
#include "core/PathContainment.h"
#include "core/PathUtils.h"
#include "support/FootprintGrid.h"
#include "support/ModelFootprint.h"

namespace {

// The bounding box is updated last, once the mesh holds its triangles and is finished, so that it
// describes the complete shape.
std::unique_ptr<Model> modelOf(const MeshGenerators::TriangleList& triangles)
{
    auto model = std::make_unique<Model>("footprint.stl");
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    return model;
}

using Outlines = std::vector<std::vector<QVector2D>>;

Outlines footprintOf(Model* model, int cells = 10000)
{
    ModelFootprint footprint;
    footprint.compute(model, cells);
    Outlines result;
    footprint.outlines(result);
    return result;
}

} // namespace

class TestModelFootprint : public QObject
{
    Q_OBJECT
private slots:
    void gridCoversTheBoxWithEqualMargins();
    void oneIslandIsOneClosedCounterClockwiseOutline();
    void twoIslandsGiveTwoOutlinesInScanOrder();
    void holesAreNotTraced();
    void verticalWallsStillMarkTheirEdges();
    void flatBoxGivesNoOutline();
};

void TestModelFootprint::gridCoversTheBoxWithEqualMargins()
{
    const FootprintGrid grid(Box2f::fromExtents(0, 10.5f, 0, 4), 1.0, 2);
    // The 10.5 wide box holds 10 whole cells; two border cells and one margin cell on each side
    // make 16.
    QCOMPARE(grid.nx, 10 + 4 + 2);
    QCOMPARE(grid.ny, 4 + 4 + 2);
    // Margin (1 + border) cells less half the remainder on each side.
    QCOMPARE(grid.originX, -(1.0f - 0.25f) - 2.0f);
    // Four cells fit exactly, so there is no remainder to share: the grid runs from -3 to 7, 3
    // beyond the box on either side.
    QCOMPARE(grid.originY, -1.0f - 2.0f);
    QCOMPARE(int(grid.cells.size()), grid.nx * grid.ny);
}

void TestModelFootprint::oneIslandIsOneClosedCounterClockwiseOutline()
{
    auto model = modelOf(MeshGenerators::cube({0, 0, 0}, 10));
    const Outlines outlines = footprintOf(model.get());
    QCOMPARE(int(outlines.size()), 1);
    const auto& polygon = outlines.front();
    // A closed square already takes five points, as the first is repeated at the end.
    QVERIFY(polygon.size() > 4);
    QCOMPARE(polygon.front(), polygon.back());
    QVERIFY(printerHelper::polygonArea(polygon) > 0);
    // The traced cells cover the square's shadow, within a cell or two.
    const Box2f box = Box2f::fromPoints(polygon);
    QVERIFY(box.minX <= 0 && box.minX > -0.5f);
    QVERIFY(box.maxX >= 10 && box.maxX < 10.5f);
    QVERIFY(printerHelper::pointInPolygon2f({5, 5}, polygon));
}

void TestModelFootprint::twoIslandsGiveTwoOutlinesInScanOrder()
{
    // The right cube goes into the mesh first, so the expected order cannot come from the order of
    // the triangles.
    MeshGenerators::TriangleList triangles = MeshGenerators::cube({20, 0, 0}, 5);
    const MeshGenerators::TriangleList left = MeshGenerators::cube({0, 3, 0}, 5);
    triangles.insert(triangles.end(), left.begin(), left.end());
    auto model = modelOf(triangles);
    const Outlines outlines = footprintOf(model.get());
    QCOMPARE(int(outlines.size()), 2);
    // The x-major scan meets the left island first.
    QVERIFY(printerHelper::pointInPolygon2f({2.5f, 5.5f}, outlines[0]));
    QVERIFY(printerHelper::pointInPolygon2f({22.5f, 2.5f}, outlines[1]));
}

void TestModelFootprint::holesAreNotTraced()
{
    auto model = modelOf(MeshGenerators::torus(10, 2, 48, 12));
    const Outlines outlines = footprintOf(model.get());
    QCOMPARE(int(outlines.size()), 1);
    // The origin lies in the ring's hole, yet counts as inside because only the outer edge is
    // traced.
    QVERIFY(printerHelper::pointInPolygon2f({0, 0}, outlines.front()));
}

void TestModelFootprint::verticalWallsStillMarkTheirEdges()
{
    // An open vertical wall along x and one along y: no triangle has area
    // seen from above.
    MeshGenerators::TriangleList walls;
    // The walls meet at (10, 0), so their cells join into one L-shaped island. Losing either wall
    // would shrink the box on one axis.
    MeshGenerators::addQuad(walls, {0, 0, 0}, {10, 0, 0}, {10, 0, 5}, {0, 0, 5});
    MeshGenerators::addQuad(walls, {10, 0, 0}, {10, 10, 0}, {10, 10, 5}, {10, 0, 5});
    auto model = modelOf(walls);
    const Outlines outlines = footprintOf(model.get());
    QCOMPARE(int(outlines.size()), 1);
    const Box2f box = Box2f::fromPoints(outlines.front());
    QVERIFY(box.maxX - box.minX > 9.9f);
    QVERIFY(box.maxY - box.minY > 9.9f);
}

void TestModelFootprint::flatBoxGivesNoOutline()
{
    // A wall along x only: the shadow is a line, a box with no depth.
    MeshGenerators::TriangleList wall;
    MeshGenerators::addQuad(wall, {0, 0, 0}, {10, 0, 0}, {10, 0, 5}, {0, 0, 5});
    auto model = modelOf(wall);
    ModelFootprint footprint;
    footprint.compute(model.get(), 10000);
    QVERIFY(!footprint.grid());
    // Starts with a dummy polygon, so an empty result shows that outlines() clears its argument
    // even when there is no grid.
    Outlines outlines{{{1, 1}}};
    footprint.outlines(outlines);
    QVERIFY(outlines.empty());
}

QTEST_MAIN(TestModelFootprint)
#include "tst_ModelFootprint.moc"
