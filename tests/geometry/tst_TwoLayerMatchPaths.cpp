/*
 * Matches the contours of two layers and checks the lists in both directions: matches[0][i] holds
 * the indices of second-layer contours matched to contour i of the first, and matches[1] the
 * reverse. The cases cover crossing, nesting, nearly touching edges and holes, with the first
 * argument of match() deciding whether holes take part.
 */
#include <QTest>
#include <QVector2D>

#include "geometry/TwoLayerMatchPaths.h"
#include "support/TestShapes.h"

using Path = std::vector<QVector2D>;
using Matches = std::vector<std::vector<int>>;

using TestShapes::rectF;

class TestTwoLayerMatchPaths : public QObject
{
    Q_OBJECT
private slots:
    void overlappingSquaresMatchByCrossing();
    void smallSquareInsideMatchesByNesting();
    void islandInsideCrossingPartnerIsHeld();
    void nearCollinearEdgesMatch();
    void unmatchedUpperContourStaysEmpty();
    void holesIgnoredWhenPositiveOnly();
};

void TestTwoLayerMatchPaths::overlappingSquaresMatchByCrossing()
{
    TwoLayerMatchPaths m;
    m.match(true, {rectF(0, 0, 10, 10)}, {rectF(5, 5, 15, 15)}, false, Box2f());
    QCOMPARE(m.matches[0], (Matches{{0}}));
    QCOMPARE(m.matches[1], (Matches{{0}}));
}

// The second large square has no partner but keeps its own empty list, so list positions still
// equal contour indices.
void TestTwoLayerMatchPaths::smallSquareInsideMatchesByNesting()
{
    TwoLayerMatchPaths m;
    m.match(true, {rectF(0, 0, 10, 10), rectF(20, 0, 30, 10)}, {rectF(2, 2, 4, 4)}, false, Box2f());
    QCOMPARE(m.matches[0], (Matches{{0}, {}}));
    QCOMPARE(m.matches[1], (Matches{{0}}));
}

// L gets contour 0 alone: neither the hole at index 1 nor the island at index 2 is added to its
// list, although both lie inside L.
void TestTwoLayerMatchPaths::islandInsideCrossingPartnerIsHeld()
{
    TwoLayerMatchPaths m;
    // L crosses M; N is an island in M's hole and lies inside L as well.
    m.match(false, {rectF(0, 0, 20, 20)},
            {rectF(5, 5, 30, 30), rectF(8, 8, 18, 18, true), rectF(10, 10, 14, 14)}, false, Box2f());
    QCOMPARE(m.matches[0][0], (std::vector<int>{0}));
    QVERIFY(m.matches[1][2].empty());
}

// The facing sides at x = 10 and x = 10.001 are parallel and the squares do not overlap, so
// neither a crossing nor nesting could give this match.
void TestTwoLayerMatchPaths::nearCollinearEdgesMatch()
{
    TwoLayerMatchPaths m;
    m.match(true, {rectF(0, 0, 10, 10)}, {rectF(10.001f, 0, 20, 10)}, false, Box2f());
    QCOMPARE(m.matches[0], (Matches{{0}}));
}

void TestTwoLayerMatchPaths::unmatchedUpperContourStaysEmpty()
{
    TwoLayerMatchPaths m;
    m.match(true, {rectF(0, 0, 10, 10)}, {rectF(0, 0, 10, 10), rectF(50, 50, 60, 60)}, false, Box2f());
    QCOMPARE(m.matches[1][0], (std::vector<int>{0}));
    QVERIFY(m.matches[1][1].empty());
}

// The holes, 5 to 15 and 10 to 20, cross each other. With true their lists stay empty; with false
// hole 1 finds hole 1.
void TestTwoLayerMatchPaths::holesIgnoredWhenPositiveOnly()
{
    TwoLayerMatchPaths m;
    m.match(true, {rectF(0, 0, 30, 30), rectF(5, 5, 15, 15, true)},
            {rectF(0, 0, 30, 30), rectF(10, 10, 20, 20, true)}, false, Box2f());
    QVERIFY(m.matches[0][1].empty());
    QVERIFY(m.matches[1][1].empty());
    m.match(false, {rectF(0, 0, 30, 30), rectF(5, 5, 15, 15, true)},
            {rectF(0, 0, 30, 30), rectF(10, 10, 20, 20, true)}, false, Box2f());
    QCOMPARE(m.matches[0][1], (std::vector<int>{1}));
}

QTEST_APPLESS_MAIN(TestTwoLayerMatchPaths)
#include "tst_TwoLayerMatchPaths.moc"
