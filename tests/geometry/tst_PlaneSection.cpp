/*
 * Checks how triangles are cut by a horizontal plane and how the resulting segments are chained
 * into closed paths. Small hand-made triangles go straight into PlaneSection, while sliceAll runs
 * a whole mesh through the same cut and gathers its segments in one vector. The chaining tests
 * skip the mesh and use short segment lists whose path can be worked out by hand. The last test
 * covers the point tree, whose query point and result are fields to be set before a search.
 */
#include <QTest>

#include <cmath>

#include "core/PathUtils.h"
#include "geometry/PathGenerator.h"
#include "geometry/PlaneSection.h"
#include "geometry/SlicerPntTree.h"
#include "support/LogCapture.h"
#include "support/MeshGenerators.h"

using Tri = std::array<QVector3D, 3>;
// QFETCH needs the type known to the meta-type system, and the alias is needed because the comma
// in std::array<QVector3D, 3> would split the macro's argument.
Q_DECLARE_METATYPE(Tri)

namespace {

// Corners turned round (winding kept) so that the middle height comes
// second, as the plane query of the mesh delivers them.
Tri ordered(QVector3D a, QVector3D b, QVector3D c)
{
    Tri t{a, b, c};
    // Two turns suffice at worst: heights 1, 2, 0 become 2, 0, 1 and then 0, 1, 2. The test below
    // includes equality, so triangles with equal heights find their order too.
    for (int k = 0; k < 3; ++k) {
        const float lo = std::min(t[0].z(), t[2].z());
        const float hi = std::max(t[0].z(), t[2].z());
        if (lo <= t[1].z() && t[1].z() <= hi)
            break;
        std::rotate(t.begin(), t.begin() + 1, t.end());
    }
    return t;
}

QVector<SectionSeg> sliceAll(const MeshGenerators::TriangleList& list, float h)
{
    QVector<SectionSeg> segs;
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
        const Tri t = ordered(list[i], list[i + 1], list[i + 2]);
        // Only triangles reaching the plane, as the plane query gives them.
        if (std::min(t[0].z(), t[2].z()) <= h && h <= std::max(t[0].z(), t[2].z()))
            PlaneSection::sliceTriangle(t.data(), h, segs);
    }
    return segs;
}

} // namespace

class TestPlaneSection : public QObject
{
    Q_OBJECT
private slots:
    void triangleCases_data();
    void triangleCases();
    void snappingTruncatesTowardZero();
    void horizontalEdgeIsLogged();
    void sphereSectionIsOneClosedPath();
    void duplicateAndReversedSegments();
    void isolatedSegmentClosesOntoItself();
    void twoOpenChainsJoinInFirstPass();
    void straightestContinuationAtSharedPoint();
    void emptyInput();
    void pointTreeFindsNearPoint();
};

void TestPlaneSection::triangleCases_data()
{
    QTest::addColumn<Tri>("tri");
    QTest::addColumn<bool>("hasSegment");
    QTest::newRow("vertex on plane, rest above") << ordered({0, 0, 1}, {1, 0, 2}, {0, 1, 3}) << false;
    // Turned to heights 0, 1, 2: the cut runs from the corner (0, 0) to (0.5, 0.5), halfway along
    // the edge from height 0 to height 2.
    QTest::newRow("vertex on plane, one each side") << ordered({0, 0, 1}, {1, 0, 2}, {0, 1, 0}) << true;
    QTest::newRow("flat in the plane") << ordered({0, 0, 1}, {1, 0, 1}, {0, 1, 1}) << false;
    QTest::newRow("horizontal top edge at the plane") << ordered({0, 0, 1}, {1, 0, 1}, {0, 1, 0}) << true;
    QTest::newRow("crossing") << ordered({0, 0, 0}, {1, 0, 2}, {0, 1, 3}) << true;
}

void TestPlaneSection::triangleCases()
{
    QFETCH(Tri, tri);
    QFETCH(bool, hasSegment);
    QVector<SectionSeg> segs;
    QCOMPARE(PlaneSection::sliceTriangle(tri.data(), 1.0f, segs), hasSegment);
    QCOMPARE(segs.size(), hasSegment ? 1 : 0);
}

void TestPlaneSection::snappingTruncatesTowardZero()
{
    QVector<SectionSeg> segs;
    SectionSeg raw;
    // At height 1 the upright edge gives (-0.004, 0.0149). Rounding down would make -0.01 of the x
    // value; truncation makes 0 of it, and 0.01 of the y value.
    const Tri cross = ordered({-0.004f, 0.0149f, 0}, {-0.004f, 0.0149f, 2}, {0.004f, 3, 2});
    QVERIFY(PlaneSection::intersectTriangleZ(cross.data(), 1.0f, raw));
    QVERIFY(PlaneSection::sliceTriangle(cross.data(), 1.0f, segs));
    for (float v : {segs[0].x0, segs[0].x1})
        QCOMPARE(v, 0.0f);
    QVERIFY(segs[0].y0 == 0.01f || segs[0].y1 == 0.01f);
}

void TestPlaneSection::horizontalEdgeIsLogged()
{
    LogCapture log;
    // Both ends lie in the plane, so no single crossing exists: the midpoint comes back and the
    // error is logged.
    const QVector2D m = PlaneSection::cutEdgeZ({0, 0, 1}, {2, 4, 1}, 1.0f);
    QCOMPARE(m, QVector2D(1, 2));
    QVERIFY(log.contains("   ERROR!_segSlice!!!!!!!!"));
}

