/*
 * Runs the determination of support points on small generated meshes and checks its column grid,
 * its points and low points, and how it behaves under locking and cancelling. Each test builds its
 * mesh with load() and hands the model to a determination of its own, either through setup(), when
 * the grid is enough, or through determine(), when points are needed. The results are then read
 * back from the grid, the point list and the low point list. The parameters live in a singleton,
 * so init() sets them again before each test.
 */
#include <QtTest>

#include <atomic>
#include <thread>

#include "autosupport/DetermineSupPnt.h"
#include "core/Model.h"
#include "jobs/Job.h"
#include "support/AutoSupportScene.h"
#include "support/OverhangModels.h"
#include "support/SupportPara.h"

using namespace OverhangModels;

// The fixture owns the model, while the determinations are locals of the tests. They are gone by
// the time cleanup() deletes the model they were set up with.
class TestDetermineSupPnt : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridPrimitives();
    void flatBlockColumnHasThreeIntervals();
    void pointsCoverEveryOverhang_data();
    void pointsCoverEveryOverhang();
    void lowPointsFoundOnceEach_data();
    void lowPointsFoundOnceEach();
    void gapsBetweenLayersStopWhereTheLowerLayerEnds();
    void aLipHangingBelowTheNextScaleGetsItsOwnPoint();
    void repeatedRunsGiveTheSamePoints();
    void reuseKeepsOneSetOfIntervals();
    void renderReaderSkipsWhileGridIsRebuilt();
    void cancelledRunStaysInvalid();

private:
    Model* load(const TriangleList& triangles);
    Model* model = nullptr;
};

// Qt Test calls this before every test and every data row, which undoes the density that some
// tests change in the shared SupportPara.
void TestDetermineSupPnt::init()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportDensity = 100;
    para->supportMiddleDiameter = 1.0;
    para->autoSupportAngle = 45;
    para->supportTipUpDiameter = 0.4;
    para->supportLengthMin = 1.0;
}

// This also runs after a failed check, since the QVERIFY macros just return from the test. The
// null pointer makes the delete in the next load() do nothing.
void TestDetermineSupPnt::cleanup()
{
    delete model;
    model = nullptr;
}

// The returned model stays with the fixture: the next load() or cleanup() deletes it, so callers
// neither delete it nor use it after that.
Model* TestDetermineSupPnt::load(const TriangleList& triangles)
{
    delete model;
    model = makeModel(triangles);
    return model;
}

void TestDetermineSupPnt::gridPrimitives()
{
    DetermineSupPnt det;
    det.setup(load(MeshGenerators::cube(QVector3D(0, 0, 0), 10)), false, nullptr);
    const SupPntGrid& g = *det.grid();
    // A column without crossings answers -1, so callers must check the index before using it.
    QCOMPARE(findCrossingIndex(SupPntCell(), 1.0f, 1.0f), -1);

    const int centre = g.cellIndexOf(5, 5);
    const SupPntCell& column = g.cells[size_t(centre)];
    QCOMPARE(column.crossings.size(), size_t(3));
    // The height where the first interval ends borders on the second one too, so either index is
    // accepted.
    const int atBoundary = findCrossingIndex(column, column.crossings[0].zHigh, column.crossings[0].zHigh);
    QVERIFY(atBoundary == 0 || atBoundary == 1);

    std::vector<int> offsets;
    // Offsets are steps in the flat cell array, in ascending order: one step in y is 1, one step
    // in x is countY. Radius 1 gives all eight neighbours, diagonals included, and leaves out the
    // cell itself.
    det.diskOffsets(offsets, 1);
    const int n = g.countY;
    QCOMPARE(offsets, (std::vector<int>{-n - 1, -n, -n + 1, -1, 1, n - 1, n, n + 1}));
    det.diskOffsets(offsets, 2);
    // 20 fits a 5 x 5 square without its centre and its four corners: 25 - 1 - 4.
    QCOMPARE(offsets.size(), size_t(20));
    // The vector still holds the 20 offsets of the call before, so this also shows that old
    // content is dropped.
    det.diskOffsets(offsets, 0);
    QVERIFY(offsets.empty());

    // A seed without links: the region is the seed alone, and mask 0
    // changes no flag.
    std::vector<int> window;
    det.diskOffsets(window, 3);
    const int corner = g.cellIndexOf(0.05f, 0.05f);
    DetermineSupPntData& d = det.data();
    // The region spreads along links, not merely to cells inside the window. With every link at -1
    // it cannot leave the corner, although the window offers more cells.
    for (int& link : d.crossing(corner, 0).links)
        link = -1;
    const uint32_t flags = d.crossing(corner, 0).flags;
    det.markRegion(corner, 0, window, 0, false, false, false);
    QCOMPARE(d.regionCells, std::vector<int>{corner});
    QCOMPARE(d.crossing(corner, 0).flags, flags);
}

