// Triangles passing through each other: a pair as placed, and the grid that
// finds which of many a new triangle passes through.

#include <QTest>

#include <algorithm>
#include <array>
#include <vector>

#include "geometry/TriangleCrossings.h"

using Corners = std::array<QVector3D, 3>;

Q_DECLARE_METATYPE(Corners)

namespace {

// A right triangle in the plane z = 0 with its legs along x and y.
const Corners floorTriangle{QVector3D(0, 0, 0), QVector3D(4, 0, 0), QVector3D(0, 4, 0)};

} // namespace

class TestTriangleCrossings : public QObject
{
    Q_OBJECT
private slots:
    void pairCrossesOnlyWhenPassingThrough_data();
    void pairCrossesOnlyWhenPassingThrough();
    void gridFindsEachCrossedTriangleOnce();
};

void TestTriangleCrossings::pairCrossesOnlyWhenPassingThrough_data()
{
    QTest::addColumn<Corners>("other");
    QTest::addColumn<bool>("crosses");
    QTest::newRow("upright through the inside") << Corners{QVector3D(1, 1, -1), QVector3D(1, 1, 1), QVector3D(3, -2, 0.5f)}
                                                 << true;
    // Passing barely through still makes the solid intersect itself.
    QTest::newRow("a corner a micrometre below")
        << Corners{QVector3D(1, 1, -1e-3f), QVector3D(1, 1, 1), QVector3D(-1, -1, 1)} << true;
    QTest::newRow("standing on it with a corner")
        << Corners{QVector3D(1, 1, 0), QVector3D(1, 1, 1), QVector3D(-1, -1, 1)} << false;
    QTest::newRow("standing on it with an edge")
        << Corners{QVector3D(1, 0.5f, 0), QVector3D(0.5f, 1, 0), QVector3D(1, 1, 2)} << false;
    QTest::newRow("sharing an edge, folded up") << Corners{QVector3D(4, 0, 0), QVector3D(0, 0, 0), QVector3D(1, -1, 2)}
                                                << false;
    QTest::newRow("in the same plane, overlapping")
        << Corners{QVector3D(1, 1, 0), QVector3D(5, 1, 0), QVector3D(1, 5, 0)} << false;
    QTest::newRow("through the plane beside the triangle")
        << Corners{QVector3D(3, 3, -1), QVector3D(3, 3, 1), QVector3D(6, 6, 0)} << false;
    QTest::newRow("above it") << Corners{QVector3D(0, 0, 1), QVector3D(4, 0, 1), QVector3D(0, 4, 2)} << false;
    // A sliver of no area still runs through.
    QTest::newRow("a sliver through it")
        << Corners{QVector3D(1, 1, -1), QVector3D(1, 1, 1), QVector3D(1, 1, 0.5f)} << true;
}

void TestTriangleCrossings::pairCrossesOnlyWhenPassingThrough()
{
    QFETCH(Corners, other);
    QFETCH(bool, crosses);
    QCOMPARE(TriangleCrossings::cross(floorTriangle.data(), other.data()), crosses);
    QCOMPARE(TriangleCrossings::cross(other.data(), floorTriangle.data()), crosses);
}

// A strip of floor triangles and a long upright one that passes through
// three of them (from x = 1.1 to 3.1 at y = 0.2): each is named once though it lies in several cells, one
// sharing a corner with the question does not count, and one added later
// is found too.
void TestTriangleCrossings::gridFindsEachCrossedTriangleOnce()
{
    std::vector<QVector3D> vertices;
    std::vector<TriangleCrossings::Triangle> floor;
    for (int i = 0; i <= 8; ++i) {
        vertices.push_back(QVector3D(float(i), 0, 0));
        vertices.push_back(QVector3D(float(i), 1, 0));
    }
    for (int i = 0; i < 8; ++i)
        floor.push_back({2 * i, 2 * i + 2, 2 * i + 1});
    const int upright = int(vertices.size());
    vertices.push_back(QVector3D(0.6f, 0.2f, -1));
    vertices.push_back(QVector3D(3.6f, 0.2f, -1));
    vertices.push_back(QVector3D(2.1f, 0.2f, 2));
    TriangleCrossings grid(vertices);
    QVERIFY(grid.empty());
    grid.reset(floor);
    const TriangleCrossings::Triangle question{upright, upright + 1, upright + 2};
    std::vector<int> crossed;
    QVERIFY(!grid.forEachCrossed(grid.pointsOf(question), question, [&](int i) {
        crossed.push_back(i);
        return false;
    }));
    QCOMPARE(crossed, (std::vector<int>{1, 2, 3}));
    QCOMPARE(grid.firstCrossed(grid.pointsOf(question), question), 1);
    // A triangle on a corner of the question is its neighbour, not crossed.
    grid.add({upright, 0, 1});
    QCOMPARE(grid.firstCrossed(grid.pointsOf(question), {upright, -1, -1}), 1);
    // An upright one added later, across the question's path.
    vertices.push_back(QVector3D(2, -1, 0.5f));
    vertices.push_back(QVector3D(2, 1, 0.5f));
    vertices.push_back(QVector3D(2, 0, 3));
    grid.add({upright + 3, upright + 4, upright + 5});
    crossed.clear();
    grid.forEachCrossed(grid.pointsOf(question), question, [&](int i) {
        crossed.push_back(i);
        return false;
    });
    std::sort(crossed.begin(), crossed.end());
    QCOMPARE(crossed, (std::vector<int>{1, 2, 3, 9}));
}

QTEST_MAIN(TestTriangleCrossings)
#include "tst_TriangleCrossings.moc"
