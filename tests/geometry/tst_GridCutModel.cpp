/*
 * Cuts a sphere and a cube into grids of cells with GridCutModel and checks that the pieces
 * together keep the area of the model's surface. Each case fills a model's mesh, brings the model
 * up to date and only then calls cut, which takes the number of planes per axis. The result is
 * read from cells[i][j][k], a flat list of triangle corners in the model's own coordinates.
 */
#include <QTest>

#include <cmath>

#include "common/TriangleListMeasures.h"
#include "core/Model.h"
#include "core/TriangleRef.h"
#include "geometry/GridCutModel.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"

namespace {

// Lower edge of cell i of n + 1 equal cells over [lo, hi].
float cellEdge(float lo, float hi, int n, int i)
{
    // Here n counts the cutting planes, so there are n + 1 cells and i may run to n + 1, which
    // gives hi. With lo = -5, hi = 5 and n = 4, edge 1 lies at 1 / 5 * 10 - 5 = -3.
    return float(i) / float(n + 1) * (hi - lo) + lo;
}

} // namespace

class TestGridCutModel : public QObject
{
    Q_OBJECT
private slots:
    void cellsHoldTheWholeSurfaceInPlace();
    void fineGridOfTheInfillPattern();
    void countsBelowOneGiveOnePlane();
    void removedTrianglesAreNoPartOfTheSurface();
};

void TestGridCutModel::cellsHoldTheWholeSurfaceInPlace()
{
    Model model{QString()};
    MeshGenerators::addTo(model._m_mesh, MeshGenerators::sphere(5, 12, 16));
    model.finishMeshUpdate(false, false);
    const double surface = MeshChecks::area(model._m_mesh);
    GridCutModel grid;
    grid.cut(&model, 4, 3, 2);
    // Planes 4, 3 and 2 give 5 x 4 x 3 cells.
    QCOMPARE(grid.cells.size(), size_t(5));
    QCOMPARE(grid.cells[0].size(), size_t(4));
    QCOMPARE(grid.cells[0][0].size(), size_t(3));
    const QVector3D lo = model._m_boxMin, hi = model._m_boxMax;
    // Corners may lie this far beyond their cell's edges, which leaves room for rounding at the
    // cuts.
    const float tol = 0.0011f;
    double total = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k) {
                const auto& cell = grid.cells[size_t(i)][size_t(j)][size_t(k)];
                QCOMPARE(cell.size() % 3, size_t(0));
                total += TriangleListMeasures::area(cell);
                for (const QVector3D& v : cell) {
                    QVERIFY(v.x() >= cellEdge(lo.x(), hi.x(), 4, i) - tol);
                    QVERIFY(v.x() <= cellEdge(lo.x(), hi.x(), 4, i + 1) + tol);
                    QVERIFY(v.y() >= cellEdge(lo.y(), hi.y(), 3, j) - tol);
                    QVERIFY(v.y() <= cellEdge(lo.y(), hi.y(), 3, j + 1) + tol);
                    QVERIFY(v.z() >= cellEdge(lo.z(), hi.z(), 2, k) - tol);
                    QVERIFY(v.z() <= cellEdge(lo.z(), hi.z(), 2, k + 1) + tol);
                }
            }
    // Equal totals mean that no piece was lost and none was put into two cells.
    QVERIFY(std::fabs(total - surface) < 1e-3 * surface);
    // The intermediate lists must be empty again once cut returns.
    QVERIFY(grid.corners.empty() && grid.xSlabs.empty() && grid.xySlabs.empty());
}

void TestGridCutModel::fineGridOfTheInfillPattern()
{
    Model model{QString()};
    MeshGenerators::addTo(model._m_mesh, MeshGenerators::cube({0, 0, 0}, 10));
    model.finishMeshUpdate(false, false);
    GridCutModel grid;
    // Sixty planes per axis make 61^3 = 226981 cells, each about 0.164 wide. The cube's six faces
    // of 10 x 10 give the expected 600.
    grid.cut(&model, 60, 60, 60);
    QCOMPARE(grid.cells.size(), size_t(61));
    double total = 0;
    for (const auto& plane : grid.cells) {
        QCOMPARE(plane.size(), size_t(61));
        for (const auto& column : plane) {
            QCOMPARE(column.size(), size_t(61));
            for (const auto& cell : column)
                total += TriangleListMeasures::area(cell);
        }
    }
    QVERIFY(std::fabs(total - 600.0) < 0.05);
    // The inside of the cube holds no surface.
    QVERIFY(grid.cells[30][30][30].empty());
    grid.clear();
    QVERIFY(grid.cells.empty());
}

void TestGridCutModel::countsBelowOneGiveOnePlane()
{
    Model model{QString()};
    MeshGenerators::addTo(model._m_mesh, MeshGenerators::cube({0, 0, 0}, 10));
    model.finishMeshUpdate(false, false);
    GridCutModel grid;
    // Counts of 0 and -3 are raised to 1, so both axes still get one plane and two cells.
    grid.cut(&model, 0, -3, 1);
    QCOMPARE(grid.nx, 1);
    QCOMPARE(grid.ny, 1);
    QCOMPARE(grid.cells.size(), size_t(2));
    QCOMPARE(grid.cells[1][1].size(), size_t(2));
}

void TestGridCutModel::removedTrianglesAreNoPartOfTheSurface()
{
    Model model{QString()};
    MeshGenerators::addTo(model._m_mesh, MeshGenerators::cube({0, 0, 0}, 10));
    // This takes half of one face, an area of 50, so 600 - 50 = 550 must remain. A cut that still
    // visited removed triangles would give 600.
    model._m_mesh.removeTriangle(TriangleRef(0, 0));
    model.updateBoundingBox();
    GridCutModel grid;
    grid.cut(&model, 1, 1, 1);
    double total = 0;
    for (const auto& plane : grid.cells)
        for (const auto& column : plane)
            for (const auto& cell : column)
                total += TriangleListMeasures::area(cell);
    QVERIFY(std::fabs(total - 550.0) < 1e-3);
}

QTEST_APPLESS_MAIN(TestGridCutModel)
#include "tst_GridCutModel.moc"
