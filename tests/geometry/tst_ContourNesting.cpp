/*
 * Checks how closed outlines are sorted into a forest by containment, and which of them survive a
 * selection by operation number. ContourNesting works on float paths and LoopNestingEngine on
 * integer ones; both fill index-based lists of parents, depths and orientation, where a root is
 * its own parent. Build comes first, then the removed flags are sized and cleared, and only then
 * is the marking started from the roots. The larger tests compare two searches for the same loops,
 * so they need no expected forest written out.
 */
#include <QTest>
#include <QVector2D>

#include "core/PathUtils.h"
#include "geometry/ContourNesting.h"
#include "geometry/LoopNestingEngine.h"
#include "support/TestShapes.h"

using Path = std::vector<QVector2D>;
using IntPath = std::vector<Vec2i>;

using TestShapes::rect;
using TestShapes::rectF;
using TestShapes::reversed;

namespace {

// Clears the flags and starts the marking at each root, recognised by being its own parent.
// Contours further down are reached through those calls, so a fresh call does not see the flags of
// an earlier operation.
template <typename Nesting>
void markRoots(Nesting& nesting, int op, bool parentPositive)
{
    nesting.removed.assign(nesting.parent.size(), false);
    for (size_t i = 0; i < nesting.parent.size(); ++i)
        if (nesting.parent[i] == int(i))
            nesting.markByOperation(int(i), -1, op, 0, parentPositive);
}

} // namespace

class TestContourNesting : public QObject
{
    Q_OBJECT
private slots:
    void emptyListGivesNothing();
    void identicalContoursNest();
    void reorientsByDepth();
    void givenOrientationIsUsed();
    void unionAndIntersectionSelection();
    void collectKeptSkipsRemovedSubtrees();
    void loopNestingMatchesContourNesting();
    void loopZeroAreaCountsPositive();
    void slabSearchGivesThePlainForest_data();
    void slabSearchGivesThePlainForest();
    void orphanHoleDroppedWithItsSubtree();
};

void TestContourNesting::emptyListGivesNothing()
{
    std::vector<Path> contours;
    ContourNesting cn;
    cn.build(contours, true, false, {});
    QVERIFY(cn.parent.empty());
    QVERIFY(cn.boxRecords.empty());
}

void TestContourNesting::identicalContoursNest()
{
    std::vector<Path> contours{rectF(0, 0, 10, 10), rectF(0, 0, 10, 10)};
    ContourNesting cn;
    cn.build(contours, true, false, {});
    QCOMPARE(cn.depth[0] + cn.depth[1], 1);
    // Either of two equal contours may become the root, so both outcomes pass: if contour 0 is the
    // root, contour 1 must name 0 as parent, otherwise contour 0 must name 1.
    QCOMPARE(cn.parent[0] == 0 ? cn.parent[1] : cn.parent[0], cn.parent[0] == 0 ? 0 : 1);
}

void TestContourNesting::reorientsByDepth()
{
    // Listed as middle, outer, innermost, so that list order and depth differ. All three are
    // counter-clockwise; only the middle one, at odd depth 1, has to be turned.
    std::vector<Path> contours{rectF(2, 2, 8, 8), rectF(0, 0, 10, 10), rectF(4, 4, 6, 6)};
    ContourNesting cn;
    cn.build(contours, false, false, {});
    QCOMPARE(cn.depth, (std::vector<int>{1, 0, 2}));
    QCOMPARE(cn.parent, (std::vector<int>{1, 1, 0}));
    QCOMPARE(cn.children[1], (std::vector<int>{0}));
    QVERIFY(printerHelper::polygonArea(contours[0]) < 0);
    QVERIFY(printerHelper::polygonArea(contours[1]) > 0);
    QVERIFY(printerHelper::polygonArea(contours[2]) > 0);
    QCOMPARE(cn.positive, (std::vector<bool>{false, true, true}));
}

