/*
 * Checks how outlines become segments and how these become flagged triangles. The first tests run
 * the whole way: the intake fills segPnts, its pairs become constraint edges, the Delaunay step
 * makes triangles and run flags them, after which areas and counts per flag are compared. The
 * later ones stop after the intake and look at the segments and split points. Integer outlines are
 * in grid units, while float outlines are multiplied by the scale given to the constructor.
 */
#include <QRandomGenerator>
#include <QTest>
#include <QVector2D>

#include <cmath>
#include <limits>
#include <set>

#include "core/printerHelper.h"
#include "geometry/Triangulate.h"
#include "support/TestShapes.h"
#include "support/ClipperReference.h"
#include "support/IntPathMetaType.h"

using IntPath = std::vector<Vec2i>;
using IntPaths = std::vector<IntPath>;
using Path = std::vector<QVector2D>;

using TestShapes::rect;
using TestShapes::reversed;

namespace {

// Runs the caller protocol on integer outlines: intake, constraint edges,
// Delaunay, run.
void triangulateInt(Triangulate& tr, const IntPaths& paths)
{
    // Lets a test call this again on the same object without edges and triangles of the outlines
    // before.
    tr.clear();
    tr.preprocessIntPaths(paths, true);
    // segPnts is a flat list in which two points in a row are one segment.
    for (size_t k = 0; k + 1 < tr.segPnts.size(); k += 2) {
        int i = 0;
        int j = 0;
        tr.delaunay->addEdgePnts(tr.segPnts[k], tr.segPnts[k + 1], i, j);
        // Both ends can come back as the same point index. Such an edge has no length and must not
        // become a constraint.
        if (i != j)
            tr.constraintEdges.insert(printerHelper::edgeKey(i, j));
    }
    // The points and constraint edges have to be complete by now, since run works on the finished
    // triangles.
    tr.delaunay->triangulate();
    tr.run();
}

// Sums the signed areas, in square grid units, of the triangles whose flag is in the mask. A
// triangle wound clockwise counts as negative, so wrong winding shows up as a wrong area.
double maskArea(const Triangulate& tr, int mask, int* count = nullptr)
{
    std::vector<Vec2i> pts;
    tr.getTriIntPnts(mask, pts);
    double area = 0.0;
    // Three points in a row make one triangle.
    for (size_t k = 0; k + 2 < pts.size(); k += 3) {
        const Vec2i& a = pts[k];
        const Vec2i& b = pts[k + 1];
        const Vec2i& c = pts[k + 2];
        // One factor of each product is a double, so the products cannot overflow an int. For
        // (0,0), (100,0), (100,100) this adds 0.5 * (100 * 100 - 0 * 100) = 5000.
        area += 0.5 * (double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
    }
    if (count)
        *count = int(pts.size() / 3);
    return area;
}

// Gathers the distinct end points. The set tells whether a point occurs, not how many segments end
// there.
std::set<std::pair<int, int>> segmentEnds(const std::vector<Vec2i>& segPnts)
{
    std::set<std::pair<int, int>> ends;
    for (const Vec2i& p : segPnts)
        ends.insert({p.x, p.y});
    return ends;
}

} // namespace

class TestTriangulate : public QObject
{
    Q_OBJECT
private slots:
    void coversEvenOddArea_data();
    void coversEvenOddArea();
    void squareRegions();
    void squareWithHoleAndIsland();
    void overlappingSquaresFlagOverlapAsHole();
    void floatOutlinesWithHole();
    void collapsedEdgeIsNeverInserted();
    void resultPointsAreGridOverScale();

