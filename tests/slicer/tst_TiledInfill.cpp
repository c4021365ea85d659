#include <QTest>

#include "core/Model.h"
#include "slicer/HollowCellGrid.h"
#include "slicer/TiledInfill.h"
#include "support/MeshGenerators.h"

class TestTiledInfill : public QObject
{
    Q_OBJECT
private slots:
    void unitCellIsScaledIntoTheGridCell();
    void emptyCellModelTilesNothing();
};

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

QTEST_MAIN(TestTiledInfill)
#include "tst_TiledInfill.moc"