void TestDetermineSupPnt::flatBlockColumnHasThreeIntervals()
{
    DetermineSupPnt det;
    det.setup(load(MeshGenerators::cube(QVector3D(0, 0, 0), 10)), false, nullptr);
    const SupPntGrid& g = *det.grid();
    const std::vector<SupPntCrossing>& c = g.cells[size_t(g.cellIndexOf(5, 5))].crossings;
    // Going up through the middle of the block, the first interval ends at the bottom face (z 0),
    // the second at the top face (z 10), and the third in the open, 5 above the block.
    QCOMPARE(c.size(), size_t(3));
    QCOMPARE(int(c[0].kind), int(Underside));
    QCOMPARE(c[0].zLow, -5.0f);
    QCOMPARE(c[0].zHigh, 0.0f);
    QVERIFY(c[0].flags & CrossingFlag::Overhang);
    // The column lies well inside the block, so all eight neighbours carry on the same underside.
    QCOMPARE(c[0].linkCount, uint8_t(8));
    QCOMPARE(int(c[1].kind), int(Topside));
    QCOMPARE(c[1].zHigh, 10.0f);
    QCOMPARE(int(c[2].kind), int(Underside));
    // The whole flag word is compared: the open space above the block must not count as an
    // overhang as well.
    QCOMPARE(c[2].flags, uint32_t(CrossingFlag::CeilingGap));
    QCOMPARE(c[2].zHigh, 15.0f);
    // Columns beside the block see nothing.
    QVERIFY(g.cells[size_t(g.cellIndexOf(-0.5f, 5))].crossings.empty());
}

// The shape number selects the mesh in the test: 0 the T, 1 the sphere, 2 the ledge. The ledge
// angle matters for shape 2 alone.
void TestDetermineSupPnt::pointsCoverEveryOverhang_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("ledgeAngle");
    QTest::newRow("T shape") << 0 << 100.0 << 0.0;
    QTest::newRow("T shape, sparse") << 0 << 50.0 << 0.0;
    QTest::newRow("sphere") << 1 << 100.0 << 0.0;
    QTest::newRow("flat ledge") << 2 << 100.0 << 0.0;
    QTest::newRow("ledge 20 degrees") << 2 << 100.0 << 20.0;
    QTest::newRow("ledge 40 degrees") << 2 << 100.0 << 40.0;
    QTest::newRow("ledge 60 degrees, no overhang") << 2 << 100.0 << 60.0;
}

