#include <QTest>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/MonotoneChainApartCheck.h"
#include "geometry/SegmentSplitCheck.h"
#include "support/CrowdedLoops.h"
#include "support/IntPathMetaType.h"
#include "support/TestShapes.h"

using IntPath = std::vector<Vec2i>;
using IntPaths = std::vector<IntPath>;
using Verdict = MonotoneChainApartCheck::Verdict;

// The quick check must never claim what the full check would not: a decided
// answer is the full check's apartDistinct or its denial.
class TestMonotoneChainApartCheck : public QObject
{
    Q_OBJECT
private slots:
    void decidesLikeTheFullCheck_data();
    void decidesLikeTheFullCheck();
    void neverContradictsTheFullCheck_data();
    void neverContradictsTheFullCheck();
    void leavesCrowdedChainsToTheFullCheck();
};

namespace {

IntPath square(int x0, int y0, int side)
{
    return TestShapes::rect(x0, y0, x0 + side, y0 + side);
}

bool fullCheckApartDistinct(const IntPaths& paths)
{
    SegmentSplitCheck check;
    check.addClosedPaths(paths);
    return check.run() == SegmentSplitCheck::Outcome::apartDistinct;
}

Verdict quickVerdict(const IntPaths& paths)
{
    MonotoneChainApartCheck check;
    return check.run(paths);
}

// The marks the intake's splitter goes by must be the full check's to the
// last segment, numbered as it numbers them, whatever the chains decide.
void compareMarksWithTheFullCheck(const IntPaths& paths)
{
    SegmentSplitCheck full;
    full.addClosedPaths(paths);
    std::vector<uint8_t> fullMarks, quickMarks{7};
    const SegmentSplitCheck::Outcome fullOutcome = full.runMarking(fullMarks);
    MonotoneChainApartCheck quick;
    SegmentSplitCheck::Outcome quickOutcome = SegmentSplitCheck::Outcome::needsSplit;
    std::vector<uint8_t> shared;
    // Left to the full check, as crowded chains are.
    if (!quick.runMarking(paths, quickMarks, quickOutcome, shared))
        return;
    QCOMPARE(quickOutcome, fullOutcome);
    QCOMPARE(quickMarks, fullMarks);
    // Every edge whose start starts another edge, by every pair.
    std::vector<Vec2i> starts;
    for (const IntPath& path : paths)
        for (size_t k = 0; k < path.size(); ++k)
            if (path[(k + 1) % path.size()] != path[k])
                starts.push_back(path[k]);
    std::vector<uint8_t> expectedShared(starts.size(), 0);
    for (size_t i = 0; i < starts.size(); ++i)
        for (size_t j = 0; j < starts.size(); ++j)
            if (i != j && starts[i] == starts[j])
                expectedShared[i] = 1;
    QCOMPARE(shared, expectedShared);
}

} // namespace

