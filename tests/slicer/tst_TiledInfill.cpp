#include <QTest>

#include <cmath>

#include "core/Model.h"
#include "slicer/HollowCellGrid.h"
#include "slicer/TiledInfill.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"

class TestTiledInfill : public QObject
{
    Q_OBJECT
private slots:
    void unitCellIsScaledIntoTheGridCell();
    void emptyCellModelTilesNothing();
    void tiledBlockIsClosed();
    void infillReachesOneCellIntoTheWall();
};

namespace {
// An axis-aligned box from lo to hi.
MeshGenerators::TriangleList block(const QVector3D& lo, const QVector3D& hi)
{
    MeshGenerators::TriangleList out = MeshGenerators::cube({0, 0, 0}, 1);
    for (QVector3D& v : out)
        v = lo + v * (hi - lo);
    return out;
}

double infillVolume(const std::vector<InfillTriangle>& triangles, const QVector3D& offset)
{
    double v = 0;
    for (const InfillTriangle& t : triangles)
        v += double(QVector3D::dotProduct(t.v[0] + offset, QVector3D::crossProduct(t.v[1] + offset, t.v[2] + offset)))
             / 6.0;
    return v;
}
} // namespace

void TestTiledInfill::unitCellIsScaledIntoTheGridCell()
{
    // A cube of 61 units: unit cells of 1, the first holding its corner.
    Model cellModel("cell");
    MeshGenerators::addTo(cellModel._m_mesh, MeshGenerators::cube({0, 0, 0}, 61));
    cellModel.finishMeshUpdate(false, false);
    HollowCellGrid g;
    g.build(QVector3D(0, 0, 0), QVector3D(4, 4, 4), 2.0);
    std::fill(g.cells.begin(), g.cells.end(), uint8_t(HollowCellGrid::wall));
    g.cells[0] = HollowCellGrid::front;
    std::vector<InfillTriangle> out;
    QVERIFY(TiledInfill::build(g, &cellModel, out));
    QVERIFY(!out.empty());
    const QVector3D lo(g.originX, g.originY, g.originZ);
    for (const InfillTriangle& t : out)
        for (const QVector3D& v : t.v)
            for (int axis = 0; axis < 3; ++axis) {
                QVERIFY(v[axis] >= lo[axis] - 1e-4f);
                QVERIFY(v[axis] <= lo[axis] + 2.0f + 1e-4f);
            }
}

void TestTiledInfill::emptyCellModelTilesNothing()
{
    Model cellModel("missing");
    HollowCellGrid g;
    g.build(QVector3D(0, 0, 0), QVector3D(4, 4, 4), 2.0);
    std::vector<InfillTriangle> out;
    QVERIFY(!TiledInfill::build(g, &cellModel, out));
    QVERIFY(!TiledInfill::build(g, nullptr, out));
    QVERIFY(out.empty());
}

void TestTiledInfill::tiledBlockIsClosed()
{
    // Three rods in a cell model of 61 units (unit cells of 1), one along
    // each axis, apart from each other, each of its own width and none on
    // the planes the unit cells are cut at.
    Model cellModel("rods");
    const float halfWidth[3] = {2.1f, 2.3f, 1.7f};
    const QVector3D centre[3] = {{0, 14.5f, 14.5f}, {22.5f, 0, 22.5f}, {14.5f, 22.5f, 0}};
    for (int axis = 0; axis < 3; ++axis) {
        const QVector3D w(halfWidth[axis], halfWidth[axis], halfWidth[axis]);
        QVector3D lo = centre[axis] - w, hi = centre[axis] + w;
        lo[axis] = 0;
        hi[axis] = 61;
        MeshGenerators::addTo(cellModel._m_mesh, block(lo, hi));
    }
    cellModel.finishMeshUpdate(false, false);
    HollowCellGrid g;
    g.build(QVector3D(0, 0, 0), QVector3D(30, 30, 30), 1.0);
    std::fill(g.cells.begin(), g.cells.end(), uint8_t(HollowCellGrid::wall));
    // An open block of 16 cells a side that cuts every rod.
    for (int ix = 10; ix < 26; ++ix)
        for (int iy = 10; iy < 26; ++iy)
            for (int iz = 10; iz < 26; ++iz)
                g.cells[size_t(g.index(ix, iy, iz))] = HollowCellGrid::open;
    std::vector<InfillTriangle> out;
    QVERIFY(TiledInfill::build(g, &cellModel, out));
    // The copies and their caps meet corner to corner.
    ElementMesh welded;
    for (const InfillTriangle& t : out)
        welded.addTriangle(t.v[0], t.v[1], t.v[2]);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(welded);
    QVERIFY2(edges.closedAndOriented(), qPrintable(QStringLiteral("%1 open, %2 non-manifold, %3 misoriented")
                                                       .arg(edges.border)
                                                       .arg(edges.nonManifold)
                                                       .arg(edges.misoriented)));
    QCOMPARE(edges.shells, 3);
    // Closed shells enclose the same volume wherever the origin is; each rod
    // keeps 16 cells of its length.
    const double v = infillVolume(out, QVector3D());
    const double kept = (4.2 * 4.2 + 4.6 * 4.6 + 3.4 * 3.4) * 16;
    QVERIFY2(std::fabs(v - kept) < 1e-3 * kept, qPrintable(QString::number(v)));
    QVERIFY2(std::fabs(infillVolume(out, QVector3D(100, -60, 35)) - v) < 1e-3 * v,
             qPrintable(QString::number(infillVolume(out, QVector3D(100, -60, 35)))));
}

void TestTiledInfill::infillReachesOneCellIntoTheWall()
{
    HollowCellGrid g;
    g.build(QVector3D(0, 0, 0), QVector3D(10, 10, 10), 1.0);
    std::fill(g.cells.begin(), g.cells.end(), uint8_t(HollowCellGrid::wall));
    const int front = g.index(6, 6, 6), open = g.index(7, 6, 6);
    g.cells[size_t(front)] = HollowCellGrid::front;
    g.cells[size_t(open)] = HollowCellGrid::open;
    const std::vector<bool> filled = TiledInfill::filledCells(g);
    QVERIFY(filled[size_t(front)] && filled[size_t(open)]);
    for (int d = 0; d < 6; ++d)
        QVERIFY(filled[size_t(front + g.neighbourOffset(d))]);
    // Two cells from the front the wall stays empty.
    QVERIFY(!filled[size_t(g.index(4, 6, 6))]);
    QVERIFY(!filled[size_t(g.index(6, 8, 6))]);
    int count = 0;
    for (bool f : filled)
        count += f;
    QCOMPARE(count, 7);
}

QTEST_MAIN(TestTiledInfill)
#include "tst_TiledInfill.moc"
