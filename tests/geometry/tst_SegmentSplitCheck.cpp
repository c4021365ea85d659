#include <QTest>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/IntPredicates.h"
#include "geometry/GridVector.h"
#include "geometry/SegmentSplitCheck.h"
#include "support/IntPathMetaType.h"
#include "support/TestShapes.h"

using IntPath = std::vector<Vec2i>;
using IntPaths = std::vector<IntPath>;
using Outcome = SegmentSplitCheck::Outcome;

Q_DECLARE_METATYPE(SegmentSplitCheck::Outcome)

class TestSegmentSplitCheck : public QObject
{
    Q_OBJECT
private slots:
    void findsWhatTheSplitterWouldChange_data();
    void findsWhatTheSplitterWouldChange();
    void agreesWithEveryPairTried_data();
    void agreesWithEveryPairTried();
};

namespace {

// Every point against every segment, every pair of segments: what the cells
// must not miss. marks gets what each segment takes part in.
Outcome everyPair(const IntPaths& paths, std::vector<uint8_t>* marks = nullptr)
{
    std::vector<std::pair<Vec2i, Vec2i>> segments;
    std::vector<Vec2i> points;
    for (const IntPath& path : paths)
        for (size_t k = 0; k < path.size(); ++k) {
            const Vec2i& next = path[(k + 1) % path.size()];
            if (next != path[k]) {
                segments.emplace_back(path[k], next);
                points.push_back(path[k]);
            }
        }
    if (marks)
        marks->assign(segments.size(), 0);
    bool split = false;
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto& [a, b] = segments[i];
        for (const Vec2i& q : points)
            if (q != a && q != b && GridVector::strictlyInsideSegment(q, a, b)) {
                split = true;
                if (marks)
                    (*marks)[i] |= SegmentSplitCheck::holdsPoint;
            }
        for (size_t j = 0; j < segments.size(); ++j) {
            const auto& [c, d] = segments[j];
            if (c == a || c == b || d == a || d == b)
                continue;
            Vec2i x;
            if (printerHelper::intersectSegmentsInt(a, b, c, d, x, true)) {
                split = true;
                if (marks) {
                    (*marks)[i] |= SegmentSplitCheck::meetsSegment;
                    (*marks)[j] |= SegmentSplitCheck::meetsSegment;
                }
            }
        }
    }
    if (split)
        return Outcome::needsSplit;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            if (points[i] == points[j])
                return Outcome::apart;
    return Outcome::apartDistinct;
}

Outcome checked(const IntPaths& paths)
{
    SegmentSplitCheck check;
    check.addClosedPaths(paths);
    return check.run();
}

// The marking run meets every pair, whichever way the segments are placed:
// its marks are every pair's, and its answer the early-stopping one's.
void compareMarks(const IntPaths& paths)
{
    std::vector<uint8_t> expected, marks;
    const Outcome outcome = everyPair(paths, &expected);
    SegmentSplitCheck check;
    check.addClosedPaths(paths);
    QCOMPARE(check.runMarking(marks), outcome);
    QCOMPARE(marks, expected);
}

} // namespace