void TestDetermineSupPnt::pointsCoverEveryOverhang()
{
    QFETCH(int, shape);
    QFETCH(double, density);
    QFETCH(double, ledgeAngle);
    SupportPara::getInstance()->supportDensity = density;
    const TriangleList triangles = shape == 0   ? tShape()
                                   : shape == 1 ? MeshGenerators::sphere(5, 24, 48, QVector3D(0, 0, 6))
                                                : ledge(ledgeAngle);
    DetermineSupPnt det;
    det.determine(load(triangles), false, nullptr, 0, 50);
    QVERIFY(det.isValid());
    const float spacing = det.data().spacing;
    const std::vector<SupPntRecord>& points = det.points();
    QVERIFY(!points.empty());

    for (const SupPntRecord& r : points) {
        QVERIFY2(r.normal.z() < 0.0f, "a point on an upward face");
        // A support comes from below, so the spot 0.05 under each point has to be outside the
        // material.
        const QVector3D below = r.point - QVector3D(0, 0, 0.05f);
        if (insideSolid(triangles, below))
            QFAIL(qPrintable(QString("point (%1, %2, %3) lies inside material")
                                 .arg(r.point.x()).arg(r.point.y()).arg(r.point.z())));
    }
    // The spacing is measured in plan, as the grid measures it; a point
    // serves a spot no more than the spacing above or below it. The
    // threshold of the determination is the support angle plus 0.1. Points
    // keep off steep walls and overhang borders are served by patch
    // centres, so spots in the corners where a wall meets a border may lie
    // a little farther off.
    const std::vector<QVector3D> spots = overhangSamples(triangles, 45.1, 0.25f);
    int served = 0;
    for (const QVector3D& spot : spots) {
        // If no point lies within the height band, this start value remains and the spot fails as
        // too far away.
        float nearest = 1e9f;
        for (const SupPntRecord& r : points)
            if (std::fabs(r.point.z() - spot.z()) <= spacing)
                nearest = std::min(nearest, (r.point.toVector2D() - spot.toVector2D()).length());
        // There are three outcomes. With a spacing of 2, a spot 1.9 away is served, one 2.5 away
        // is tolerated but not counted, and one 3.1 away fails the test at once.
        if (nearest <= spacing)
            ++served;
        else if (nearest > 1.5f * spacing)
            QFAIL(qPrintable(QString("overhang spot (%1, %2, %3) is %4 from the nearest point, spacing %5")
                                 .arg(spot.x()).arg(spot.y()).arg(spot.z()).arg(nearest).arg(spacing)));
    }
    // Of 200 spots, at most 4 may be left unserved. Without any spots the check holds as 0 >= 0,
    // so the earlier check that points exist still matters.
    QVERIFY2(served >= 0.98 * double(spots.size()),
             qPrintable(QString("%1 of %2 overhang spots within the spacing").arg(served).arg(spots.size())));
}

void TestDetermineSupPnt::lowPointsFoundOnceEach_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("four spikes") << 0;
    QTest::newRow("sphere") << 1;
}

void TestDetermineSupPnt::lowPointsFoundOnceEach()
{
    QFETCH(int, shape);
    TriangleList triangles;
    std::vector<QVector3D> expected;
    if (shape == 0) {
        const SpikePlate plate = spikePlate({{{3, 3}, 2.0f}, {{8, 3}, 3.0f}, {{3, 8}, 1.5f}, {{8, 9}, 4.0f}});
        triangles = plate.triangles;
        expected = plate.tips;
    } else {
        triangles = MeshGenerators::sphere(5, 24, 48, QVector3D(0, 0, 6));
        // The sphere has radius 5 around z 6, so its lowest vertex is at z 1. Many triangles meet
        // there, yet it must be reported once.
        expected = {QVector3D(0, 0, 1)};
    }
    DetermineSupPnt det;
    det.determine(load(triangles), false, nullptr, 0, 50);
    const std::vector<QVector3D>& found = det.lowPoints();
    // Equal sizes rule out extra low points; the loop below then rules out missing and doubled
    // ones.
    QCOMPARE(found.size(), expected.size());
    for (const QVector3D& tip : expected) {
        const auto count = std::count_if(found.begin(), found.end(),
                                         [&](const QVector3D& p) { return (p - tip).length() < 1e-4f; });
        QVERIFY2(count == 1, qPrintable(QString("tip (%1, %2, %3) found %4 times")
                                            .arg(tip.x()).arg(tip.y()).arg(tip.z()).arg(count)));
        // A lower point close by may stand in for the low point's own.
        const bool supported = std::any_of(det.points().begin(), det.points().end(),
                                           [&](const SupPntRecord& r) { return (r.point - tip).length() < 0.2f; });
        QVERIFY(supported);
    }
}

