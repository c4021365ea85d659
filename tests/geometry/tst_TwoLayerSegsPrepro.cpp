/*
 * Runs two layers of closed paths through TwoLayerSegsPrepro and checks the points and segments it
 * leaves. Points get integer coordinates, and segments name their ends by index into the point
 * list. A mask tells the layers apart: 1 for the first, 2 for the second, 3 where both share a
 * point or segment. Segments are split where they meet, and replaced ones may stay in the list
 * flagged as deleted, so the tests count the live ones.
 */
#include <QTest>
#include <QVector2D>

#include <limits>
#include <map>

#include "geometry/TwoLayerSegsPrepro.h"
#include "support/TestShapes.h"

using Path = std::vector<QVector2D>;

using TestShapes::squareF;

namespace {

// The pointers still belong to pre.segs, so they must not be used after pre is cleared, run again
// or destroyed.
std::vector<const TwoLayerSegsPreproSeg*> liveSegs(const TwoLayerSegsPrepro& pre)
{
    std::vector<const TwoLayerSegsPreproSeg*> live;
    for (const auto& s : pre.segs)
        if (!s->deleted)
            live.push_back(s.get());
    return live;
}

// Takes scaled integer coordinates, not those of the input: with a scale of 500, the input point
// (10, 5) is looked up as (5000, 2500). Gives -1 if there is no such point.
int maskAt(const TwoLayerSegsPrepro& pre, int x, int y)
{
    for (const auto& p : pre.points)
        if (p->x == x && p->y == y)
            return p->mask;
    return -1;
}

} // namespace

class TestTwoLayerSegsPrepro : public QObject
{
    Q_OBJECT
private slots:
    void sameSquareMergesIntoSharedSegments();
    void cornerOverlapSplitsAtCrossings();
    void cornerOnEdgeSplitsIt();
    void collapsedPointsGiveNoSegment();
    void thirdSegmentThroughCrossingIsSplit();
    void unusablePointsAreLeftOut();
};

void TestTwoLayerSegsPrepro::sameSquareMergesIntoSharedSegments()
{
    TwoLayerSegsPrepro pre;
    pre.run({squareF(0, 0, 10)}, {squareF(0, 0, 10)});
    QCOMPARE(pre.points.size(), size_t(4));
    const auto live = liveSegs(pre);
    QCOMPARE(live.size(), size_t(4));
    for (const TwoLayerSegsPreproSeg* s : live)
        QCOMPARE(int(s->mask), 3);
    for (const auto& p : pre.points)
        QCOMPARE(int(p->mask), 3);
    QCOMPARE(pre.scale, 500.0);
}

// The squares cross at (10, 5) and (5, 10). Each has two of its four sides cut in two, which makes
// six segments per layer, and no stretch is common to both.
void TestTwoLayerSegsPrepro::cornerOverlapSplitsAtCrossings()
{
    TwoLayerSegsPrepro pre;
    pre.run({squareF(0, 0, 10)}, {squareF(5, 5, 10)});
    QCOMPARE(maskAt(pre, 5000, 2500), 3);
    QCOMPARE(maskAt(pre, 2500, 5000), 3);
    std::map<int, int> masks;
    for (const TwoLayerSegsPreproSeg* s : liveSegs(pre))
        ++masks[s->mask];
    QCOMPARE(masks[1], 6);
    QCOMPARE(masks[2], 6);
    QCOMPARE(masks.count(3), size_t(0));
}

// The triangle's corner (10, 4) lies inside the square's right side, so that side becomes two
// segments and the square has five.
void TestTwoLayerSegsPrepro::cornerOnEdgeSplitsIt()
{
    TwoLayerSegsPrepro pre;
    pre.run({squareF(0, 0, 10)}, {{{10, 4}, {16, 2}, {16, 6}}});
    QCOMPARE(maskAt(pre, 5000, 2000), 3);
    int layer0 = 0;
    for (const TwoLayerSegsPreproSeg* s : liveSegs(pre))
        layer0 += s->mask == 1 ? 1 : 0;
    QCOMPARE(layer0, 5);
}

// The first two points fall on one integer point. The side between them would start and end there,
// so it is dropped, and three points with three sides remain.
void TestTwoLayerSegsPrepro::collapsedPointsGiveNoSegment()
{
    TwoLayerSegsPrepro pre;
    pre.run({{{0, 0}, {0.001f, 0}, {1, 0}, {1, 1}}}, {});
    QCOMPARE(pre.points.size(), size_t(3));
    QCOMPARE(liveSegs(pre).size(), size_t(3));
    for (const TwoLayerSegsPreproSeg* s : liveSegs(pre))
        QVERIFY(s->start != s->end);
}

void TestTwoLayerSegsPrepro::thirdSegmentThroughCrossingIsSplit()
{
    TwoLayerSegsPrepro pre;
    // Two diagonals of layer 0 and a horizontal of layer 1 through their crossing.
    pre.run({{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}}, {{{-2, 5}, {12, 5}}});
    QVERIFY(maskAt(pre, 2500, 2500) & 1);
    // Counts segments that end at the crossing. A line running through it unsplit would add none:
    // with the horizontal left whole, the count would be four.
    int ending = 0;
    for (const TwoLayerSegsPreproSeg* s : liveSegs(pre)) {
        const auto& a = pre.points[size_t(s->start)];
        const auto& b = pre.points[size_t(s->end)];
        ending += (a->x == 2500 && a->y == 2500) || (b->x == 2500 && b->y == 2500) ? 1 : 0;
    }
    // The way back of each two-point path merges into its way there, so the
    // three lines leave six pieces at the crossing.
    QCOMPARE(ending, 6);
}

// NaN has no integer value, and 1e20 is far beyond the int range, so two of the five points are
// left out and the rest are kept.
void TestTwoLayerSegsPrepro::unusablePointsAreLeftOut()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TwoLayerSegsPrepro pre;
    pre.run({{{0, 0}, {nan, 1}, {1, 0}, {1e20f, 0}, {1, 1}}}, {});
    QCOMPARE(pre.points.size(), size_t(3));
    pre.clear();
    QVERIFY(pre.points.empty());
    QVERIFY(pre.pointIndex.empty());
}

QTEST_APPLESS_MAIN(TestTwoLayerSegsPrepro)
#include "tst_TwoLayerSegsPrepro.moc"
