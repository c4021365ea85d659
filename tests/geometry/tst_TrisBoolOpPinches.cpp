#include <QTest>

#include <algorithm>
#include <map>
#include <vector>

#include "core/Vec3i.h"
#include "geometry/TrisBoolOpPinches.h"

using Piece = TrisBoolOpPinches::Piece;
using Pieces = std::vector<Piece>;

Q_DECLARE_METATYPE(Pieces)
Q_DECLARE_METATYPE(std::vector<Vec3i>)

using Sides = std::vector<std::pair<int, int>>;
Q_DECLARE_METATYPE(Sides)

namespace {

// 0 the fold's tip and 1 its base on the x axis; 2, 3, 4 round the tip in
// the plane z = 0 (mesh A's sheet), 5, 6, 7 the same a unit below it (mesh
// B's sheet, wound the other way); 8 a point both ends of the fold could
// share.
const std::vector<Vec3i> points = {Vec3i(0, 0, 0),   Vec3i(1, 0, 0),   Vec3i(0, 1, 0),
                                   Vec3i(-1, 0, 0),  Vec3i(0, -1, 0),  Vec3i(0, 1, -1),
                                   Vec3i(-1, 0, -1), Vec3i(0, -1, -1), Vec3i(2, 2, 0)};

Piece a(int p, int q, int r)
{
    return Piece{{p, q, r}, 1};
}

Piece b(int p, int q, int r)
{
    return Piece{{p, q, r}, 2};
}

// Both sheets close round the tip and each has a piece on either side of
// the edge 0-1.
Pieces twoSheets()
{
    return {a(0, 1, 2), a(0, 2, 3), a(0, 3, 4), a(0, 4, 1), b(0, 5, 1), b(0, 6, 5), b(0, 7, 6), b(0, 1, 7)};
}

// A seam that rounds to a detour round a long side: the corners 0 and 1
// (one of each mesh) end the side, 2 and 3 are crossings a unit from them,
// the path 1-2-3-0 runs across the side, and 4 and 5 are the far corners
// of the pieces beside it. Both meshes keep the thin pieces between the
// side and the detour, so the side has four pieces, two each way.
const std::vector<Vec3i> detourPoints = {Vec3i(0, 0, 0),  Vec3i(391, 39, 0), Vec3i(390, 39, 0),
                                         Vec3i(1, 0, 0),  Vec3i(-5, 0, 0),   Vec3i(396, 39, 0)};

Pieces detour()
{
    return {a(0, 3, 1), a(3, 2, 1), a(4, 0, 1), b(1, 2, 0), b(2, 3, 0), b(5, 1, 0)};
}

std::map<std::pair<int, int>, int> sideCounts(const Pieces& pieces)
{
    std::map<std::pair<int, int>, int> counts;
    for (const Piece& piece : pieces)
        if (!piece.removed)
            for (int k = 0; k < 3; ++k)
                ++counts[std::minmax(piece.v[size_t(k)], piece.v[size_t((k + 1) % 3)])];
    return counts;
}

} // namespace

class TestTrisBoolOpPinches : public QObject
{
    Q_OBJECT
private slots:
    void open_data();
    void open();
    void snapCrossings_data();
    void faultySides_data();
    void faultySides();
    void snapCrossings();
};

void TestTrisBoolOpPinches::open_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<int>("opened");
    // The tip goes into the base: the four pieces on the edge go, the
    // others keep their winding, and no side has more than two pieces.
    QTest::newRow("two sheets touching") << twoSheets() << 1;
    // One mesh on both sides is its own surface going on: nothing to open.
    Pieces oneSheet = twoSheets();
    oneSheet.resize(4);
    QTest::newRow("one sheet") << oneSheet << 0;
    // A seam edge with one piece of each mesh, as a seam should be.
    QTest::newRow("plain seam") << Pieces{a(0, 1, 2), b(1, 0, 5)} << 0;
    // Both ends already joined to 8 elsewhere: merging them would lay the
    // pieces at 8 onto each other.
    Pieces shared = twoSheets();
    shared.push_back(a(0, 3, 8));
    shared.push_back(a(1, 8, 2));
    QTest::newRow("ends with another common neighbour") << shared << 0;
}

