/*
 * Checks polygon offsetting, boolean combination, loop tracing and regularisation on an integer
 * grid. Each operation leaves its loops in the offsetter's results, which the tests judge by loop
 * count, by signed area or point by point. Offsets and booleans are measured against areas from
 * ClipperReference, tracing against small figures whose loops can be counted by hand.
 * Regularisation is also run on two offsetters, one with its shortcut for simple loops switched
 * off, and both must give identical loops and numbers.
 */
#include <QTest>
#include <QVector2D>

#include <cmath>
#include <map>
#include <random>

#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "geometry/DelaunayTriangulate.h"
#include "geometry/PolygonOffsetter.h"
#include "geometry/Triangulate.h"
#include "support/TestShapes.h"
#include "support/ClipperReference.h"
#include "support/CrowdedLoops.h"
#include "support/IntPathMetaType.h"
#include "support/LogCapture.h"

using Path = std::vector<QVector2D>;
using Paths = std::vector<Path>;
using IntPath = std::vector<Vec2i>;
using IntPaths = std::vector<IntPath>;

using TestShapes::rect;
using TestShapes::reversed;
using TestShapes::squareF;

namespace {

// polygonArea2Int gives twice the signed area, so clockwise holes subtract themselves from the
// sum. A square of side 10 at scale 200 covers 2000 x 2000 grid units; 4,000,000 divided by 200
// squared gives 100 again.
double resultArea(const PolygonOffsetter& po)
{
    double area = 0.0;
    for (const IntPath& loop : po.results)
        area += double(printerHelper::polygonArea2Int(loop)) / 2.0;
    return area / (po.scale() * po.scale());
}

IntPaths toGrid(const Paths& paths, double scale)
{
    IntPaths out;
    for (const Path& p : paths) {
        IntPath q;
        // The cast cuts fractions off toward zero; the outlines passed in here have whole
        // coordinates, so they reach the grid exactly.
        for (const QVector2D& v : p)
            q.push_back(Vec2i(int(v.x() * scale), int(v.y() * scale)));
        out.push_back(q);
    }
    return out;
}

IntPaths joined(IntPaths a, const IntPaths& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Makes loops comparable whatever corner they start from. The order of the points is lost, so
// equality here says nothing about winding.
IntPath sortedLoop(const IntPath& loop)
{
    IntPath s = loop;
    std::sort(s.begin(), s.end(), [](const Vec2i& a, const Vec2i& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return s;
}

} // namespace

class TestPolygonOffsetter : public QObject
{
    Q_OBJECT
private slots:
    void squareGrowsWithRoundCorners();
    void arcPointsFollowSmoothness_data();
    void arcPointsFollowSmoothness();
    void squareShrinks();
    void clockwiseHoleShrinks();
    void offsetAgreesWithClipper_data();
    void offsetAgreesWithClipper();
    void tinyOffsetReturnsTracedPath();
    void twoPointPathGivesStadium();
    void nearSquaresMergeWhenOffsetBothSides();
    void booleansAgreeWithClipper_data();
    void booleansAgreeWithClipper();
    void splitSegmentsCombineAsTheirPaths_data();
    void splitSegmentsCombineAsTheirPaths();
    void emptyInputGivesNothing();

    void adjoiningSquaresGiveOuterAndTwoPointLoop();
    void doubleCountedSquareComesOutTwice();
    void figureEightGivesTwoLoops();
    void overlappingSquaresGiveLensAndOutline();
    void openPathIsDroppedAndTraceEnds();

    void regularizeKeepsMaterialBoundaries_data();
    void regularizeKeepsMaterialBoundaries();
    void regularizeNumbersInNestingOrder();
    void regularizeShortcutMatchesFullPath_data();
    void regularizeShortcutMatchesFullPath();
    void regularizeCrowdedLoopsMatchFullPath_data();
    void regularizeCrowdedLoopsMatchFullPath();
};

void TestPolygonOffsetter::squareGrowsWithRoundCorners()
{
    PolygonOffsetter po(200.0);
    po.offsetPath(squareF(0, 0, 10), 1.0, 1.0, 0.0);
    QCOMPARE(po.results.size(), size_t(1));
    // The square's 100, four strips of 10 x 1 and four quarter circles of radius 1 add up to 140 +
    // pi, about 143.14.
    QVERIFY(std::fabs(resultArea(po) - 143.14) < 0.005);
    const double reference = ClipperReference::roundOffsetArea({rect(0, 0, 2000, 2000)}, 200.0, 0.01) / 40000.0;
    QVERIFY(std::fabs(resultArea(po) - reference) < 1e-3 * reference);
}

void TestPolygonOffsetter::arcPointsFollowSmoothness_data()
{
    QTest::addColumn<double>("smoothness");
    QTest::addColumn<int>("points");
    // With no arc points a corner is just the ends of its two shifted edges: 4 x 2 = 8 points.
    QTest::newRow("chamfered corners") << 0.0 << 8;
    // Four more points lie between those two ends at each corner, 24 in all.
    QTest::newRow("four points per corner") << 0.8 << 8 + 4 * 4;
}

void TestPolygonOffsetter::arcPointsFollowSmoothness()
{
    QFETCH(double, smoothness);
    QFETCH(int, points);
    PolygonOffsetter po(200.0);
    po.offsetPath(squareF(0, 0, 10), 1.0, smoothness, 0.0);
    QCOMPARE(po.results.size(), size_t(1));
    QCOMPARE(int(po.results[0].size()), points);
    // The chamfer adds a triangle of 0.5 at each corner: 100 + 40 + 4 x 0.5 = 142.
    if (smoothness == 0.0)
        QCOMPARE(resultArea(po), 142.0);
}

void TestPolygonOffsetter::squareShrinks()
{
    PolygonOffsetter po(200.0);
    po.offsetPath(squareF(0, 0, 10), -1.0, 0.5, 0.01);
    QCOMPARE(po.results.size(), size_t(1));
    QCOMPARE(resultArea(po), 64.0);
    // A distance of 1 is 200 grid units, so 0 and 2000 move in to 200 and 1800. Shrinking leaves
    // the corners sharp, whatever the smoothness.
    QCOMPARE(sortedLoop(po.results[0]), sortedLoop(rect(200, 200, 1800, 1800)));
}

void TestPolygonOffsetter::clockwiseHoleShrinks()
{
    Path hole = squareF(0, 0, 10);
    std::reverse(hole.begin(), hole.end());
    PolygonOffsetter po(200.0);
    // The sign of the distance is relative to the winding: a positive one grows the material
    // around a clockwise outline, so the hole falls to 8 x 8 and its area stays negative.
    po.offsetPath(hole, 1.0, 0.5, 0.01);
    QCOMPARE(po.results.size(), size_t(1));
    QCOMPARE(resultArea(po), -64.0);
}

void TestPolygonOffsetter::offsetAgreesWithClipper_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<double>("d");
    const Path lShape{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    const Path comb{{0, 0}, {12, 0}, {12, 6}, {10, 6}, {10, 2}, {8, 2}, {8, 6}, {6, 6}, {6, 2}, {4, 2}, {4, 6}, {0, 6}};
    QTest::newRow("L grows") << lShape << 1.0;
    QTest::newRow("L shrinks") << lShape << -1.0;
    // The gaps between the teeth are 2 wide; 1.2 from both sides makes 2.4, so they close and the
    // grown outline overlaps itself there.
    QTest::newRow("comb grows and fills its gaps") << comb << 1.2;
    QTest::newRow("comb shrinks") << comb << -0.5;
    QTest::newRow("triangle grows") << Path{{0, 0}, {10, 0}, {3, 7}} << 0.7;
}

void TestPolygonOffsetter::offsetAgreesWithClipper()
{
    QFETCH(Path, path);
    QFETCH(double, d);
    PolygonOffsetter po(200.0);
    po.offsetPath(path, d, 1.0, 0.0);
    // The reference works in grid units, so the distance is multiplied by 200 and the area divided
    // by 200 squared. The tolerance is relative because both sides replace the round corners with
    // short straight edges.
    const double reference = ClipperReference::roundOffsetArea(toGrid({path}, 200.0), d * 200.0, 0.01) / 40000.0;
    QVERIFY2(std::fabs(resultArea(po) - reference) < 1e-3 * reference,
             qPrintable(QStringLiteral("%1 vs %2").arg(resultArea(po)).arg(reference)));
}

void TestPolygonOffsetter::tinyOffsetReturnsTracedPath()
{
    PolygonOffsetter po(200.0);
    // A bow tie keeps only its counter-clockwise half.
    po.offsetPath({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 0.0005, 0.5, 0.0);
    QCOMPARE(po.results.size(), size_t(1));
    // The edges cross at (1, 1). The triangle (0, 0), (1, 1), (0, 2) runs counter-clockwise and
    // has area 1; its twin through (2, 2) and (2, 0) runs clockwise and is gone.
    QCOMPARE(resultArea(po), 1.0);
}

void TestPolygonOffsetter::twoPointPathGivesStadium()
{
    PolygonOffsetter po(200.0);
    po.offsetPath({{0, 0}, {10, 0}}, 1.0, 1.0, 0.0);
    QCOMPARE(po.results.size(), size_t(1));
    // A 10 x 2 rectangle around the segment and a half circle of radius 1 at either end.
    QVERIFY(std::fabs(resultArea(po) - (20.0 + M_PI)) < 0.005);
}

void TestPolygonOffsetter::nearSquaresMergeWhenOffsetBothSides()
{
    PolygonOffsetter po(200.0);
    // The gap from 5 to 5.5 is narrower than twice 0.3, so the squares meet; the filled gap is
    // what lifts the area over the two squares' 50.
    po.offsetBothSides({squareF(0, 0, 5), squareF(5.5f, 0, 5)}, 0.3, 0.5, 0.01);
    QCOMPARE(po.results.size(), size_t(1));
    QVERIFY(resultArea(po) > 2 * 25.0);
}

// Two sets of outlines that cross, touch or share an edge.
// Each distinct point numbered where it first appears, as the point table
// numbers them.
static void numberByFirstAppearance(const std::vector<Vec2i>& segmentPoints, std::vector<Vec2i>& points,
                                    std::vector<int>& numbers)
{
    // The size of points is the next free number, which holds because a new point is appended at
    // once. The input A, B, B, C gives points A, B, C and numbers 0, 1, 1, 2. Both output vectors
    // must arrive empty, as the map knows nothing of earlier entries.
    std::map<std::pair<int, int>, int> numberOf;
    for (const Vec2i& p : segmentPoints) {
        const auto [at, added] = numberOf.emplace(std::make_pair(p.x, p.y), int(points.size()));
        if (added)
            points.push_back(p);
        numbers.push_back(at->second);
    }
}

static void addOverlapCases()
{
    QTest::addColumn<IntPaths>("a");
    QTest::addColumn<IntPaths>("b");
    QTest::newRow("overlapping squares") << IntPaths{rect(0, 0, 100, 100)} << IntPaths{rect(50, 50, 150, 150)};
    // The bar crosses the L's upright arm over its full height: the intersection is 100 x 1000 =
    // 100000, the union 640000 + 130000 - 100000 = 670000.
    QTest::newRow("L and bar")
        << IntPaths{{{0, 0}, {1000, 0}, {1000, 400}, {400, 400}, {400, 1000}, {0, 1000}}}
        << IntPaths{rect(200, -100, 300, 1200)};
    // The second outline of a runs clockwise and is a hole. The square reaches into it by 150 x
    // 150, so the intersection is 400 x 300 - 22500 = 97500.
    QTest::newRow("ring and square")
        << IntPaths{rect(0, 0, 1000, 1000), {{250, 250}, {250, 750}, {750, 750}, {750, 250}}}
        << IntPaths{rect(600, 100, 1300, 400)};
    // The intersection is empty here, so a purely relative tolerance would be zero; the fixed 20
    // units in the intersection check still apply.
    QTest::newRow("shared edge") << IntPaths{rect(0, 0, 100, 100)} << IntPaths{rect(100, 0, 200, 100)};
    // Crossings fall between grid points: the lower edges meet near (777.8, 77.8) and have to be
    // rounded.
    QTest::newRow("slanted crossings")
        << IntPaths{{{0, 0}, {1000, 100}, {900, 900}, {100, 700}}}
        << IntPaths{{{500, -200}, {1200, 500}, {500, 1200}, {-200, 500}}};
}

void TestPolygonOffsetter::booleansAgreeWithClipper_data()
{
    addOverlapCases();
}

void TestPolygonOffsetter::booleansAgreeWithClipper()
{
    QFETCH(IntPaths, a);
    QFETCH(IntPaths, b);
    const IntPaths both = joined(a, b);
    PolygonOffsetter po(200.0);
    po.combineIntPaths(both, 3, false, 0.0);
    const double unite = ClipperReference::unionArea(both);
    // The paths are already in grid units, so the factor 40000 undoes the division by the squared
    // scale in resultArea.
    QVERIFY2(std::fabs(resultArea(po) * 40000.0 - unite) <= 1e-6 * unite,
             qPrintable(QStringLiteral("union %1 vs %2").arg(resultArea(po) * 40000.0).arg(unite)));
    // The same offsetter is used again: the area below is right only if the union's loops have
    // been replaced.
    po.combineIntPaths(both, 4, false, 0.0);
    const double meet = ClipperReference::intersectionArea(a, b);
    // Crossing points are rounded to the grid: allow a unit strip per crossing.
    QVERIFY2(std::fabs(resultArea(po) * 40000.0 - meet) <= std::max(1e-6 * meet, 20.0),
             qPrintable(QStringLiteral("intersection %1 vs %2").arg(resultArea(po) * 40000.0).arg(meet)));
}

void TestPolygonOffsetter::splitSegmentsCombineAsTheirPaths_data()
{
    addOverlapCases();
}

// The intake's own split of the paths, handed in as segments, traces and
// selects into the very loops the paths give; nothing of the offsetter's
// last operation stays behind.
void TestPolygonOffsetter::splitSegmentsCombineAsTheirPaths()
{
    QFETCH(IntPaths, a);
    QFETCH(IntPaths, b);
    const IntPaths both = joined(a, b);
    Triangulate intake(200.0);
    intake.preprocessIntPaths(both, true);
    for (int op : {0, 3, 4}) {
        PolygonOffsetter whole(200.0), split(200.0);
        whole.combineIntPaths(both, op, false, 0.0);
        // A shortcut regularisation leaves numbers and sources.
        split.regularizeIntPaths({rect(0, 0, 10, 10)}, 0, false, 0.0);
        // Confirms that the shortcut was really taken, since the checks for empty numbers and
        // sources at the end of the loop mean little unless there was something to clear.
        QVERIFY(split.tookSimpleLoopShortcut());
        // Numbered by the caller, the segments trace without the edge
        // table into the same loops.
        std::vector<Vec2i> points;
        std::vector<int> numbers;
        numberByFirstAppearance(intake.segPnts, points, numbers);
        split.combineNumberedSegments(points, numbers, op, false, 0.0);
        // Compares loop order and starting points too, so the caller's numbering has to follow the
        // order in which the point table would give its numbers.
        QCOMPARE(split.results, whole.results);
        QVERIFY(split.resultNumbers.empty());
        QVERIFY(split.resultSources.empty());
        QVERIFY(split.edgeTable.empty());
    }
}

void TestPolygonOffsetter::emptyInputGivesNothing()
{
    PolygonOffsetter po(200.0);
    po.combinePaths({}, 3, true, 0.01);
    QVERIFY(po.results.empty());
    po.offsetPath({}, 1.0, 0.5, 0.01);
    QVERIFY(po.results.empty());
    po.offsetBothSides({}, 1.0, 0.5, 0.01);
    QVERIFY(po.results.empty());
}

void TestPolygonOffsetter::adjoiningSquaresGiveOuterAndTwoPointLoop()
{
    PolygonOffsetter po(1.0);
    // The shared side is walked up by the left square and down by the right one. The outer loop
    // has six points, as (10, 0) and (10, 10) stay in it, and the two opposite edges form a loop
    // of two points with no area.
    po.setIntPaths({rect(0, 0, 10, 10), rect(10, 0, 20, 10)});
    std::vector<size_t> sizes;
    for (const IntPath& loop : po.results) {
        sizes.push_back(loop.size());
        QVERIFY(printerHelper::polygonArea2Int(loop) >= 0);
    }
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (std::vector<size_t>{2, 6}));
}

void TestPolygonOffsetter::doubleCountedSquareComesOutTwice()
{
    PolygonOffsetter po(1.0);
    // Edges are counted, not merely noted, so an outline given twice is traced twice.
    // Regularisation, tested further down, reduces the same input to one loop.
    po.setIntPaths({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
    QCOMPARE(po.results.size(), size_t(2));
    for (const IntPath& loop : po.results)
        QCOMPARE(sortedLoop(loop), sortedLoop(rect(0, 0, 10, 10)));
}

void TestPolygonOffsetter::figureEightGivesTwoLoops()
{
    PolygonOffsetter po(1.0);
    // One path passes (10, 10) twice. The trace has to split it there into two squares, whose
    // doubled area is 200 each.
    po.setIntPaths({{{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}});
    QCOMPARE(po.results.size(), size_t(2));
    for (const IntPath& loop : po.results)
        QCOMPARE(printerHelper::polygonArea2Int(loop), int64_t(200));
}

void TestPolygonOffsetter::overlappingSquaresGiveLensAndOutline()
{
    PolygonOffsetter po(1.0);
    po.setIntPaths({rect(0, 0, 100, 100), rect(50, 50, 150, 150)});
    std::vector<int64_t> areas;
    for (const IntPath& loop : po.results)
        areas.push_back(printerHelper::polygonArea2Int(loop));
    std::sort(areas.begin(), areas.end());
    // The lens is 50 x 50, and the outline is 20000 - 2500. Together they make 20000, the sum of
    // both squares, so the doubly covered part is counted in both loops.
    QCOMPARE(areas, (std::vector<int64_t>{2 * 2500, 2 * 17500}));
}

void TestPolygonOffsetter::openPathIsDroppedAndTraceEnds()
{
    LogCapture log;
    PolygonOffsetter po(1.0);
    // A closed square and a dangling chain that ends nowhere.
    po.pointTable().clear();
    // The edge table's keys are made of point numbers, so it has to be emptied together with the
    // point table.
    po.edgeTable.clear();
    const IntPath sq = rect(0, 0, 10, 10);
    const IntPath chain{{30, 0}, {40, 0}, {40, 10}};
    auto addEdge = [&po](const Vec2i& a, const Vec2i& b) {
        int i = 0;
        int j = 0;
        po.pointTable().addEdgePnts(a, b, i, j);
        // The start point's number fills the upper 32 bits and the end point's the lower, so edge
        // 1 to 2 has the key 0x0000000100000002 and differs from 2 to 1. The value counts how
        // often the edge occurs.
        ++po.edgeTable[(uint64_t(uint32_t(i)) << 32) | uint32_t(j)];
    };
    for (size_t k = 0; k < sq.size(); ++k)
        addEdge(sq[k], sq[(k + 1) % sq.size()]);
    // No edge leads back from (40, 10), unlike the square above, which the modulo closes.
    addEdge(chain[0], chain[1]);
    addEdge(chain[1], chain[2]);
    po.traceLoops();
    QCOMPARE(po.results.size(), size_t(1));
    QVERIFY(log.contains(QStringLiteral("ERROR LEFT 0")));
}

void TestPolygonOffsetter::regularizeKeepsMaterialBoundaries_data()
{
    QTest::addColumn<IntPaths>("paths");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("loops");
    QTest::addColumn<double>("area");
    const IntPath outer = rect(0, 0, 100, 100);
    const IntPaths overlapping{outer, rect(50, 50, 150, 150)};
    // The shell from 10 to 90 lies in solid material and bounds nothing; what remains is 10000 -
    // 40 x 40 = 8400.
    const IntPaths innerShell{outer, rect(10, 10, 90, 90), reversed(rect(30, 30, 70, 70))};
    // Keeping the wider hole leaves 10000 - 6400 = 3600, keeping the inner one 10000 - 1600 =
    // 8400.
    const IntPaths holeInHole{outer, reversed(rect(10, 10, 90, 90)), reversed(rect(30, 30, 70, 70))};
    for (int mode : {0, 2}) {
        const QByteArray m = " mode " + QByteArray::number(mode);
        QTest::newRow("lone clockwise outline dropped" + m) << IntPaths{reversed(outer)} << mode << 0 << 0.0;
        QTest::newRow("overlapping outlines united" + m) << overlapping << mode << 1 << 17500.0;
        QTest::newRow("doubled outline once" + m) << IntPaths{outer, outer} << mode << 1 << 10000.0;
        QTest::newRow("shell inside a shell dropped, its hole kept" + m) << innerShell << mode << 2 << 8400.0;
        // The island adds to the area again: 10000 - 3600 + 400 = 6800.
        QTest::newRow("island in a hole kept" + m)
            << IntPaths{outer, reversed(rect(20, 20, 80, 80)), rect(40, 40, 60, 60)} << mode << 3 << 6800.0;
    }
    // A hole inside a hole: mode 0 keeps the wider one, mode 2 the inner one.
    QTest::newRow("hole in a hole mode 0") << holeInHole << 0 << 2 << 3600.0;
    QTest::newRow("hole in a hole mode 2") << holeInHole << 2 << 2 << 8400.0;
}

void TestPolygonOffsetter::regularizeKeepsMaterialBoundaries()
{
    QFETCH(IntPaths, paths);
    QFETCH(int, mode);
    QFETCH(int, loops);
    QFETCH(double, area);
    PolygonOffsetter po(1.0);
    po.regularizeIntPaths(paths, mode, false, 0.05);
    QCOMPARE(int(po.results.size()), loops);
    QCOMPARE(resultArea(po), area);
    // The numbers run parallel to the loops, one for each.
    QCOMPARE(po.resultNumbers.size(), po.results.size());
}

void TestPolygonOffsetter::regularizeNumbersInNestingOrder()
{
    // Given innermost first, numbered from the outside in.
    PolygonOffsetter po(1.0);
    po.regularizeIntPaths({rect(40, 40, 60, 60), reversed(rect(20, 20, 80, 80)), rect(0, 0, 100, 100)}, 0, false,
                          0.05);
    QCOMPARE(po.results.size(), size_t(3));
    std::vector<std::pair<int64_t, int32_t>> byArea;
    // Sorting by size makes the check independent of the order of the results. The hole's area is
    // negative, so without the absolute value it would sort before the island.
    for (size_t i = 0; i < po.results.size(); ++i)
        byArea.emplace_back(std::llabs(printerHelper::polygonArea2Int(po.results[i])), po.resultNumbers[i]);
    std::sort(byArea.begin(), byArea.end());
    QCOMPARE(byArea[0].second, 2);
    QCOMPARE(byArea[1].second, 1);
    QCOMPARE(byArea[2].second, 0);
    // Any other operation leaves no numbers behind.
    po.combineIntPaths({rect(0, 0, 10, 10)}, 3, false, 0.05);
    QVERIFY(po.resultNumbers.empty());
}

void TestPolygonOffsetter::regularizeShortcutMatchesFullPath_data()
{
    QTest::addColumn<IntPaths>("paths");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shortcut");
    const IntPath outer = rect(0, 0, 100, 100);
    // Repeated and collinear points stay as the trace would keep them.
    const IntPath ragged{{0, 0}, {0, 0}, {50, 0}, {100, 0}, {100, 100}, {100, 100}, {0, 100}, {0, 0}};
    // Two squares sharing the corner (50, 50) within one path.
    const IntPath bowTie{{0, 0}, {50, 0}, {50, 50}, {100, 50}, {100, 100}, {50, 100}, {50, 50}, {0, 50}};
    // A fine outline spreads over many cells of the intake's grid.
    IntPath circle;
    // Neighbouring points lie about 17 units apart, so rounding to the grid does not make them
    // coincide.
    for (int k = 0; k < 360; ++k)
        circle.push_back(Vec2i(int(std::lround(1000 * std::cos(k * M_PI / 180))),
                               int(std::lround(1000 * std::sin(k * M_PI / 180)))));
    // Taken from the rounded outline, (799, 602), so that the small triangle built on it touches
    // at exactly this point and otherwise lies outside.
    const Vec2i onCircle = circle[37];
    const IntPath touchingCircle{onCircle, {onCircle.x + 40, onCircle.y + 10}, {onCircle.x + 10, onCircle.y + 40}};
    // So many chains along one another that the quick check leaves them to
    // the full one.
    IntPaths slivers;
    // Each sliver is 1 high with 2 units of space to the next, so none touch and the shortcut is
    // still expected.
    for (int k = 0; k < 100; ++k)
        slivers.push_back(rect(0, 3 * k, 10000, 3 * k + 1));
    for (int mode : {0, 2}) {
        const QByteArray m = " mode " + QByteArray::number(mode);
        QTest::newRow("stacked slivers" + m) << slivers << mode << true;
        QTest::newRow("square" + m) << IntPaths{outer} << mode << true;
        QTest::newRow("ragged square" + m) << IntPaths{ragged} << mode << true;
        QTest::newRow("ring" + m) << IntPaths{outer, reversed(rect(20, 20, 80, 80))} << mode << true;
        QTest::newRow("ring, hole first" + m) << IntPaths{reversed(rect(20, 20, 80, 80)), outer} << mode << true;
        QTest::newRow("two apart" + m) << IntPaths{rect(200, 0, 300, 50), outer} << mode << true;
        // The shortcut depends on loops keeping clear of each other, not on anything being kept:
        // this outline is dropped, yet takes it.
        QTest::newRow("lone clockwise outline" + m) << IntPaths{reversed(outer)} << mode << true;
        QTest::newRow("shell inside a shell" + m) << IntPaths{outer, rect(10, 10, 90, 90)} << mode << true;
        QTest::newRow("self-touching" + m) << IntPaths{bowTie} << mode << false;
        QTest::newRow("touching at a corner" + m) << IntPaths{rect(0, 0, 50, 50), rect(50, 50, 100, 100)} << mode
                                                  << false;
        // The corner (100, 50) is no corner of the square but lies within its right side, so the
        // full trace has to split that edge.
        QTest::newRow("point on an edge" + m) << IntPaths{outer, IntPath{{100, 50}, {150, 20}, {150, 80}}} << mode
                                              << false;
        QTest::newRow("crossing" + m) << IntPaths{outer, rect(50, 50, 150, 150)} << mode << false;
        // The hole's farthest corner (400, 500) is about 640 from the centre, well inside the
        // radius of 1000.
        QTest::newRow("fine ring" + m) << IntPaths{circle, reversed(rect(-300, -200, 400, 500))} << mode << true;
        QTest::newRow("fine outline crossed" + m) << IntPaths{circle, rect(600, 600, 900, 900)} << mode << false;
        QTest::newRow("fine outline touched" + m) << IntPaths{circle, touchingCircle} << mode << false;
    }
}

void TestPolygonOffsetter::regularizeShortcutMatchesFullPath()
{
    QFETCH(IntPaths, paths);
    QFETCH(int, mode);
    QFETCH(bool, shortcut);
    PolygonOffsetter fast(1.0), full(1.0);
    full.setSimpleLoopShortcut(false);
    fast.regularizeIntPaths(paths, mode, false, 0.05);
    full.regularizeIntPaths(paths, mode, false, 0.05);
    // Without this check a shortcut that is not taken would go unnoticed, as both offsetters would
    // then run the same full way and agree.
    QCOMPARE(fast.tookSimpleLoopShortcut(), shortcut);
    QVERIFY(!full.tookSimpleLoopShortcut());
    QCOMPARE(fast.results, full.results);
    QCOMPARE(fast.resultNumbers, full.resultNumbers);
}

// Loops of random corners on a coarse grid share corners, run along each
// other and cross; jittered rings close together cross now and then, and
// their crossing points land on other loops' corners. Whatever the quick
// ways take (the chains' marks, the intake's numbering of points) must
// trace as the full way does.
void TestPolygonOffsetter::regularizeCrowdedLoopsMatchFullPath_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("snap");
    // A snap of 0 selects the jittered rings instead of the snapped loops, so 40 seeds give 120
    // rows.
    for (int seed = 1; seed <= 40; ++seed)
        for (int snap : {1, 5, 0})
            QTest::newRow(qPrintable(QStringLiteral("seed %1 snap %2").arg(seed).arg(snap))) << seed << snap;
}

void TestPolygonOffsetter::regularizeCrowdedLoopsMatchFullPath()
{
    QFETCH(int, seed);
    QFETCH(int, snap);
    // The engine's sequence is fixed by the seed, so a failing row can be run again by its name.
    std::mt19937 random{uint32_t(seed)};
    IntPaths paths;
    if (snap == 0) {
        CrowdedLoops::JitteredRings rings;
        // The loop added below reads corner 30 of the first path and corners of the next two, so
        // the number of rings and sides must not fall so low that these are missing.
        rings.rings = 5;
        rings.sides = 60;
        rings.sidesStep = 13;
        rings.radius = 400;
        // Runs from 8 to 16 with the seed: seed 9 gives 8, seed 8 gives 16.
        rings.gap = 8 + seed % 9;
        rings.spacing = 500;
        rings.jitter = 6;
        paths = CrowdedLoops::jittered(random, rings);
        // A loop through corners of the others.
        paths.push_back(IntPath{paths[0][3], paths[1][10], paths[2][20], paths[0][30]});
    } else {
        CrowdedLoops::SnappedLoops loops;
        loops.loops = 5;
        loops.snap = snap;
        loops.cornerMax = 10;
        loops.minCorners = 2;
        loops.shiftSteps = 3;
        paths = CrowdedLoops::snapped(random, loops);
    }
    for (int mode : {0, 2}) {
        // Fresh offsetters for each mode keep the second run free of anything the first left.
        // Whether the shortcut was taken is not checked, as that depends on the random loops.
        PolygonOffsetter fast(1.0), full(1.0);
        full.setSimpleLoopShortcut(false);
        fast.regularizeIntPaths(paths, mode, false, 0.05);
        full.regularizeIntPaths(paths, mode, false, 0.05);
        QCOMPARE(fast.results, full.results);
        QCOMPARE(fast.resultNumbers, full.resultNumbers);
    }
}

// No application object is needed here. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestPolygonOffsetter)
#include "tst_PolygonOffsetter.moc"