void TestMonotoneChainApartCheck::decidesLikeTheFullCheck_data()
{
    QTest::addColumn<IntPaths>("paths");
    QTest::addColumn<bool>("apartDistinct");
    const IntPath ring = TestShapes::regularPolygon(1500, 100000, {0, 0});
    const IntPath inner = TestShapes::regularPolygon(900, 99000, {0, 0}, 0.002);
    QTest::newRow("ring in a ring") << IntPaths{ring, inner} << true;
    // The inner ring's rightmost corner one grid step from the outer edge.
    QTest::newRow("ring one step inside a square")
        << IntPaths{square(-1000, -1000, 2000), TestShapes::regularPolygon(700, 999, {0, 0})} << true;
    QTest::newRow("corner on an edge") << IntPaths{square(0, 0, 1000), IntPath{{1000, 500}, {1500, 300}, {1500, 700}}}
                                       << false;
    QTest::newRow("edges overlapping along a line")
        << IntPaths{square(0, 0, 1000), square(1000, 300, 1000)} << false;
    QTest::newRow("squares sharing a corner") << IntPaths{square(0, 0, 1000), square(1000, 1000, 1000)}
                                              << false;
    QTest::newRow("one loop through a point twice")
        << IntPaths{IntPath{{0, 0}, {50, 0}, {50, 50}, {100, 50}, {100, 100}, {50, 100}, {50, 50}, {0, 50}}}
        << false;
    QTest::newRow("edges crossing far apart on one loop")
        << IntPaths{IntPath{{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}}} << false;
    QTest::newRow("spike folding back on itself") << IntPaths{IntPath{{0, 0}, {1000, 0}, {500, 0}, {500, 500}}}
                                                  << false;
    QTest::newRow("spike folding back to an end") << IntPaths{IntPath{{0, 0}, {10, 0}, {10, 10}, {10, 5}, {0, 10}}}
                                                  << false;
    // A path on one point has no edge: it neither splits nor repeats.
    QTest::newRow("one-point path on an edge") << IntPaths{square(0, 0, 1000), IntPath{{500, 0}, {500, 0}}} << true;
    QTest::newRow("two-point path") << IntPaths{IntPath{{0, 0}, {700, 300}}} << true;
    QTest::newRow("two-point path along an edge") << IntPaths{square(0, 0, 1000), IntPath{{200, 0}, {600, 0}}}
                                                  << false;
    IntPath repeats = ring;
    repeats.insert(repeats.begin() + 40, 3, repeats[40]);
    repeats.push_back(repeats.front());
    QTest::newRow("points repeated in a row") << IntPaths{repeats, inner} << true;
    // A long straight run of one loop, its far end turning back to touch
    // the run's middle: the chains' boxes meet far from their ends.
    IntPath hook;
    for (int x = 0; x <= 4000; x += 10)
        hook.push_back(Vec2i(x, 0));
    hook.push_back(Vec2i(4000, 100));
    hook.push_back(Vec2i(2005, 100));
    hook.push_back(Vec2i(2005, 0 + 1));
    QTest::newRow("hook one step from its own run") << IntPaths{hook} << true;
    hook.back() = Vec2i(2005, 0);
    QTest::newRow("hook touching its own run") << IntPaths{hook} << false;
}

void TestMonotoneChainApartCheck::decidesLikeTheFullCheck()
{
    QFETCH(IntPaths, paths);
    QFETCH(bool, apartDistinct);
    QCOMPARE(fullCheckApartDistinct(paths), apartDistinct);
    QCOMPARE(quickVerdict(paths), apartDistinct ? Verdict::apartDistinct : Verdict::notApartDistinct);
    compareMarksWithTheFullCheck(paths);
}

// Loops of random corners snapped to a coarse grid meet in every
// degenerate way (corners on edges, shared corners, edges along each
// other); jittered rings close together and nested mostly stay apart, at
// small and huge coordinates.
void TestMonotoneChainApartCheck::neverContradictsTheFullCheck_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("snap");
    for (int seed = 1; seed <= 60; ++seed)
        for (int snap : {1, 7, 1000})
            QTest::newRow(qPrintable(QStringLiteral("seed %1 snap %2").arg(seed).arg(snap))) << seed << snap;
}

void TestMonotoneChainApartCheck::neverContradictsTheFullCheck()
{
    QFETCH(int, seed);
    QFETCH(int, snap);
    std::mt19937 random{uint32_t(seed)};
    const int offset = seed % 2 ? -2000000000 : 1500000000;
    IntPaths paths;
    if (snap == 1000) {
        // Nested rings whose jitter comes near their spacing: crossings now
        // and then.
        CrowdedLoops::JitteredRings rings;
        rings.gap = 20 + seed % 40;
        rings.offset = offset;
        paths = CrowdedLoops::jittered(random, rings);
    } else {
        CrowdedLoops::SnappedLoops loops;
        loops.snap = snap;
        loops.offset = offset;
        paths = CrowdedLoops::snapped(random, loops);
    }
    const bool full = fullCheckApartDistinct(paths);
    const Verdict quick = quickVerdict(paths);
    if (quick != Verdict::undecided)
        QCOMPARE(quick == Verdict::apartDistinct, full);
    compareMarksWithTheFullCheck(paths);
}

// Long slivers stacked close: every chain's extent in x meets every other's,
// so the sweep would meet them all with all.
void TestMonotoneChainApartCheck::leavesCrowdedChainsToTheFullCheck()
{
    IntPaths slivers;
    for (int k = 0; k < 100; ++k)
        slivers.push_back(TestShapes::rect(0, 3 * k, 10000, 3 * k + 1));
    QVERIFY(fullCheckApartDistinct(slivers));
    QCOMPARE(quickVerdict(slivers), Verdict::undecided);
}

QTEST_APPLESS_MAIN(TestMonotoneChainApartCheck)
#include "tst_MonotoneChainApartCheck.moc"