// Where both meshes keep their pieces on both sides of a seam edge, the
// edge carries four pieces; it is merged away only where that leaves every
// piece facing as before.
void TestTrisBoolOpPinches::open()
{
    QFETCH(Pieces, pieces);
    QFETCH(int, opened);
    const Pieces before = pieces;
    QCOMPARE(TrisBoolOpPinches::open(pieces, {{0, 1}}, points), opened);
    if (opened == 0) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            QVERIFY(!pieces[i].removed);
            QVERIFY(pieces[i].v == before[i].v);
        }
        return;
    }
    for (const Piece& piece : pieces)
        QVERIFY(piece.removed || std::count(piece.v.begin(), piece.v.end(), 0) == 0);
    for (const auto& [side, count] : sideCounts(pieces))
        QVERIFY2(count <= 2, qPrintable(QStringLiteral("side %1-%2: %3").arg(side.first).arg(side.second).arg(count)));
    const int live = int(std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.removed; }));
    QCOMPARE(live, int(pieces.size()) - 4);
}

void TestTrisBoolOpPinches::snapCrossings_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<std::vector<Vec3i>>("corners");
    QTest::addColumn<int>("firstCrossing"); // vertices from here on were made by the run
    QTest::addColumn<int>("merged");
    QTest::addColumn<int>("live");
    // The first crossing goes into its corner: two thin pieces lose their
    // area, the other two come onto the same corners wound against each
    // other and go too, which leaves the second crossing nothing to merge.
    // The long side keeps one piece of each mesh, each way.
    QTest::newRow("crossings a unit from the corners") << detour() << detourPoints << 2 << 1 << 2;
    // With only the side's first end a corner of a mesh, its crossing goes.
    QTest::newRow("one end a corner") << detour() << detourPoints << 1 << 1 << 2;
    // Corners of the meshes stay where they are.
    QTest::newRow("no crossings") << detour() << detourPoints << 6 << 0 << 6;
    // Both ends of a folded side a unit long are crossings: the later goes
    // into the earlier, as open() would merge the fold's tip into its base.
    QTest::newRow("two crossings a unit apart") << twoSheets() << points << 0 << 1 << 4;
}

void TestTrisBoolOpPinches::snapCrossings()
{
    QFETCH(Pieces, pieces);
    QFETCH(std::vector<Vec3i>, corners);
    QFETCH(int, firstCrossing);
    QFETCH(int, merged);
    QFETCH(int, live);
    const Pieces before = pieces;
    const auto faulty = TrisBoolOpPinches::faultySides(pieces);
    QCOMPARE(faulty, (std::vector<std::pair<int, int>>{{0, 1}}));
    const auto madeByTheRun = [firstCrossing](int v) { return v >= firstCrossing; };
    QCOMPARE(TrisBoolOpPinches::snapCrossings(pieces, faulty, corners, madeByTheRun), merged);
    QCOMPARE(int(std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.removed; })), live);
    if (merged == 0) {
        for (size_t i = 0; i < pieces.size(); ++i)
            QVERIFY(pieces[i].v == before[i].v);
        return;
    }
    QVERIFY(TrisBoolOpPinches::faultySides(pieces).empty());
}

void TestTrisBoolOpPinches::faultySides_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<Sides>("faulty");
    QTest::newRow("paired") << Pieces{a(0, 1, 2), b(1, 0, 3)} << Sides{};
    // Four pieces on a side, two each way: the pinch open() parts.
    QTest::newRow("pinched") << twoSheets() << Sides{{0, 1}};
    QTest::newRow("an open border is no fault") << Pieces{a(0, 1, 2)} << Sides{};
    QTest::newRow("two the same way") << Pieces{a(0, 1, 2), b(0, 1, 3)} << Sides{{0, 1}};
    QTest::newRow("two the same way, from the larger corner") << Pieces{a(1, 0, 2), b(1, 0, 3)} << Sides{{0, 1}};
    QTest::newRow("three on a side") << Pieces{a(0, 1, 2), b(1, 0, 3), a(0, 1, 4)} << Sides{{0, 1}};
    QTest::newRow("removed pieces do not count") << Pieces{a(0, 1, 2), Piece{{0, 1, 3}, 2, true}} << Sides{};
    // Listed in corner order, also past 2^16 and with sides that share a corner.
    QTest::newRow("in corner order") << Pieces{a(70000, 5, 9), b(70000, 5, 8), a(3, 9, 4), b(3, 9, 7)}
                                     << Sides{{3, 9}, {5, 70000}};
}

void TestTrisBoolOpPinches::faultySides()
{
    QFETCH(Pieces, pieces);
    QFETCH(Sides, faulty);
    QCOMPARE(TrisBoolOpPinches::faultySides(pieces), faulty);
}

QTEST_MAIN(TestTrisBoolOpPinches)
#include "tst_TrisBoolOpPinches.moc"
