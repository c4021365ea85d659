#include <QTest>

#include <algorithm>
#include <vector>

#include "core/Vec3i.h"
#include "geometry/TrisBoolOpSlivers.h"

using Corners = TrisBoolOpSlivers::Corners;
using SliverPieces = std::vector<Corners>;

Q_DECLARE_METATYPE(SliverPieces)

namespace {

// 0, 1, 2 on the x axis (1 in the middle), 3 above it, 4 below it, 5 and 6
// further along the axis.
const std::vector<Vec3i> sliverPoints = {Vec3i(0, 0, 0),  Vec3i(1, 0, 0), Vec3i(2, 0, 0), Vec3i(1, 3, 0),
                                   Vec3i(1, -3, 0), Vec3i(3, 0, 0), Vec3i(4, 0, 0)};

// Pieces compared as sets, each piece from its smallest corner on, so that
// a turned but equally wound piece counts as the same.
SliverPieces normalised(SliverPieces pieces)
{
    for (Corners& c : pieces)
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

} // namespace

class TestTrisBoolOpSlivers : public QObject
{
    Q_OBJECT
private slots:
    void splitAcross_data();
    void splitAcross();
};

void TestTrisBoolOpSlivers::splitAcross_data()
{
    QTest::addColumn<SliverPieces>("pieces");
    QTest::addColumn<SliverPieces>("expected");
    QTest::newRow("no sliver") << SliverPieces{{0, 2, 3}, {0, 4, 2}} << SliverPieces{{0, 2, 3}, {0, 4, 2}};
    // The sliver 0-1-2 lies along the side 0-2 of the piece above it: that
    // piece is split at 1, both halves wound as it was.
    QTest::newRow("sliver under a piece") << SliverPieces{{0, 2, 3}, {1, 2, 0}} << SliverPieces{{0, 1, 3}, {1, 2, 3}};
    QTest::newRow("sliver named from another corner") << SliverPieces{{2, 0, 1}, {3, 0, 2}}
                                                      << SliverPieces{{0, 1, 3}, {1, 2, 3}};
    // The sliver between the piece over its long side and the pieces under
    // its short sides: after the split every side has its partner.
    QTest::newRow("sliver between two rows") << SliverPieces{{0, 2, 3}, {0, 1, 2}, {0, 4, 1}, {1, 4, 2}}
                                             << SliverPieces{{0, 1, 3}, {1, 2, 3}, {0, 4, 1}, {1, 4, 2}};
    // Nothing holds the long side: the sliver stays for the caller to drop.
    QTest::newRow("lone sliver") << SliverPieces{{0, 1, 2}, {2, 5, 3}} << SliverPieces{{0, 1, 2}, {2, 5, 3}};
    // Only slivers hold the side: none is split, so the mending ends.
    QTest::newRow("slivers only") << SliverPieces{{0, 1, 2}, {0, 2, 5}, {2, 5, 6}} << SliverPieces{{0, 1, 2}, {0, 2, 5}, {2, 5, 6}};
    // Two slivers in a row under one long side: the one under the side goes
    // first, and the half of the piece it leaves then holds the other's side.
    QTest::newRow("two slivers in a row") << SliverPieces{{0, 6, 3}, {0, 1, 2}, {0, 2, 6}}
                                          << SliverPieces{{0, 1, 3}, {1, 2, 3}, {2, 6, 3}};
}

void TestTrisBoolOpSlivers::splitAcross()
{
    QFETCH(SliverPieces, pieces);
    QFETCH(SliverPieces, expected);
    TrisBoolOpSlivers::splitAcross(pieces, sliverPoints);
    QCOMPARE(normalised(pieces), normalised(expected));
}

QTEST_MAIN(TestTrisBoolOpSlivers)
#include "tst_TrisBoolOpSlivers.moc"