void TestContourNesting::givenOrientationIsUsed()
{
    std::vector<Path> contours{rectF(0, 0, 10, 10), rectF(2, 2, 8, 8)};
    ContourNesting cn;
    // Both paths are drawn counter-clockwise, so the false for the second one can only come from
    // the list passed in.
    cn.build(contours, true, true, {true, false});
    QCOMPARE(cn.positive, (std::vector<bool>{true, false}));
    QCOMPARE(cn.depth, (std::vector<int>{0, 1}));
}

// The union outline of two overlapping squares with the overlap lens inside.
void TestContourNesting::unionAndIntersectionSelection()
{
    std::vector<Path> contours{{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}},
                               rectF(5, 5, 10, 10)};
    ContourNesting cn;
    cn.build(contours, true, false, {});
    QCOMPARE(cn.depth[1], 1);
    // Both contours run counter-clockwise, so the winding is 1 in the outer shape and 2 in the
    // lens. Operation 3 keeps the step from 0 to 1, operation 4 the step from 1 to 2.
    markRoots(cn, 3, false);
    QCOMPARE(cn.removed, (std::vector<bool>{false, true}));
    markRoots(cn, 4, false);
    QCOMPARE(cn.removed, (std::vector<bool>{true, false}));
    // A hole inside material is kept by the union.
    std::vector<Path> ring{rectF(0, 0, 10, 10), reversed(rectF(2, 2, 8, 8))};
    cn.build(ring, true, false, {});
    markRoots(cn, 3, false);
    QCOMPARE(cn.removed, (std::vector<bool>{false, false}));
    markRoots(cn, 0, false);
    QCOMPARE(cn.removed, (std::vector<bool>{false, false}));
}

void TestContourNesting::collectKeptSkipsRemovedSubtrees()
{
    std::vector<Path> contours{rectF(0, 0, 30, 30), reversed(rectF(5, 5, 25, 25)), rectF(10, 10, 20, 20),
                               rectF(12, 12, 18, 18)};
    ContourNesting cn;
    cn.build(contours, true, false, {});
    markRoots(cn, 3, false);
    // Going inwards the winding is 1, 0, 1, 2. The last contour only goes from 1 to 2, so
    // operation 3 drops it alone.
    QCOMPARE(cn.removed, (std::vector<bool>{false, false, false, true}));
    std::vector<int> kept;
    cn.collectKept(0, kept);
    QCOMPARE(kept, (std::vector<int>{0, 1, 2}));
    // Contour 2 keeps its false flag but is no longer collected, because the walk does not go
    // below a removed contour.
    cn.removed[1] = true;
    kept.clear();
    cn.collectKept(0, kept);
    QCOMPARE(kept, (std::vector<int>{0}));
}

void TestContourNesting::loopNestingMatchesContourNesting()
{
    const std::vector<IntPath> loops{rect(0, 0, 300, 300), reversed(rect(50, 50, 250, 250)),
                                     rect(100, 100, 200, 200), rect(400, 0, 500, 100),
                                     reversed(rect(0, 0, 100, 100))};
    LoopNestingEngine engine(400);
    engine.build(loops);
    QCOMPARE(engine.depth, (std::vector<int>{0, 1, 2, 0, 1}));
    // Loop 3 stands apart and is its own parent. Loop 4 shares a corner with loop 0 and crosses
    // loop 1, and is still expected directly under loop 0.
    QCOMPARE(engine.parent, (std::vector<int>{0, 0, 1, 3, 0}));
    QCOMPARE(engine.positive, (std::vector<bool>{true, false, true, true, false}));
}

void TestContourNesting::slabSearchGivesThePlainForest_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<int>("slabWidth");
    // 167 triples make 501 loops, the fewest whole triples that pass the check for more than 500
    // below.
    QTest::newRow("167 nested triples") << 167 << false << 400;
    QTest::newRow("triples in one frame") << 200 << true << 400;
    QTest::newRow("narrow slabs") << 200 << true << 20;
}

