#include <QTest>

#include <cmath>
#include <limits>
#include <set>

#include "layout/LayoutGrid.h"

class TestLayoutGrid : public QObject
{
    Q_OBJECT
private slots:
    void overhangsTheBoxAlikeOnBothSides_data();
    void overhangsTheBoxAlikeOnBothSides();
    void pointsLeftOfTheGridGetNegativeCells();
    void unusableBoxesGiveNoGrid_data();
    void unusableBoxesGiveNoGrid();
    void segmentVisitsEveryCellItCrosses_data();
    void segmentVisitsEveryCellItCrosses();
    void segmentsFarOutsideVisitNothing();
};

void TestLayoutGrid::overhangsTheBoxAlikeOnBothSides_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("columns");
    QTest::addColumn<float>("overhang");
    QTest::newRow("10 mm") << 10.0f << 0 << 12 << 1.0f;
    QTest::newRow("10.5 mm") << 10.5f << 0 << 12 << 0.75f;
    QTest::newRow("10 mm, two margin cells") << 10.0f << 2 << 16 << 3.0f;
}

void TestLayoutGrid::overhangsTheBoxAlikeOnBothSides()
{
    QFETCH(float, width);
    QFETCH(int, margin);
    QFETCH(int, columns);
    QFETCH(float, overhang);
    const LayoutGrid grid(5.0f, -2.0f, 5.0f + width, 3.0f, 1.0, margin);
    QVERIFY(grid.isValid());
    QCOMPARE(grid.nx, columns);
    QCOMPARE(grid.x0, 5.0f - overhang);
    QCOMPARE(grid.x0 + float(grid.nx * grid.cell) - (5.0f + width), overhang);
    QCOMPARE(int(grid.cells.size()), grid.nx * grid.ny);
}

void TestLayoutGrid::pointsLeftOfTheGridGetNegativeCells()
{
    const LayoutGrid grid(0.0f, 0.0f, 10.0f, 10.0f, 1.0, 0);
    QCOMPARE(grid.cellX(grid.x0), 0);
    QCOMPARE(grid.cellX(grid.x0 + 0.999f), 0);
    // Less than a cell to the left is outside, not folded onto column 0.
    QCOMPARE(grid.cellX(grid.x0 - 0.5f), -1);
    QVERIFY(!grid.inside(grid.cellX(grid.x0 - 0.5f), 0));
    QCOMPARE(grid.valueAt(-1, 0), uint8_t(0));
}

void TestLayoutGrid::unusableBoxesGiveNoGrid_data()
{
    QTest::addColumn<float>("maxX");
    QTest::addColumn<double>("cell");
    QTest::newRow("cell 0") << 10.0f << 0.0;
    QTest::newRow("negative cell") << 10.0f << -1.0;
    QTest::newRow("cell not a number") << 10.0f << std::nan("");
    QTest::newRow("inverted box") << -10.0f << 1.0;
    QTest::newRow("far too many cells") << 1e6f << 0.01;
}

void TestLayoutGrid::unusableBoxesGiveNoGrid()
{
    QFETCH(float, maxX);
    QFETCH(double, cell);
    const LayoutGrid grid(0.0f, 0.0f, maxX, 10.0f, cell, 0);
    QVERIFY(!grid.isValid());
    QVERIFY(grid.cells.empty());
    QVERIFY(!grid.inside(0, 0));
}

void TestLayoutGrid::segmentVisitsEveryCellItCrosses_data()
{
    QTest::addColumn<QVector2D>("a");
    QTest::addColumn<QVector2D>("b");
    QTest::newRow("shallow") << QVector2D(0.3f, 0.4f) << QVector2D(9.7f, 2.9f);
    QTest::newRow("steep, backwards") << QVector2D(8.2f, 9.1f) << QVector2D(7.1f, 0.2f);
    QTest::newRow("through corners") << QVector2D(1.0f, 1.0f) << QVector2D(7.0f, 7.0f);
    QTest::newRow("a point") << QVector2D(4.5f, 4.5f) << QVector2D(4.5f, 4.5f);
}

void TestLayoutGrid::segmentVisitsEveryCellItCrosses()
{
    QFETCH(QVector2D, a);
    QFETCH(QVector2D, b);
    const LayoutGrid grid(0.0f, 0.0f, 10.0f, 10.0f, 1.0, 0);
    std::set<std::pair<int, int>> visited;
    grid.forEachCellOnSegment(a, b, [&](int x, int y) { visited.insert({x, y}); });
    // Dense samples find the cells the segment passes through.
    for (int k = 0; k <= 10000; ++k) {
        const QVector2D p = a + (b - a) * (float(k) / 10000.0f);
        QVERIFY2(visited.count({grid.cellX(p.x()), grid.cellY(p.y())}), qPrintable(QString("sample %1").arg(k)));
    }
    // Neighbouring cells of the line share an edge: no flood slips across.
    for (const auto& c : visited) {
        bool joined = visited.size() == 1;
        for (const auto& d : {std::make_pair(1, 0), std::make_pair(-1, 0), std::make_pair(0, 1), std::make_pair(0, -1)})
            joined = joined || visited.count({c.first + d.first, c.second + d.second});
        QVERIFY(joined);
    }
}

void TestLayoutGrid::segmentsFarOutsideVisitNothing()
{
    const LayoutGrid grid(0.0f, 0.0f, 10.0f, 10.0f, 1.0, 0);
    int visits = 0;
    auto count = [&visits](int, int) { ++visits; };
    grid.forEachCellOnSegment(QVector2D(1e30f, 5), QVector2D(2e30f, 5), count);
    grid.forEachCellOnSegment(QVector2D(std::numeric_limits<float>::quiet_NaN(), 1), QVector2D(3, 3), count);
    QCOMPARE(visits, 0);
    // A long segment across the grid visits only the cells inside.
    grid.forEachCellOnSegment(QVector2D(-1e7f, 5.5f), QVector2D(1e7f, 5.5f), count);
    QCOMPARE(visits, grid.nx);
}

QTEST_GUILESS_MAIN(TestLayoutGrid)
#include "tst_LayoutGrid.moc"