    void crossingSquaresGiveTwelveSegments();
    void manyCrossingsLeaveNoCrossing();
    void vertexOnEdgeSplitsIt();
    void crossingRoundsHalfAwayFromZero_data();
    void crossingRoundsHalfAwayFromZero();
    void collinearOverlapListsSharedPartTwice();
    void pairIntakeIgnoresUnpairedPoint();
    void collapsedFloatPathGivesNoSegment();
    void unusableFloatPointsAreDropped();
    void intakeGivesWhatTheFullSplitterGives_data();
    void intakeGivesWhatTheFullSplitterGives();
};

void TestTriangulate::coversEvenOddArea_data()
{
    QTest::addColumn<IntPaths>("paths");
    QTest::newRow("square") << IntPaths{rect(0, 0, 100, 100)};
    // The same area is expected as for the row above, so the direction of an outline must not
    // matter.
    QTest::newRow("clockwise square") << IntPaths{reversed(rect(0, 0, 100, 100))};
    QTest::newRow("square with hole") << IntPaths{rect(0, 0, 100, 100), reversed(rect(25, 25, 75, 75))};
    QTest::newRow("island in hole")
        << IntPaths{rect(0, 0, 300, 300), reversed(rect(50, 50, 250, 250)), rect(100, 100, 200, 200)};
    QTest::newRow("holes sharing an edge")
        << IntPaths{rect(0, 0, 1000, 1000), reversed(rect(200, 200, 500, 800)), reversed(rect(500, 200, 800, 800))};
    QTest::newRow("holes touching at a corner")
        << IntPaths{rect(0, 0, 1000, 1000), reversed(rect(100, 100, 500, 500)), reversed(rect(500, 500, 900, 900))};
    QTest::newRow("hole touching the outline")
        << IntPaths{rect(0, 0, 1000, 1000), reversed(IntPath{{0, 500}, {300, 200}, {300, 800}})};
    QTest::newRow("collinear runs")
        << IntPaths{{{0, 0}, {100, 0}, {200, 0}, {300, 0}, {300, 100}, {300, 200}, {150, 200}, {0, 200}, {0, 100}}};
    QTest::newRow("comb")
        << IntPaths{{{0, 0}, {700, 0}, {700, 400}, {600, 400}, {600, 100}, {500, 100}, {500, 400}, {400, 400},
                     {400, 100}, {300, 100}, {300, 400}, {200, 400}, {200, 100}, {100, 100}, {100, 400}, {0, 400}}};
    QTest::newRow("spiral")
        << IntPaths{{{0, 0}, {500, 0}, {500, 500}, {100, 500}, {100, 200}, {300, 200}, {300, 300}, {200, 300},
                     {200, 400}, {400, 400}, {400, 100}, {0, 100}}};
    // The overlap is covered twice and so counts as empty under the even-odd rule: 2 * (10000 -
    // 2500) = 15000.
    QTest::newRow("overlapping squares") << IntPaths{rect(0, 0, 100, 100), rect(50, 50, 150, 150)};
    // The two diagonals cross at (100, 100), which is a corner of no outline and has to be added
    // by the intake.
    QTest::newRow("bow tie") << IntPaths{{{0, 0}, {200, 200}, {200, 0}, {0, 200}}};
    QTest::newRow("star")
        << IntPaths{{{0, 0}, {600, 300}, {0, 600}, {300, 0}, {600, 600}, {150, 800}, {450, 800}, {600, 0}, {0, 300}}};
}

void TestTriangulate::coversEvenOddArea()
{
    QFETCH(IntPaths, paths);
    Triangulate tr;
    triangulateInt(tr, paths);
    const double expected = ClipperReference::evenOddArea(paths);
    const double area = maskArea(tr, TriangulateTri::Solid);
    // The tolerance is far below the smallest grid triangle, whose area is 0.5: for an area of
    // 1000000 it is 0.001. A single wrongly flagged triangle is therefore enough to fail.
    QVERIFY2(std::fabs(area - expected) <= 1e-9 * expected,
             qPrintable(QStringLiteral("area %1 expected %2").arg(area).arg(expected)));
    // Solid and hole triangles never overlap: together they fill the union.
    const double all = maskArea(tr, TriangulateTri::Solid | TriangulateTri::Hole | TriangulateTri::Outside);
    // With Outside in the mask the sum is the whole square the Delaunay step works in, so a gap or
    // an overlap anywhere changes it. Casting before subtracting keeps a wide square from
    // overflowing an int.
    const double side = double(tr.delaunay->squareXmax) - tr.delaunay->squareXmin;
    QCOMPARE(all, side * side);
    // A triangle of no area would be missed by the sums above, so the flags are looked at one by
    // one.
    for (const TriangulateTri& t : tr.triangles())
        QVERIFY(t.flag != TriangulateTri::Unvisited);
}

void TestTriangulate::squareRegions()
{
    Triangulate tr;
    triangulateInt(tr, {rect(0, 0, 100, 100)});
    int solid = 0;
    QCOMPARE(maskArea(tr, 4, &solid), 10000.0);
    QCOMPARE(solid, 2);
    int outside = 0;
    maskArea(tr, 1, &outside);
    // The four corners and the four of the surrounding square give 2 * 8 - 2 - 4 = 10 triangles: 2
    // inside and 8 outside.
    QCOMPARE(outside, 8);
}

void TestTriangulate::squareWithHoleAndIsland()
{
    Triangulate tr;
    // Both squares run the same way round, so the inner one is a hole by nesting and not by its
    // direction.
    triangulateInt(tr, {rect(0, 0, 100, 100), rect(25, 25, 75, 75)});
    int solid = 0;
    int hole = 0;
    int both = 0;
    maskArea(tr, 4, &solid);
    QCOMPARE(maskArea(tr, 2, &hole), 2500.0);
    // Mask 6 is 2 and 4 together, so its count must be the sum of the two: 8 + 2.
    maskArea(tr, 6, &both);
    QCOMPARE(solid, 8);
    QCOMPARE(hole, 2);
    QCOMPARE(both, 10);
    // The third square lies inside the hole and is solid again, which adds its 20 * 20 = 400.
    triangulateInt(tr, {rect(0, 0, 100, 100), rect(25, 25, 75, 75), rect(40, 40, 60, 60)});
    QCOMPARE(maskArea(tr, 4), 10000.0 - 2500.0 + 400.0);
}

void TestTriangulate::overlappingSquaresFlagOverlapAsHole()
{
    Triangulate tr;
    triangulateInt(tr, {rect(0, 0, 100, 100), rect(50, 50, 150, 150)});
    // The shared 50 by 50 corner lies inside both squares, and being covered an even number of
    // times makes it a hole.
    QCOMPARE(maskArea(tr, 2), 2500.0);
    QCOMPARE(maskArea(tr, 4), 15000.0);
}

void TestTriangulate::floatOutlinesWithHole()
{
    Triangulate tr(200.0);
    // At a scale of 200 all corners fall on whole grid steps, so the area is exact: 10 * 10 less 4
    // * 4 is 84.
    const Path outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Path hole{{3, 3}, {3, 7}, {7, 7}, {7, 3}};
    tr.triangulatePaths({outer, hole}, true);
    std::vector<QVector2D> pts;
    tr.getTriPnts(4, pts);
    double area = 0.0;
    for (size_t k = 0; k < pts.size(); k += 3)
        area += 0.5 * double((pts[k + 1] - pts[k]).x() * (pts[k + 2] - pts[k]).y()
                             - (pts[k + 1] - pts[k]).y() * (pts[k + 2] - pts[k]).x());
    QCOMPARE(area, 84.0);
}

void TestTriangulate::collapsedEdgeIsNeverInserted()
{
    Triangulate tr(200.0);
    // The second point scales to (0.2, 0.2) and falls on the grid point of the first. The edge
    // between them collapses, leaving the three edges of a triangle.
    tr.triangulatePath({{0, 0}, {0.001f, 0.001f}, {1, 0}, {1, 1}}, true);
    for (int64_t key : tr.constraintEdges) {
        int a = 0;
        int b = 0;
        printerHelper::unpackIntPair(key, a, b);
        QVERIFY(a != b);
    }
    QCOMPARE(tr.constraintEdges.size(), size_t(3));
}

void TestTriangulate::resultPointsAreGridOverScale()
{
    Triangulate tr(200.0);
    // 0.0049 * 200 is 0.98, yet the corner must come out at 0: the fraction is dropped, not
    // rounded to the nearest step, and results are made from grid points rather than from the
    // input.
    tr.triangulatePath({{0.0049f, 0}, {1, 0}, {1, 1}}, true);
    std::vector<QVector2D> pts;
    tr.getTriPnts(4, pts);
    QCOMPARE(pts.size(), size_t(3));
    bool foundOrigin = false;
    for (const QVector2D& p : pts)
        foundOrigin = foundOrigin || (p.x() == 0.0f && p.y() == 0.0f);
    QVERIFY(foundOrigin);
}

void TestTriangulate::intakeGivesWhatTheFullSplitterGives_data()
{
    QTest::addColumn<IntPaths>("paths");
    // Tells whether the full splitter is expected to record a split point for the row.
    QTest::addColumn<bool>("split");
    IntPath circle, inner;
    for (int k = 0; k < 400; ++k) {
        const double a = 2 * M_PI * k / 400;
        circle.push_back(Vec2i(int(std::lround(5000 * std::cos(a))), int(std::lround(5000 * std::sin(a)))));
        // The negated angle makes the inner circle run the other way round from the outer one.
        inner.push_back(Vec2i(int(std::lround(3000 * std::cos(-a))), int(std::lround(3000 * std::sin(-a)))));
    }
    IntPath pinched = rect(0, 0, 100, 100);
    pinched.insert(pinched.begin() + 2, Vec2i(50, 100)); // a point on the next edge of another path
    QTest::newRow("ring with a hole") << IntPaths{circle, inner} << false;
    QTest::newRow("squares apart") << IntPaths{rect(0, 0, 100, 100), rect(200, 0, 300, 100)} << false;
    QTest::newRow("nested squares") << IntPaths{rect(0, 0, 100, 100), reversed(rect(20, 20, 80, 80))} << false;
    // Meeting at a point that is a corner of both squares splits nothing.
    QTest::newRow("sharing a corner") << IntPaths{rect(0, 0, 100, 100), rect(100, 100, 200, 200)} << false;
    QTest::newRow("repeated point") << IntPaths{{Vec2i(0, 0), Vec2i(100, 0), Vec2i(100, 0), Vec2i(100, 100)}}
                                    << false;
    QTest::newRow("corner on an edge") << IntPaths{rect(0, 0, 100, 100), rect(50, 100, 80, 150)} << true;
    QTest::newRow("crossing squares") << IntPaths{rect(0, 0, 100, 100), rect(50, 50, 150, 150)} << true;
    // The smaller edge lies along x = 100 from y = 20 to 80, so its ends are strictly inside the
    // larger edge and split it.
    QTest::newRow("touching edges") << IntPaths{rect(0, 0, 100, 100), rect(100, 20, 200, 80)} << true;
    QTest::newRow("self-crossing") << IntPaths{{Vec2i(0, 0), Vec2i(100, 100), Vec2i(100, 0), Vec2i(0, 100)}}
                                   << true;
    QTest::newRow("point on own edge") << IntPaths{pinched, rect(40, 100, 60, 120)} << true;
    // Only the segments the check marks are searched: the pieces of a split
    // must bring their neighbours' searches back. Crossing points rounded to
    // the grid lie off both segments, so a piece may cross a segment that
    // crossed nothing, and a fan of near-parallel edges crossed by one line
    // makes pieces next to many unmarked edges.
    IntPath fan;
    for (int k = 0; k < 40; ++k) {
        fan.push_back(Vec2i(0, 3 * k));
        fan.push_back(Vec2i(7001, 3 * k + 1));
    }
    // The first fan edge meets the line near (3503.4, 0.5). Rounding moves that point off both
    // segments, which is the case this row is after.
    QTest::newRow("fan crossed by a line") << IntPaths{fan, IntPath{{3500, -50}, {3517, 200}, {3490, 200}}} << true;
    // Loops of a few grid steps crowd their crossings, so that rounding
    // makes pieces cross what their segments did not.
    for (const int radius : {40, 3000})
        for (int seed = 1; seed <= 12; ++seed) {
            // Seeding from the row makes a failing row repeatable by its seed.
            QRandomGenerator random{quint32(seed)};
            const int jitter = radius / 10;
            IntPaths jagged;
            for (int loop = 0; loop < 6; ++loop) {
                // The centres are half a radius apart along x, so neighbouring loops overlap and
                // cross.
                IntPath path = TestShapes::regularPolygon(20 + 13 * loop, radius,
                                                          {radius * loop / 2, radius * (seed % 3) / 8});
                // The upper bound is exclusive, so the added 1 makes the shift reach equally far
                // both ways: -4 to 4 for a radius of 40.
                for (Vec2i& q : path)
                    q = Vec2i(q.x + random.bounded(-jitter, jitter + 1), q.y + random.bounded(-jitter, jitter + 1));
                jagged.push_back(path);
            }
            QTest::newRow(qPrintable(QStringLiteral("jagged loops of %1 overlapping, seed %2").arg(radius).arg(seed)))
                << jagged << true;
        }
}

// The intake skips the splitter when nothing would be split; the splitter
// always runs while split points are recorded. Both must give the same
// segments, and the next intake on the same object must not see a
// difference either.
void TestTriangulate::intakeGivesWhatTheFullSplitterGives()
{
    QFETCH(IntPaths, paths);
    QFETCH(bool, split);
    Triangulate quick, full;
    // Recording is what forces the full splitter, so it has to be on before the first intake.
    full.setRecordSplitPnts(true);
    quick.preprocessIntPaths(paths, true);
    full.preprocessIntPaths(paths, true);
    // The lists are compared as they stand, so the order of segments and of their ends has to
    // agree as well.
    QCOMPARE(quick.segPnts, full.segPnts);
    // Confirms that the row is of the kind it claims, so that the rows without a split really test
    // the case where nothing is cut.
    QCOMPARE(!full.splitPnts.empty(), split);
    // A second intake without clearing meets the first one's items.
    const IntPaths more{rect(10, -50, 60, 150)};
    // Passing false keeps the earlier segments, so the new rectangle is worked in with them.
    quick.preprocessIntPaths(more, false);
    full.preprocessIntPaths(more, false);
    QCOMPARE(quick.segPnts, full.segPnts);
}

void TestTriangulate::crossingSquaresGiveTwelveSegments()
{
    Triangulate tr;
    tr.preprocessIntPaths({rect(0, 0, 100, 100), rect(50, 50, 150, 150)}, true);
    // Two crossings cut two edges each, so the 8 edges become 8 + 4 = 12 segments of two points.
    QCOMPARE(tr.segPnts.size(), size_t(24));
    const auto ends = segmentEnds(tr.segPnts);
    QVERIFY(ends.count({100, 50}));
    QVERIFY(ends.count({50, 100}));
}

// Random long segments: after the intake no two pieces cross inside.
void TestTriangulate::manyCrossingsLeaveNoCrossing()
{
    QRandomGenerator rng(5);
    std::vector<Vec2i> pairs;
    for (int i = 0; i < 25; ++i) {
        pairs.push_back(Vec2i(rng.bounded(-5000, 5000), rng.bounded(-5000, 5000)));
        pairs.push_back(Vec2i(rng.bounded(-5000, 5000), rng.bounded(-5000, 5000)));
    }
    Triangulate tr;
    tr.preprocessPathSegs(pairs, true);
    const std::vector<Vec2i>& seg = tr.segPnts;
    // More points than went in shows that something was split. Otherwise the search below would
    // say little.
    QVERIFY(seg.size() > pairs.size());
    for (size_t a = 0; a < seg.size(); a += 2) {
        for (size_t b = a + 2; b < seg.size(); b += 2) {
            const Vec2i &p = seg[a], &q = seg[a + 1], &r = seg[b], &t = seg[b + 1];
            // Pieces with a common end meet there rightly.
            if (p == r || p == t || q == r || q == t)
                continue;
            // c1 and c2 tell on which side of p-q the points r and t lie, c3 and c4 on which side
            // of r-t the points p and q lie.
            const int64_t c1 = printerHelper::cross2Int(Vec2i(q.x - p.x, q.y - p.y), Vec2i(r.x - p.x, r.y - p.y));
            const int64_t c2 = printerHelper::cross2Int(Vec2i(q.x - p.x, q.y - p.y), Vec2i(t.x - p.x, t.y - p.y));
            const int64_t c3 = printerHelper::cross2Int(Vec2i(t.x - r.x, t.y - r.y), Vec2i(p.x - r.x, p.y - r.y));
            const int64_t c4 = printerHelper::cross2Int(Vec2i(t.x - r.x, t.y - r.y), Vec2i(q.x - r.x, q.y - r.y));
            // The pieces cross inside when both pairs have strictly opposite signs. A zero means
            // an end lies on the other's line, which is not counted as a crossing.
            QVERIFY(!((c1 > 0 && c2 < 0) || (c1 < 0 && c2 > 0)) || !((c3 > 0 && c4 < 0) || (c3 < 0 && c4 > 0)));
        }
    }
}

void TestTriangulate::vertexOnEdgeSplitsIt()
{
    Triangulate tr;
    tr.setRecordSplitPnts(true);
    tr.preprocessIntPaths({rect(0, 0, 100, 100), {{100, 40}, {160, 20}, {160, 60}}}, true);
    // The corner ends two edges of the triangle but must be recorded once.
    QCOMPARE(tr.splitPnts, (std::vector<Vec2i>{{100, 40}}));
    // Four edges and three, with one of them cut in two, make 8 segments.
    QCOMPARE(tr.segPnts.size(), size_t(2 * 8));
}

void TestTriangulate::crossingRoundsHalfAwayFromZero_data()
{
    QTest::addColumn<IntPaths>("paths");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // Diagonals of a 5-wide box cross at (2.5, 2.5).
    QTest::newRow("positive") << IntPaths{{{0, 0}, {5, 5}}, {{0, 5}, {5, 0}}} << 3 << 3;
    // Tells the rounding apart from always rounding halves up, which would turn -2.5 into -2.
    QTest::newRow("negative") << IntPaths{{{0, 0}, {-5, -5}}, {{0, -5}, {-5, 0}}} << -3 << -3;
}

void TestTriangulate::crossingRoundsHalfAwayFromZero()
{
    QFETCH(IntPaths, paths);
    QFETCH(int, x);
    QFETCH(int, y);
    Triangulate tr;
    tr.setRecordSplitPnts(true);
    tr.preprocessIntPaths(paths, true);
    // Has to pass before front() may be called on the list.
    QVERIFY(!tr.splitPnts.empty());
    QCOMPARE(tr.splitPnts.front(), Vec2i(x, y));
    int ending = 0;
    for (const Vec2i& p : tr.segPnts)
        ending += p == Vec2i(x, y) ? 1 : 0;
    // Two-point paths run there and back: four pieces each way.
    QCOMPARE(ending, 8);
}

void TestTriangulate::collinearOverlapListsSharedPartTwice()
{
    Triangulate tr;
    // Cutting at 50 and 100 gives 0-50 and 50-100 from the first segment, 50-100 and 100-150 from
    // the second: four segments, eight points.
    tr.preprocessPathSegs({{0, 0}, {100, 0}, {50, 0}, {150, 0}}, true);
    int shared = 0;
    for (size_t k = 0; k < tr.segPnts.size(); k += 2) {
        // Taking the smaller and larger x makes the count independent of the direction a piece
        // runs in.
        const int lo = std::min(tr.segPnts[k].x, tr.segPnts[k + 1].x);
        const int hi = std::max(tr.segPnts[k].x, tr.segPnts[k + 1].x);
        QVERIFY(lo < hi);
        shared += (lo == 50 && hi == 100) ? 1 : 0;
    }
    QCOMPARE(shared, 2);
    QCOMPARE(tr.segPnts.size(), size_t(8));
}

void TestTriangulate::pairIntakeIgnoresUnpairedPoint()
{
    Triangulate tr;
    tr.preprocessPathSegs({{0, 0}, {10, 0}, {20, 20}}, true);
    // The third point has no partner and must not be joined to a neighbour or to the start.
    QCOMPARE(tr.segPnts, (std::vector<Vec2i>{{0, 0}, {10, 0}}));
}

void TestTriangulate::collapsedFloatPathGivesNoSegment()
{
    Triangulate tr(200.0);
    // Scaled by 200 the coordinates are at most 0.8, so all three points land on (0, 0) and no
    // edge has any length.
    tr.preprocessPaths({{{0, 0}, {0.001f, 0.002f}, {0.004f, 0}}}, true);
    QVERIFY(tr.segPnts.empty());
}

void TestTriangulate::unusableFloatPointsAreDropped()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Triangulate tr(200.0);
    // 1e12 * 200 is far beyond the range of an int, and NaN has no grid point. Without these two
    // points a right triangle with three edges remains.
    tr.triangulatePath({{0, 0}, {nan, 5}, {1, 0}, {1e12f, 1e12f}, {1, 1}}, true);
    QCOMPARE(tr.segPnts.size(), size_t(6));
    // Areas from maskArea are in grid units, so the legs of length 1 count as 200 steps each.
    QCOMPARE(maskArea(tr, 4), 200.0 * 200.0 / 2);
}

QTEST_APPLESS_MAIN(TestTriangulate)
#include "tst_Triangulate.moc"