void TestPlaneSection::sphereSectionIsOneClosedPath()
{
    QVector<SectionSeg> segs = sliceAll(MeshGenerators::sphere(10, 200, 200), 3.3f);
    std::vector<std::vector<QVector2D>> out;
    QVERIFY(PlaneSection::segsToStdPaths(segs, out, QVector2D(), true));
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].front(), out[0].back());
    // The squared radius at height 3.3 is 100 - 10.89 = 89.11, giving an area of about 279.95. The
    // inner fabs below leaves the winding open.
    const double expected = M_PI * (100.0 - 3.3 * 3.3);
    QVERIFY(std::fabs(std::fabs(printerHelper::polygonArea(out[0])) - expected) / expected < 1e-3);
}

void TestPlaneSection::duplicateAndReversedSegments()
{
    const QVector<SectionSeg> square{{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};
    QVector<SectionSeg> segs = square;
    // The same edge in the same direction is dropped: four corners and the closing point make 5.
    segs.append(square[1]);
    QList<QVector<QVector2D>> paths;
    QVERIFY(PathGenerator::segsToPath(segs, paths, QVector2D(5, 5), true));
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths[0].size(), 5);
    QCOMPARE(paths[0].front(), QVector2D(5, 5));

    segs = square;
    segs.append({1, 1, 1, 0});
    paths.clear();
    PathGenerator::segsToPath(segs, paths, QVector2D(), true);
    int points = 0;
    for (const auto& p : paths)
        points += p.size();
    QVERIFY(points > 5); // the reversed edge stays as an edge of its own
}

void TestPlaneSection::isolatedSegmentClosesOntoItself()
{
    QVector<SectionSeg> segs{{0, 0, 7, 3}};
    QList<QVector<QVector2D>> paths;
    PathGenerator::segsToPath(segs, paths, QVector2D(), true);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths[0], (QVector<QVector2D>{{0, 0}, {7, 3}, {0, 0}}));
}

void TestPlaneSection::twoOpenChainsJoinInFirstPass()
{
    QVector<SectionSeg> segs{{0, 0, 5, 0}, {5, 0.02f, 5, 5}, {5, 5, 0, 5}, {0, 5, 0, 0.03f}};
    // Two chains: 0 alone, and 1-2-3.
    QList<QVector<QVector2D>> paths;
    PathGenerator::segsToPath(segs, paths, QVector2D(), true);
    QCOMPARE(paths.size(), 1);
    // Two points of the lone segment, four of the chain and the closing point: the gaps of 0.02
    // and 0.03 are bridged without merging their ends.
    QCOMPARE(paths[0].size(), 7);
    QCOMPARE(paths[0].front(), paths[0].back());
}

void TestPlaneSection::straightestContinuationAtSharedPoint()
{
    // Two loops through (1, 1): arriving from (0, 0) the walk goes on
    // straight to (2, 2), not round the corner to (0, 2).
    QVector<SectionSeg> segs{{0, 0, 1, 1}, {1, 1, 0, 2}, {0, 2, 0, 0},
                             {1, 1, 2, 2}, {2, 2, 2, 0}, {2, 0, 1, 1}};
    // Straight on means no turn, while (0, 2) would be a turn of 90 degrees, although its segment
    // comes first in the list.
    QList<QVector<QVector2D>> paths;
    PathGenerator::segsToPath(segs, paths, QVector2D(), true);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths[0], (QVector<QVector2D>{{0, 0}, {1, 1}, {2, 2}, {2, 0}, {1, 1}, {0, 2}, {0, 0}}));
}

void TestPlaneSection::emptyInput()
{
    LogCapture log;
    QVector<SectionSeg> segs;
    QList<QVector<QVector2D>> paths;
    QVERIFY(!PathGenerator::segsToPath(segs, paths, QVector2D(), true));
    QVERIFY(log.contains("empty segs"));
    std::vector<std::vector<QVector2D>> out{{{1, 1}}};
    QVERIFY(PlaneSection::segsToStdPaths(segs, out, QVector2D(), true));
    QCOMPARE(out.size(), size_t(1));
}

void TestPlaneSection::pointTreeFindsNearPoint()
{
    const std::vector<QVector2D> pts{{0, 0}, {5, 5}};
    SlicerPntTree tree(Box2f::fromExtents(-10, 10, -10, 10), 5, &pts);
    SlicerPnt a(0), b(1);
    tree.insert(&a, Box2f::fromPoint(pts[0]));
    tree.insert(&b, Box2f::fromPoint(pts[1]));
    // Off by 0.0015 and 0.001 from (5, 5), within the margin of 0.002; the second query is 0.003
    // off in x and must miss.
    tree.queryPoint = QVector2D(5.0015f, 4.999f);
    tree.foundIndex = -1;
    tree.search(Box2f::fromPoint(tree.queryPoint).expanded(0.002));
    QCOMPARE(tree.foundIndex, 1);
    tree.queryPoint = QVector2D(5.003f, 5);
    // Without this reset the 1 of the search before would still stand and look like a hit.
    tree.foundIndex = -1;
    tree.search(Box2f::fromPoint(tree.queryPoint).expanded(0.002));
    QCOMPARE(tree.foundIndex, -1);
    // Declared after the tree, a and b are destroyed before it, so the tree is cleared while both
    // still exist.
    tree.clear();
}

QTEST_APPLESS_MAIN(TestPlaneSection)
#include "tst_PlaneSection.moc"
