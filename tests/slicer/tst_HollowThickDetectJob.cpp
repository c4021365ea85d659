/*
 * Checks the measuring of wall thickness on a layer's contours by means of a grid of cells. setup
 * picks the cell size and the search rings and zeroes the grid; measureContour then works on one
 * contour, with the nesting of all of them at hand, and reports the range of cells it used. The
 * caller clears that range with clearCells, so one grid can serve contour after contour without
 * being wiped whole. Contours that are not measured must leave the grid at zero by themselves.
 */
#include "core/Box2f.h"
#include "geometry/ContourNesting.h"
#include "slicer/HollowThickDetectJob.h"

#include <QtTest>

#include <algorithm>

namespace {

using Contour = std::vector<QVector2D>;

// Runs counter-clockwise with y up, as outer contours do here; holes are passed with clockwise
// set.
Contour centredSquare(float cx, float cy, float side, bool clockwise = false)
{
    const float h = side / 2;
    Contour c{{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
    if (clockwise)
        std::reverse(c.begin(), c.end());
    return c;
}

Contour cornerRectangle(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// What measureContour hands back. notMeasured starts as true, so a test that finds it false knows
// the job has set it.
struct Measure
{
    float thickness = 0;
    bool notMeasured = true;
    int xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// Builds the nesting from the same list that is measured, since index refers to both. The sample
// and work buffers start empty on each call, while job and grid must come from the same setup.
// Cells in the returned range stay filled until the caller clears them.
Measure measure(HollowThickDetectJob& job, ThickDetectGrid& grid, std::vector<Contour> contours, int index)
{
    ContourNesting nesting;
    nesting.build(contours, false, false, {});
    std::vector<HollowThickDetectJob::Sample> outer, holes;
    std::vector<int> work, work2;
    Measure m;
    m.thickness = job.measureContour(contours, index, grid, nesting, m.xMin, m.xMax, m.yMin, m.yMax, outer, holes,
                                     work, work2, m.notMeasured);
    return m;
}

bool allZero(const ThickDetectGrid& grid)
{
    return std::all_of(grid.data.begin(), grid.data.end(), [](uint8_t b) { return b == 0; });
}

} // namespace

class tst_HollowThickDetectJob : public QObject
{
    Q_OBJECT
private slots:
    void setupSizesCellsAndRings();
    void wallThickness_data();
    void wallThickness();
    void narrowContoursLeaveTheGridAlone_data();
    void narrowContoursLeaveTheGridAlone();
    void holeIsNotMeasured();
    void clearCellsIncludesBothEnds();
};

void tst_HollowThickDetectJob::setupSizesCellsAndRings()
{
    HollowThickDetectJob job;
    QCOMPARE(job.name, QStringLiteral("hollowThickDetectJob"));
    ThickDetectGrid grid;
    job.setup(Box2f::fromExtents(-5, 5, -5, 5), 10.0f, grid);
    // The element extent rules: 10 mm / 60.
    QVERIFY(std::fabs(job.cell - 10.0 / 60.0) < 1e-9);
    QVERIFY(std::fabs(job.step - 0.99 * job.cell) < 1e-12);
    QCOMPARE(job.rings.front(), std::vector<int>{0});
    QCOMPARE(job.ringRadii.front(), float(job.cell * 0.5));
    QCOMPARE(job.rings.size(), job.ringRadii.size());
    // Radii must grow strictly, so going through the rings in order means going outwards.
    for (size_t k = 1; k < job.ringRadii.size(); ++k)
        QVERIFY(job.ringRadii[k] > job.ringRadii[k - 1]);
    // The last ring reaches past half the extent.
    QVERIFY(job.ringRadii.back() >= 5.0f);
    QVERIFY(job.margin > 0);
    QCOMPARE(int(grid.data.size()), grid.nx * grid.ny);
    QCOMPARE(int(grid.xs.size()), grid.nx + 1);
    QVERIFY(grid.x0 < -5.1f + float(job.margin * job.cell));
    QVERIFY(allZero(grid));

    // A big area: the cell count rule wins.
    job.setup(Box2f::fromExtents(0, 1000, 0, 1000), 1.0f, grid, 10000);
    QVERIFY(std::fabs(job.cell - 10.0) < 1e-6);
}

void tst_HollowThickDetectJob::wallThickness_data()
{
    QTest::addColumn<QVector<int>>("shape");
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    // 0: solid 10 mm square; 1: tube with a 1 mm wall; 2: 10 x 10 with a 0.6 mm wall
    QTest::newRow("solid square: half its width") << QVector<int>{0} << 5.0f << 5.0f;
    // The wall is (10 - 8) / 2 = 1 thick, and across a corner it measures 1.414. The 8.8 hole
    // leaves 0.6, and 0.85 across the corner.
    QTest::newRow("tube: the wall up to its corner diagonal") << QVector<int>{1} << 1.0f << 1.42f;
    QTest::newRow("thin tube: 0.6 mm wall") << QVector<int>{2} << 0.6f << 0.85f;
}

void tst_HollowThickDetectJob::wallThickness()
{
    QFETCH(QVector<int>, shape);
    QFETCH(float, low);
    QFETCH(float, high);
    HollowThickDetectJob job;
    ThickDetectGrid grid;
    job.setup(Box2f::fromExtents(-5, 5, -5, 5), 10.0f, grid);
    std::vector<Contour> contours{centredSquare(0, 0, 10)};
    if (shape[0] == 1)
        contours.push_back(centredSquare(0, 0, 8, true));
    if (shape[0] == 2)
        contours.push_back(centredSquare(0, 0, 8.8f, true));
    const Measure m = measure(job, grid, contours, 0);
    QVERIFY(!m.notMeasured);
    const float cell = float(job.cell);
    // The grid resolves no finer than a cell, here 1/6 mm, so the solid square may come out
    // between about 4.83 and 5.17.
    QVERIFY2(m.thickness >= low - cell && m.thickness <= high + cell, qPrintable(QString::number(m.thickness)));
    // Zeroing only the reported range must leave the whole grid at zero, which shows that no cell
    // outside it was written.
    HollowThickDetectJob::clearCells(grid, m.xMin, m.xMax, m.yMin, m.yMax);
    QVERIFY(allZero(grid));
}

void tst_HollowThickDetectJob::narrowContoursLeaveTheGridAlone_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("expectedCells");
    // The thickness is then a fixed share of the cell instead of a measurement: with 0.1 mm cells,
    // a width of 0.05 gives 0.05 mm and a width of 0.15 gives 0.1 mm.
    QTest::newRow("narrower than a cell") << 0.05f << 0.5f;
    QTest::newRow("narrower than two cells") << 0.15f << 1.0f;
}

void tst_HollowThickDetectJob::narrowContoursLeaveTheGridAlone()
{
    QFETCH(float, width);
    QFETCH(float, expectedCells);
    HollowThickDetectJob job;
    ThickDetectGrid grid;
    // A tiny extent and a small area: the cell is 0.1 mm.
    job.setup(Box2f::fromExtents(0, 1, 0, 1), 0.2f, grid, 100);
    QVERIFY(std::fabs(job.cell - 0.1) < 1e-6);
    const Measure m = measure(job, grid, {cornerRectangle(0.2f, 0.2f, 0.2f + width, 0.8f)}, 0);
    QVERIFY(m.notMeasured);
    QCOMPARE(m.thickness, float(job.cell * expectedCells));
    // There is no clearCells before this check, because a contour that is not measured must not
    // touch the grid.
    QVERIFY(allZero(grid));
}

void tst_HollowThickDetectJob::holeIsNotMeasured()
{
    HollowThickDetectJob job;
    ThickDetectGrid grid;
    job.setup(Box2f::fromExtents(-5, 5, -5, 5), 10.0f, grid);
    // Index 1 is the hole. The wall is measured from the outer contour, so the hole reports 0 and
    // notMeasured.
    const Measure m = measure(job, grid, {centredSquare(0, 0, 10), centredSquare(0, 0, 8, true)}, 1);
    QVERIFY(m.notMeasured);
    QCOMPARE(m.thickness, 0.0f);
    QVERIFY(allZero(grid));
}

void tst_HollowThickDetectJob::clearCellsIncludesBothEnds()
{
    ThickDetectGrid grid;
    grid.nx = 4;
    grid.ny = 3;
    grid.data.assign(12, 7);
    // Columns 1..2 by rows 0..1 make four cells; (2, 1) is the far corner inside and (2, 2) lies
    // just beyond.
    HollowThickDetectJob::clearCells(grid, 1, 2, 0, 1);
    QCOMPARE(int(std::count(grid.data.begin(), grid.data.end(), 0)), 4);
    QCOMPARE(grid.data[size_t(grid.index(2, 1))], uint8_t(0));
    QCOMPARE(grid.data[size_t(grid.index(2, 2))], uint8_t(7));
    // xMin above xMax is an empty range and clears nothing, so the count stays at four.
    HollowThickDetectJob::clearCells(grid, 3, 2, 0, 2);
    QCOMPARE(int(std::count(grid.data.begin(), grid.data.end(), 0)), 4);
}

QTEST_APPLESS_MAIN(tst_HollowThickDetectJob)
#include "tst_HollowThickDetectJob.moc"
