/*
 * Checks the cell grid that hollowing works on, from its placement around a box, through the flood
 * from outside, to the wall grown inwards. The order matters: build sizes the cells, markSurface
 * closes the skin, floodOutside must succeed, and only then does wallFront run.
 */
#include <QTest>

#include <algorithm>

#include "slicer/HollowCellGrid.h"

class TestHollowCellGrid : public QObject
{
    Q_OBJECT
private slots:
    void gridCentresTheBox_data();
    void gridCentresTheBox();
    void floodRefusesAShortSide();
    void wallBandKeepsTheFacesTowardsTheInterior();
};

void TestHollowCellGrid::gridCentresTheBox_data()
{
    QTest::addColumn<float>("length");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("origin");
    QTest::newRow("whole cells") << 10.0f << 18 << -4.0f;
    // Ten whole cells plus eight spare make 18. A length of 10.5 still gets 18, and the 7.5 left
    // over is split into 3.75 on each side.
    QTest::newRow("half a cell over") << 10.5f << 18 << -3.75f;
}

void TestHollowCellGrid::gridCentresTheBox()
{
    QFETCH(float, length);
    QFETCH(int, count);
    QFETCH(float, origin);
    HollowCellGrid g;
    g.build(QVector3D(0, 0, 0), QVector3D(length, length, 2), 1.0);
    QCOMPARE(g.nx, count);
    QCOMPARE(g.originX, origin);
    QCOMPARE(g.nz, 10);
    QCOMPARE(g.stride, g.ny * g.nz);
    QCOMPARE(g.cells.size(), size_t(g.nx) * size_t(g.ny) * size_t(g.nz));
    // The far margin matches the near one.
    QCOMPARE(g.originX + float(g.nx) - length, -origin);
}

void TestHollowCellGrid::floodRefusesAShortSide()
{
    HollowCellGrid g;
    g.build(QVector3D(0, 0, 0), QVector3D(20, 20, 1.5f), 1.0);
    // One whole cell plus eight spare, too few for the flood, which must return false and leave
    // the cells as they were.
    QCOMPARE(g.nz, 9);
    QVERIFY(!g.floodOutside(nullptr));
    QVERIFY(std::all_of(g.cells.begin(), g.cells.end(), [](uint8_t c) { return c == HollowCellGrid::open; }));
}

void TestHollowCellGrid::wallBandKeepsTheFacesTowardsTheInterior()
{
    // A closed skin of 12 x 12 x 12 cells: two rounds leave a 6^3 interior,
    // and of the 8^3 front shell only the face cells border it.
    HollowCellGrid g;
    g.build(QVector3D(0, 0, 0), QVector3D(12, 12, 12), 1.0);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            for (int k = 0; k < 12; ++k)
                if (i == 0 || j == 0 || k == 0 || i == 11 || j == 11 || k == 11)
                    g.markSurface(i + 0.5, j + 0.5, k + 0.5);
    QVERIFY(g.floodOutside(nullptr));
    const std::vector<int> front = g.wallFront(2);
    // The 8^3 shell has 512 - 216 = 296 cells. The 80 on its edges and corners touch the interior
    // only diagonally and are left out.
    QCOMPARE(int(front.size()), 6 * 36);
    QCOMPARE(int(std::count(g.cells.begin(), g.cells.end(), uint8_t(HollowCellGrid::open))), 216);
    for (int i : front) {
        QCOMPARE(int(g.cells[size_t(i)]), int(HollowCellGrid::front));
        QVERIFY(!g.allNeighboursClosed(i));
    }
}

QTEST_APPLESS_MAIN(TestHollowCellGrid)
#include "tst_HollowCellGrid.moc"