// A wall 1 wide and 3 high with a shelf 0.3 long at its foot and a roof 9
// long at its top, 6 deep: between shelf and roof lies a gap 1 high; beyond
// the shelf the roof hangs over the plate.
static TriangleList wallWithShelfAndRoof()
{
    const std::vector<QVector2D> profile{{0, 0}, {1.3f, 0}, {1.3f, 1}, {1, 1}, {1, 2}, {10, 2}, {10, 3}, {0, 3}};
    // The outline is concave, so it is handed over as three convex pieces: shelf, wall and roof.
    // Neighbouring pieces share a whole edge, such as (1, 2) to (0, 3) between wall and roof.
    return AutoSupportScene::extrudePieces(profile,
                                           {{{0, 0}, {1.3f, 0}, {1.3f, 1}, {1, 1}},
                                            {{0, 0}, {1, 1}, {1, 2}, {0, 3}},
                                            {{1, 2}, {10, 2}, {10, 3}, {0, 3}}},
                                           0, 6);
}

void TestDetermineSupPnt::gapsBetweenLayersStopWhereTheLowerLayerEnds()
{
    DetermineSupPnt det;
    det.determine(load(wallWithShelfAndRoof()), false, nullptr, 0, 0);
    const SupPntGrid& g = *det.grid();
    // The gap over the shelf is marked; the roof's underside over the plate,
    // the lowest interval of its column, never is.
    const SupPntCell& overShelf = g.cells[size_t(g.cellIndexOf(1.15f, 3))];
    // At x 1.15 the column meets the shelf at z 0 and 1 and the roof at z 2 and 3. Index 2 is
    // therefore the interval that ends at the roof's underside.
    QVERIFY(overShelf.crossings.size() > 3);
    QCOMPARE(int(overShelf.crossings[2].kind), int(Underside));
    QVERIFY(overShelf.crossings[2].flags & CrossingFlag::Sandwiched);
    // Counts the columns really checked, so that the loop cannot pass by skipping them all.
    int floorUndersides = 0;
    for (const SupPntCell& cell : g.cells) {
        if (cell.crossings.empty() || cell.crossings.front().kind != Underside
            || (cell.crossings.front().flags & CrossingFlag::CeilingGap))
            continue;
        ++floorUndersides;
        QVERIFY2(!(cell.crossings.front().flags & CrossingFlag::Sandwiched),
                 qPrintable(QString("at %1, %2").arg(cell.crossings.front().point.x()).arg(cell.crossings.front().point.y())));
    }
    QVERIFY(floorUndersides > 0);
}

// Two slabs 1 thick, 3 deep, that overlap like scales, their undersides
// falling towards +x: the lower end of the first (x 3, z 10.6) hangs 0.09
// below the second just beyond it, whose own lower end (x 4, z 10.5) lies
// 1 away. Sliced, the first slab's end starts in mid-air: the point at the
// second slab's end does not hold it.
void TestDetermineSupPnt::aLipHangingBelowTheNextScaleGetsItsOwnPoint()
{
    // Points lie farther apart at this density than at 100, so the one at x 4 could more easily be
    // taken to cover the lip at x 3.
    SupportPara::getInstance()->supportDensity = 50;
    // The pair after the profile is the middle of its four corners: x 1.5 and z 45 / 4 = 11.25.
    TriangleList triangles = extrudeProfile({{0, 10.9f}, {3, 10.6f}, {3, 11.6f}, {0, 11.9f}}, {1.5f, 11.25f}, 0, 3);
    const TriangleList next =
        extrudeProfile({{2.8f, 10.73f}, {4, 10.5f}, {4, 11.5f}, {2.8f, 11.73f}}, {3.4f, 11.115f}, 0, 3);
    triangles.insert(triangles.end(), next.begin(), next.end());
    DetermineSupPnt det;
    det.determine(load(triangles), false, nullptr, 0, 0);
    const std::vector<SupPntRecord>& points = det.points();
    // A point on the surface itself: the second slab's underside lies only
    // 0.09 above the lip.
    auto near = [&](float x, float z) {
        // The height tolerance of 0.03 is below the 0.09 between the slabs, so a point on the
        // second slab cannot pass for one on the lip. On the first slab it still allows 0.3 back
        // from the end, where the underside is at 10.63. The depth y is ignored.
        return std::any_of(points.begin(), points.end(), [&](const SupPntRecord& r) {
            return std::fabs(r.point.x() - x) < 0.3f && std::fabs(r.point.z() - z) < 0.03f;
        });
    };
    QVERIFY2(near(4.0f, 10.5f), "the second slab's end has no point");
    QVERIFY2(near(3.0f, 10.6f), "the lip of the first slab has no point");
}