// Nested triples (outline, hole, island) on a grid, optionally all inside a
// frame that spans every slab; loop order shuffled.
void TestContourNesting::slabSearchGivesThePlainForest()
{
    QFETCH(int, groups);
    QFETCH(bool, frame);
    QFETCH(int, slabWidth);
    std::vector<IntPath> loops;
    const int columns = 15;
    for (int g = 0; g < groups; ++g) {
        const int x = (g % columns) * 100;
        const int y = (g / columns) * 100;
        loops.push_back(rect(x, y, x + 90, y + 90));
        loops.push_back(reversed(rect(x + 10, y + 10, x + 80, y + 80)));
        // The island's width varies from 24 to 30 with the group number, and it stays inside its
        // hole, which spans 10 to 80.
        loops.push_back(rect(x + 30, y + 30, x + 60 - g % 7, y + 60));
    }
    if (frame)
        loops.push_back(rect(-50, -50, columns * 100 + 50, (groups / columns + 1) * 100 + 50));
    std::vector<size_t> order(loops.size());
    // 7919 is prime and larger than either loop count used (501 and 601), so the two share no
    // factor and each index turns up exactly once. A count divisible by 7919 would make every
    // entry 0.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (i * 7919) % order.size();
    std::vector<IntPath> shuffled;
    for (size_t i : order)
        shuffled.push_back(loops[i]);
    QVERIFY(shuffled.size() > 500);
    LoopNestingEngine slabs(slabWidth);
    slabs.build(shuffled);
    LoopNestingEngine plain(400);
    // Set far above the number of loops, so this engine stays with the plain search and serves as
    // the reference.
    plain.slabThreshold = 1 << 30;
    plain.build(shuffled);
    QCOMPARE(slabs.parent, plain.parent);
    QCOMPARE(slabs.depth, plain.depth);
    int deepest = 0;
    for (int d : slabs.depth)
        deepest = std::max(deepest, d);
    // Outline, hole and island sit at depths 0, 1 and 2; the frame pushes each of them down by
    // one.
    QCOMPARE(deepest, frame ? 3 : 2);
}

void TestContourNesting::loopZeroAreaCountsPositive()
{
    LoopNestingEngine engine(400);
    // A path of two points encloses no area, so its direction says nothing and it is taken as
    // positive. The empty build after it must also clear this result.
    engine.build({{{0, 0}, {10, 0}}});
    QCOMPARE(engine.positive, (std::vector<bool>{true}));
    engine.build({});
    QVERIFY(engine.parent.empty());
}

void TestContourNesting::orphanHoleDroppedWithItsSubtree()
{
    const std::vector<IntPath> loops{reversed(rect(0, 0, 100, 100)), rect(20, 20, 80, 80)};
    LoopNestingEngine engine(400);
    engine.build(loops);
    engine.removed.assign(2, false);
    // The hole has no material around it, and the last argument is the opposite of its own
    // orientation, here true. This variant removes it together with the island inside, though the
    // plain call below keeps both for the same operation 0.
    engine.markByOperationDropOrphanHoles(0, -1, 0, 0, !engine.positive[0]);
    QCOMPARE(engine.removed, (std::vector<bool>{true, true}));
    engine.removed.assign(2, false);
    engine.markByOperation(0, -1, 0, 0, !engine.positive[0]);
    QCOMPARE(engine.removed, (std::vector<bool>{false, false}));
    // With op 3 the plain rules already drop both: the hole sits at winding
    // -1, the island inside it at 0.
    engine.removed.assign(2, false);
    engine.markByOperation(0, -1, 3, 0, !engine.positive[0]);
    QCOMPARE(engine.removed, (std::vector<bool>{true, true}));
}

QTEST_APPLESS_MAIN(TestContourNesting)
#include "tst_ContourNesting.moc"