void TestSegmentSplitCheck::findsWhatTheSplitterWouldChange_data()
{
    QTest::addColumn<IntPaths>("paths");
    QTest::addColumn<Outcome>("outcome");
    const IntPath fine = TestShapes::regularPolygon(2000, 100000, {0, 0});
    // A square of short edges: the grid points strictly inside them are
    // easy to name.
    IntPath fineSquare;
    for (int x = 0; x < 100000; x += 50)
        fineSquare.push_back(Vec2i(x, 0));
    for (int y = 0; y < 100000; y += 50)
        fineSquare.push_back(Vec2i(100000, y));
    for (int x = 100000; x > 0; x -= 50)
        fineSquare.push_back(Vec2i(x, 100000));
    for (int y = 100000; y > 0; y -= 50)
        fineSquare.push_back(Vec2i(0, y));
    // A wall of many short edges along x beside a far corner: one long
    // closing edge makes the cells too many, so the sweep decides.
    IntPath comb;
    for (int x = 0; x <= 4000; x += 2)
        comb.push_back(Vec2i(x, (x / 2) % 2));
    comb.push_back(Vec2i(4000000, 4000000));
    QTest::newRow("fine ring") << IntPaths{fine, TestShapes::regularPolygon(600, 90000, {0, 0}, 0.001)} << Outcome::apartDistinct;
    QTest::newRow("fine islands") << IntPaths{TestShapes::regularPolygon(500, 3000, {0, 0}), TestShapes::regularPolygon(500, 3000, {6001, 0})}
                                  << Outcome::apartDistinct;
    QTest::newRow("islands sharing a corner") << IntPaths{TestShapes::regularPolygon(4, 3000, {0, 0}), TestShapes::regularPolygon(4, 3000, {6000, 0})}
                                              << Outcome::apart;
    QTest::newRow("corner on an island's edge")
        << IntPaths{TestShapes::regularPolygon(4, 3000, {0, 0}, M_PI / 4), TestShapes::regularPolygon(3, 1000, {3121, 0}, M_PI)} << Outcome::needsSplit;
    QTest::newRow("corner on a fine edge")
        << IntPaths{fineSquare, IntPath{{70025, 0}, {70000, -300}, {70100, -200}}} << Outcome::needsSplit;
    QTest::newRow("fine edges, a corner beside one")
        << IntPaths{fineSquare, IntPath{{70025, -1}, {70000, -300}, {70100, -200}}} << Outcome::apartDistinct;
    QTest::newRow("crossing far from the corner")
        << IntPaths{fine, TestShapes::regularPolygon(3, 2000, {fine[1300].x, fine[1300].y})} << Outcome::needsSplit;
    // Cells of 512 from the ring's lower left corner: the triangle's corner
    // lies a row of cells below that of the ring's top edge it crosses.
    QTest::newRow("crossing from the row of cells below")
        << IntPaths{fine, IntPath{{150, 99600}, {150, 100100}, {450, 99600}}} << Outcome::needsSplit;
    QTest::newRow("point given twice") << IntPaths{fine, IntPath{fine[5], {fine[5].x + 3000, fine[5].y + 7}}}
                                       << Outcome::apart;
    QTest::newRow("one loop through a point twice")
        << IntPaths{IntPath{{0, 0}, {50, 0}, {50, 50}, {100, 50}, {100, 100}, {50, 100}, {50, 50}, {0, 50}}}
        << Outcome::apart;
    QTest::newRow("long edge, swept") << IntPaths{comb} << Outcome::apartDistinct;
    IntPath combCrossed = comb;
    combCrossed.push_back(Vec2i(2001, -5));
    QTest::newRow("long edge crossing, swept") << IntPaths{combCrossed} << Outcome::needsSplit;
    QTest::newRow("all on one point") << IntPaths{IntPath{{7, 7}, {7, 7}}} << Outcome::apartDistinct;
}

void TestSegmentSplitCheck::findsWhatTheSplitterWouldChange()
{
    QFETCH(IntPaths, paths);
    QFETCH(Outcome, outcome);
    QCOMPARE(everyPair(paths), outcome);
    QCOMPARE(checked(paths), outcome);
    compareMarks(paths);
}

// Jagged loops close together, at every scale from a few grid steps to
// far beyond the cells, on negative and huge coordinates. Edges of much
// the same length go into one cell each; a sliver with edges many times
// longer, through the loops or beside them, sends them all to the cells
// they cover.
void TestSegmentSplitCheck::agreesWithEveryPairTried_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("spread");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("sliver");
    for (int seed = 1; seed <= 40; ++seed)
        for (int spread : {3, 40, 5000})
            for (bool sliver : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("seed %1 spread %2%3")
                                             .arg(seed)
                                             .arg(spread)
                                             .arg(sliver ? ", sliver" : "")))
                    << seed << spread << (seed % 2 ? -2000000000 : 1500000000) << sliver;
}

void TestSegmentSplitCheck::agreesWithEveryPairTried()
{
    QFETCH(int, seed);
    QFETCH(int, spread);
    QFETCH(int, offset);
    QFETCH(bool, sliver);
    std::mt19937 random{uint32_t(seed)};
    std::uniform_int_distribution<int> jitter(-spread, spread);
    IntPaths paths;
    for (int loop = 0; loop < 3; ++loop) {
        IntPath path = TestShapes::regularPolygon(30 + loop * 17, 40 * spread, {offset + loop * 79 * spread, offset / 2});
        for (Vec2i& p : path)
            p = Vec2i(p.x + jitter(random), p.y + jitter(random));
        paths.push_back(path);
    }
    if (sliver) {
        const Vec2i from(offset - 50 * spread, offset / 2 + (seed % 3 - 1) * 45 * spread);
        paths.push_back(IntPath{from, {from.x + 250 * spread, from.y + 1}, {from.x + 250 * spread, from.y + 3}});
    }
    QCOMPARE(checked(paths), everyPair(paths));
    compareMarks(paths);
}

QTEST_APPLESS_MAIN(TestSegmentSplitCheck)
#include "tst_SegmentSplitCheck.moc"