void TestDetermineSupPnt::repeatedRunsGiveTheSamePoints()
{
    const SpikePlate plate = spikePlate({{{2, 2}, 2.0f}, {{5, 2}, 2.5f}, {{8, 2}, 3.0f}, {{2, 6}, 1.0f},
                                         {{5, 6}, 1.5f}, {{8, 6}, 2.0f}, {{2, 9}, 3.5f}, {{9, 9}, 1.0f}});
    load(plate.triangles);
    std::vector<QVector3D> firstLow;
    std::vector<QVector3D> firstPoints;
    for (int run = 0; run < 4; ++run) {
        // A new determination for each run over the same model, so nothing carries over from the
        // run before.
        DetermineSupPnt det;
        det.determine(model, false, nullptr, 0, 50);
        std::vector<QVector3D> points;
        for (const SupPntRecord& r : det.points())
            points.push_back(r.point);
        if (run == 0) {
            firstLow = det.lowPoints();
            firstPoints = points;
            QCOMPARE(firstLow.size(), plate.tips.size());
            continue;
        }
        // The lists are compared element by element, so the order has to repeat too, not just the
        // set of points.
        QCOMPARE(det.lowPoints(), firstLow);
        QCOMPARE(points, firstPoints);
    }
}

void TestDetermineSupPnt::reuseKeepsOneSetOfIntervals()
{
    DetermineSupPnt det;
    det.determine(load(tShape()), false, nullptr, 0, 50);
    // Reads the grid at the time of the call, so the same lambda counts afresh after the second
    // run.
    auto intervalCount = [&det] {
        size_t n = 0;
        for (const SupPntCell& cell : det.grid()->cells)
            n += cell.crossings.size();
        return n;
    };
    const size_t intervals = intervalCount();
    const std::vector<QVector3D> low = det.lowPoints();
    const size_t pointCount = det.points().size();
    // Passes the member instead of calling load(), which would delete the model this determination
    // already worked on. Had the second run added its intervals to the existing ones, the count
    // would have grown.
    det.determine(model, true, nullptr, 0, 50);
    QCOMPARE(intervalCount(), intervals);
    QCOMPARE(det.lowPoints(), low);
    QCOMPARE(det.points().size(), pointCount);
}

void TestDetermineSupPnt::renderReaderSkipsWhileGridIsRebuilt()
{
    DetermineSupPnt det;
    det.setup(load(tShape()), false, nullptr);
    // The count is above 0 while nobody holds the lock, so the 0 further down can only come from
    // the lock.
    QVERIFY(det.pointCount() > 0);
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    // The lock is held by another thread, as it would be during a rebuild. The two flags order the
    // steps: the count is read after the lock is taken, and the lock is released after the count
    // is read.
    std::thread rebuilder([&] {
        det.data().gridLock.lockForWrite();
        locked = true;
        while (!release)
            std::this_thread::yield();
        det.data().gridLock.unlock();
    });
    while (!locked)
        std::this_thread::yield();
    // The reader must return 0 at once instead of waiting: release is set only after this line, so
    // a blocking call would hang the test.
    QCOMPARE(det.pointCount(), 0);
    release = true;
    // Once the thread has been joined the lock is surely free, and the count must be back.
    rebuilder.join();
    QVERIFY(det.pointCount() > 0);

    // The rebuilding thread itself still queries the grid.
    DetermineSupPntData::WriteScope rebuilding(det.data());
    int cell = -1, index = -1;
    QVERIFY(det.locateCrossing(QVector3D(5, 3, 11), cell, index));
}

void TestDetermineSupPnt::cancelledRunStaysInvalid()
{
    Job job;
    // Set before the run starts, so the result does not depend on timing.
    job.cancelRequested = true;
    DetermineSupPnt det;
    det.determine(load(tShape()), false, &job, 0, 50);
    // A cancelled run must not look like a finished one that found nothing: it is invalid, its
    // points are marked stale, and the list is empty.
    QVERIFY(!det.isValid());
    QVERIFY(det.data().pointsStale);
    QVERIFY(det.points().empty());
}

// The test class is declared in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestDetermineSupPnt)
#include "tst_DetermineSupPnt.moc"
