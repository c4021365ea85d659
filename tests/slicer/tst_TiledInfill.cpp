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
    void tiledBlockIsClosed_data();
    void tiledBlockIsClosed();
    void infillReachesOneCellIntoTheWall();
};

namespace {
// An axis-aligned rod from lo to hi whose two ends, across `axis`, are
// split by crossing diagonals, as the shipped cell model's opposite box
// faces are: they share their corners, not their triangles.
MeshGenerators::TriangleList rod(const QVector3D& lo, const QVector3D& hi, int axis)
{
    MeshGenerators::TriangleList out;
    const auto at = [&](int i, int j, int k) {
        return QVector3D(i ? hi.x() : lo.x(), j ? hi.y() : lo.y(), k ? hi.z() : lo.z());
    };
    const QVector3D middle = (lo + hi) / 2;
    // Each triangle turned to face away from the rod's middle.
    const auto add = [&](const QVector3D& a, const QVector3D& b, const QVector3D& c) {
        const bool outward = QVector3D::dotProduct(QVector3D::crossProduct(b - a, c - a), (a + b + c) / 3 - middle) > 0;
        out.insert(out.end(), {a, outward ? b : c, outward ? c : b});
    };
    for (int a = 0; a < 3; ++a)
        for (int side = 0; side < 2; ++side) {
            const int u = (a + 1) % 3, v = (a + 2) % 3;
            QVector3D q[4];
            for (int n = 0; n < 4; ++n) {
                int idx[3];
                idx[a] = side;
                idx[u] = n == 1 || n == 2;
                idx[v] = n >= 2;
                q[n] = at(idx[0], idx[1], idx[2]);
            }
            // q runs round the face; the upper end takes the other diagonal.
            if (a == axis && side == 1) {
                add(q[1], q[2], q[3]);
                add(q[1], q[3], q[0]);
            } else {
                add(q[0], q[1], q[2]);
                add(q[0], q[2], q[3]);
            }
        }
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

void TestTiledInfill::tiledBlockIsClosed_data()
{
    // The open block, in grid cells, from lo up to hi.
    QTest::addColumn<QVector3D>("lo");
    QTest::addColumn<QVector3D>("hi");
    // From this x on, the block reaches one cell lower in y; -1 for none.
    QTest::addColumn<int>("stepAt");
    QTest::addColumn<int>("shells");
    QTest::addColumn<double>("kept");
    // 16 cells a side within one tile: every rod keeps 16 cells of its length.
    QTest::newRow("inside a tile") << QVector3D(10, 10, 10) << QVector3D(26, 26, 26) << -1 << 3
                                   << (4.2 * 4.2 + 4.6 * 4.6 + 3.4 * 3.4) * 16;
    // Along x across the seam of two tiles at 61, through the x rod
    // lengthwise, and a step down in y there: the cut face at y 14 ends on
    // the seam, where the rod's ends in the cell model's box faces,
    // triangulated each their own way, meet. Only that rod is in the block,
    // 2.6 of its 4.2 across before the seam and 3.6 after it.
    QTest::newRow("a step on the seam of two tiles") << QVector3D(50, 14, 10) << QVector3D(72, 26, 26) << 61 << 1
                                                     << (2.6 + 3.6) * 4.2 * 11;
    QTest::newRow("across the seam of two tiles") << QVector3D(50, 14, 10) << QVector3D(72, 26, 26) << -1 << 1
                                                  << 2.6 * 4.2 * 22;
}

void TestTiledInfill::tiledBlockIsClosed()
{
    QFETCH(QVector3D, lo);
    QFETCH(QVector3D, hi);
    QFETCH(int, stepAt);
    QFETCH(int, shells);
    QFETCH(double, kept);
    // Three rods in a cell model of 61 units (unit cells of 1), one along
    // each axis, apart from each other, each of its own width and none on
    // the planes the unit cells are cut at.
    Model cellModel("rods");
    const float halfWidth[3] = {2.1f, 2.3f, 1.7f};
    const QVector3D centre[3] = {{0, 14.5f, 14.5f}, {22.5f, 0, 22.5f}, {14.5f, 22.5f, 0}};
    for (int axis = 0; axis < 3; ++axis) {
        const QVector3D w(halfWidth[axis], halfWidth[axis], halfWidth[axis]);
        QVector3D from = centre[axis] - w, to = centre[axis] + w;
        from[axis] = 0;
        to[axis] = 61;
        MeshGenerators::addTo(cellModel._m_mesh, rod(from, to, axis));
    }
    cellModel.finishMeshUpdate(false, false);
    HollowCellGrid g;
    g.build(QVector3D(0, 0, 0), QVector3D(80, 30, 30), 1.0);
    std::fill(g.cells.begin(), g.cells.end(), uint8_t(HollowCellGrid::wall));
    for (int ix = int(lo.x()); ix < int(hi.x()); ++ix)
        for (int iy = int(lo.y()) - (stepAt >= 0 && ix >= stepAt); iy < int(hi.y()); ++iy)
            for (int iz = int(lo.z()); iz < int(hi.z()); ++iz)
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
    QCOMPARE(edges.shells, shells);
    // Closed shells enclose the same volume wherever the origin is.
    const double v = infillVolume(out, QVector3D());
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
