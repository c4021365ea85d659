/*
 * Checks MeshIterator's plain walks and its plane, box and column queries, the latter largely by
 * comparing the reported triangles with a brute-force scan of the same mesh. The usual path is to
 * build a scene, make tables with preProcessSlicer() for planes or preProcessSliceXY() for boxes
 * and columns, list the triangles, and then collect the hits as global triangle indices. The list
 * is taken after the tables because plane binning can reorder corners. A table query that has
 * returned a hit holds the mesh mutex until its walk is exhausted or its iterator destroyed.
 */
#include <QQuaternion>
#include <QRegularExpression>
#include <QtConcurrent>
#include <QTest>

#include "core/ElementMesh.h"
#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "support/MeshGenerators.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <random>
#include <set>

using TriangleSet = std::set<int>;

namespace {

// A sphere, a torus and a small dense sphere in three elements, turned off
// the axes so that few corners share coordinates.
void buildScene(ElementMesh& mesh)
{
    MeshGenerators::addTo(mesh, MeshGenerators::sphere(10, 30, 60));
    mesh.switchToNewElement();
    MeshGenerators::addTo(mesh, MeshGenerators::torus(20, 5, 60, 30, QVector3D(5, -3, 2)));
    mesh.switchToNewElement();
    MeshGenerators::addTo(mesh, MeshGenerators::sphere(0.7f, 12, 24, QVector3D(-12, 14, -6)));
    // The rotation has to come before any preprocessing, because it drops the tables.
    mesh.rotate(QQuaternion::fromAxisAndAngle(QVector3D(1, 2, 3).normalized(), 27));
}

// Position i in the result is used as global triangle index i, so this relies on the plain walk
// visiting triangles in that order. Triangles flagged as removed would be listed too.
std::vector<std::array<QVector3D, 3>> allTriangles(ElementMesh& mesh)
{
    std::vector<std::array<QVector3D, 3>> out;
    MeshIterator walk(&mesh);
    std::array<QVector3D, 3> t;
    while (walk.nextTriangle(t.data()))
        out.push_back(t);
    return out;
}

// The interval is closed at both ends: a plane that only touches a corner counts, and a flat
// triangle is hit at exactly its own height.
TriangleSet bruteForcePlane(const std::vector<std::array<QVector3D, 3>>& tris, int axis, float z)
{
    TriangleSet hits;
    for (size_t i = 0; i < tris.size(); ++i) {
        const auto& t = tris[i];
        const float lo = std::min({t[0][axis], t[1][axis], t[2][axis]});
        const float hi = std::max({t[0][axis], t[1][axis], t[2][axis]});
        if (lo <= z && z <= hi)
            hits.insert(int(i));
    }
    return hits;
}

// Drops a triangle only if all three corners lie strictly beyond the same side on some axis. This
// amounts to an overlap test of corner boxes, so touching counts, and so does a triangle whose box
// overlaps while its surface passes by. Without withZ only x and y are compared, as a column has
// no height limits.
TriangleSet bruteForceBox(const std::vector<std::array<QVector3D, 3>>& tris, const QVector3D& lo,
                          const QVector3D& hi, bool withZ)
{
    TriangleSet hits;
    for (size_t i = 0; i < tris.size(); ++i) {
        bool separated = false;
        for (int a = 0; a < (withZ ? 3 : 2); ++a) {
            const auto& t = tris[i];
            separated = separated || (t[0][a] > hi[a] && t[1][a] > hi[a] && t[2][a] > hi[a])
                     || (t[0][a] < lo[a] && t[1][a] < lo[a] && t[2][a] < lo[a]);
        }
        if (!separated)
            hits.insert(int(i));
    }
    return hits;
}

// Drives one query to its end. step advances the iterator and returns false when nothing is left,
// which also frees the mesh for the next query.
template <typename Step>
TriangleSet queried(ElementMesh& mesh, Step step)
{
    TriangleSet hits;
    MeshIterator it(&mesh);
    QVector3D v[3];
    while (step(it, v)) {
        const int index = mesh.globalTriangleIndex(it.currentTriangleRef());
        // Real indices are never negative, so the marker cannot match a brute-force set: index 0
        // seen twice adds -1, index 4 adds -5.
        if (!hits.insert(index).second)
            hits.insert(-1 - index); // reported twice: marks the set as wrong
    }
    return hits;
}

} // namespace

// Slots ending in _data supply the rows for the test of the same name; the tests share no state
// through the class.
class TestMeshQueries : public QObject
{
    Q_OBJECT
private slots:
    void planeQueryMatchesBruteForce_data();
    void planeQueryMatchesBruteForce();
    void planeQueryCollectsFirstAndThirdCorner();
    void planeBinsOrderCorners_data();
    void planeBinsOrderCorners();
    void planeBinLevels();
    void boxQueriesMatchBruteForce_data();
    void boxQueriesMatchBruteForce();
    void farCellsAreStillFound();
    void gridCellKeys();
    void queriesWithoutTablesFindNothing();
    void plainWalks();
    void invalidElementsAreSkipped();
    void badElementRangeIsRefused_data();
    void badElementRangeIsRefused();
    void lockIsHeldUntilExhaustedOrDestroyed();
    void emptyMeshTakesNoLock();
    void queriesFromSeveralThreadsTakeTurns();
    void walkLeavesTheElementListUnshared();
};

void TestMeshQueries::planeQueryMatchesBruteForce_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<double>("step");
    // Binned along this axis first (-1: not), so that the bins are made again
    // over the records of the first binning.
    QTest::addColumn<int>("earlierAxis");
    QTest::newRow("z, slicer step") << 2 << 0.01 << -1;
    QTest::newRow("z, coarse") << 2 << 1.5 << -1;
    QTest::newRow("x, fine") << 0 << 0.003 << -1;
    QTest::newRow("y") << 1 << 0.1 << -1;
    QTest::newRow("z again, after x") << 2 << 0.01 << 0;
    QTest::newRow("z again, coarser") << 2 << 1.5 << 2;
}

void TestMeshQueries::planeQueryMatchesBruteForce()
{
    QFETCH(int, axis);
    QFETCH(double, step);
    QFETCH(int, earlierAxis);
    ElementMesh mesh;
    buildScene(mesh);
    // The second binning must replace the first completely. Leftover bins or a corner order made
    // for the other axis would show up as missing or doubled triangles.
    if (earlierAxis >= 0)
        mesh.preProcessSlicer(earlierAxis, 0.01);
    mesh.preProcessSlicer(axis, step);
    const auto tris = allTriangles(mesh); // after the corner reordering
    std::vector<float> heights;
    for (float z = -32.0f; z <= 32.0f; z += 0.37f)
        heights.push_back(z);
    for (int i = 0; i < 30; ++i) // planes through vertices hit triangles at their ends
        heights.push_back(tris[size_t(i * 97)][1][axis]);
    for (float z : heights) {
        const TriangleSet expected = bruteForcePlane(tris, axis, z);
        const TriangleSet found = queried(mesh, [z](MeshIterator& it, QVector3D* v) {
            return it.nextTriangleOnPlane(z, v);
        });
        // Comparing the sizes first makes a failure print both counts; the set comparison then
        // catches equal counts of different triangles.
        QCOMPARE(found.size(), expected.size());
        QVERIFY2(found == expected, qPrintable(QString("plane at %1").arg(z)));
    }
}

void TestMeshQueries::planeQueryCollectsFirstAndThirdCorner()
{
    ElementMesh mesh;
    buildScene(mesh);
    mesh.preProcessSlicer(2, 0.01);
    const auto tris = allTriangles(mesh);
    const TriangleSet expected = bruteForcePlane(tris, 2, 1.25f);
    QVector<QVector3D> points;
    MeshIterator it(&mesh);
    QVector3D v[3];
    // With a list to fill, a single call runs the whole query and returns false, appending two
    // points per hit instead of stopping at each triangle.
    QVERIFY(!it.nextTriangleOnPlane(1.25, v, nullptr, &points));
    QCOMPARE(points.size(), int(2 * expected.size()));
    // Binning leaves the middle value in the second corner, so the first and third span the
    // triangle's full extent along z. They may run upwards or downwards, hence the min and max.
    for (int i = 0; i < points.size(); i += 2)
        QVERIFY(std::min(points[i].z(), points[i + 1].z()) <= 1.25f
                && 1.25f <= std::max(points[i].z(), points[i + 1].z()));
}

// Corners are only rotated cyclically until the middle value comes second. For 5 1 3 the rotations
// are 1 3 5 and 3 5 1, and the first is taken; 1 5 3 can only become 5 3 1, because reaching 1 3 5
// would need a swap.
void TestMeshQueries::planeBinsOrderCorners_data()
{
    QTest::addColumn<QVector3D>("axisValues");
    QTest::addColumn<QVector3D>("stored");
    QTest::newRow("5 1 3") << QVector3D(5, 1, 3) << QVector3D(1, 3, 5);
    QTest::newRow("1 5 3") << QVector3D(1, 5, 3) << QVector3D(5, 3, 1);
    QTest::newRow("3 5 1") << QVector3D(3, 5, 1) << QVector3D(1, 3, 5);
    QTest::newRow("sorted") << QVector3D(1, 2, 3) << QVector3D(1, 2, 3);
}

void TestMeshQueries::planeBinsOrderCorners()
{
    QFETCH(QVector3D, axisValues);
    QFETCH(QVector3D, stored);
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(0, 0, axisValues[0]), QVector3D(1, 0, axisValues[1]),
                     QVector3D(0, 1, axisValues[2]));
    // A cyclic rotation keeps this normal, while swapping two corners would flip it.
    const QVector3D normalBefore = *mesh.faceNormalAt(0);
    mesh.preProcessSlicer(2, 1.0);
    QVector3D c[3];
    mesh.triangleVertices(0, c);
    QCOMPARE(QVector3D(c[0].z(), c[1].z(), c[2].z()), stored);
    QCOMPARE(*mesh.faceNormalAt(0), normalBefore); // winding kept
}

void TestMeshQueries::planeBinLevels()
{
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0.5f), QVector3D(0, 1, 3.9f)); // level 1, bin 0
    mesh.addTriangle(QVector3D(0, 0, 7), QVector3D(1, 0, 7), QVector3D(0, 1, 7));       // flat: level 0
    mesh.addTriangle(QVector3D(0, 0, -0.9f), QVector3D(1, 0, -0.9f), QVector3D(0, 1, -0.9f));
    mesh.preProcessSlicer(2, 1.0);
    MeshElement* e = mesh.elements[0];
    // The two fields bound the levels in use: the flat triangles sit on level 0, and the one with
    // an extent of 3.9 on level 1.
    QCOMPARE(e->_m_planeMinLevel, 0);
    QCOMPARE(e->_m_planeMaxLevel, 1);
    int slot = 0;
    QVERIFY(e->_m_axisBins[1].find(0u, slot));
    QVERIFY(e->_m_axisBins[0].find(7u, slot));
    QVERIFY(e->_m_axisBins[0].find(0u, slot)); // -0.9 truncates toward zero
    // Three triangles but only two bins on this level, 7 and 0. Since truncation goes toward zero,
    // bin 0 takes in values on both sides of it, from above -1 to below 1.
    QCOMPARE(e->_m_axisBins[0].count(), 2);

    auto hitsAt = [&mesh](double z) {
        return queried(mesh, [z](MeshIterator& it, QVector3D* v) { return it.nextTriangleOnPlane(z, v); });
    };
    QCOMPARE(hitsAt(7.0), TriangleSet{1});    // both ends included
    // As a double, -0.9 lies slightly below the corners' -0.9f, so an exact comparison in double
    // would miss this flat triangle.
    QCOMPARE(hitsAt(-0.9), TriangleSet{2});
    QCOMPARE(hitsAt(3.9), TriangleSet{0});
    QCOMPARE(hitsAt(-1.5), TriangleSet{});
}

void TestMeshQueries::boxQueriesMatchBruteForce_data()
{
    QTest::addColumn<double>("cellSize");
    QTest::newRow("cell 0.5") << 0.5;
    QTest::newRow("cell 2") << 2.0;
    QTest::newRow("cell 0.05") << 0.05;
}

void TestMeshQueries::boxQueriesMatchBruteForce()
{
    QFETCH(double, cellSize);
    ElementMesh mesh;
    buildScene(mesh);
    mesh.preProcessSliceXY(cellSize, nullptr, 0, 100);
    const auto tris = allTriangles(mesh);
    // The fixed seed repeats the same boxes on each run, so the query number in a failure message
    // is enough to find the case again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-30.0f, 30.0f);
    std::uniform_real_distribution<float> extent(0.0f, 12.0f);
    for (int q = 0; q < 80; ++q) {
        QVector3D lo(place(random), place(random), place(random));
        // Every tenth box has no size at all and is a single point. Extents are not negative, so
        // lo stays at or below hi on each axis.
        QVector3D size = q % 10 == 0 ? QVector3D() : QVector3D(extent(random), extent(random), extent(random));
        // A random point rarely meets a surface; starting at a triangle's corner guarantees at
        // least one hit.
        if (q % 10 == 1)
            lo = tris[size_t(q * 53)][0]; // a point on the surface
        const QVector3D hi = lo + size;

        const QVector3D box[2] = {lo, hi};
        const TriangleSet inBox = queried(mesh, [&box](MeshIterator& it, QVector3D* v) {
            return it.nextTriangleInBox(box, v);
        });
        QVERIFY2(inBox == bruteForceBox(tris, lo, hi, true), qPrintable(QString("box query %1").arg(q)));

        // The column is the same box without its z limits, so its expected set comes from the same
        // corners with z left out.
        const QVector2D rect[2] = {lo.toVector2D(), hi.toVector2D()};
        const TriangleSet inColumn = queried(mesh, [&rect](MeshIterator& it, QVector3D* v) {
            return it.nextTriangleInColumn(rect, v);
        });
        QVERIFY2(inColumn == bruteForceBox(tris, lo, hi, false),
                 qPrintable(QString("column query %1").arg(q)));

        // Box queries append all three corners of a hit, where plane queries append two.
        QVector<QVector3D> points;
        MeshIterator collector(&mesh);
        QVector3D v[3];
        QVERIFY(!collector.nextTriangleInBox(box, v, nullptr, &points));
        QCOMPARE(points.size(), int(3 * inBox.size()));
    }
}

void TestMeshQueries::farCellsAreStillFound()
{
    // Small triangles at up to 100000 cells from the origin: beyond what the
    // 16-bit halves of a cell key can tell apart.
    ElementMesh mesh;
    // At i = 50 x is 1000, which is cell 100000 at size 0.01. Sixteen bits hold 65536 values, so
    // that cell shares its half of the key with cell 34464, and a matching key alone does not
    // prove a hit.
    for (int i = -50; i <= 50; ++i) {
        const QVector3D at(i * 20.0f, -i * 13.0f, 0);
        mesh.addTriangle(at, at + QVector3D(0.01f, 0, 0), at + QVector3D(0, 0.01f, 0.01f));
    }
    mesh.preProcessSliceXY(0.01, nullptr, 0, 100);
    const auto tris = allTriangles(mesh);
    for (int i = -50; i <= 50; i += 7) {
        // Floats near 1000 are about 0.00006 apart, so the margin of 0.001 around the corner
        // survives rounding.
        const QVector3D lo(i * 20.0f - 0.001f, -i * 13.0f - 0.001f, -1), hi = lo + QVector3D(0.002f, 0.002f, 2);
        const QVector3D box[2] = {lo, hi};
        const TriangleSet found = queried(mesh, [&box](MeshIterator& it, QVector3D* v) {
            return it.nextTriangleInBox(box, v);
        });
        QCOMPARE(found, bruteForceBox(tris, lo, hi, true));
        // Exactly one hit: the triangles are 20 apart in x, so a second one could only come from
        // cells with coinciding keys.
        QCOMPARE(found.size(), size_t(1));
    }
    // This range covers 400000 base cells per axis, more than a key half can count, yet each of
    // the 101 triangles must be reported once and not again for every repeated key.
    const QVector2D everything[2] = {QVector2D(-2000, -2000), QVector2D(2000, 2000)};
    const TriangleSet all = queried(mesh, [&everything](MeshIterator& it, QVector3D* v) {
        return it.nextTriangleInColumn(everything, v);
    });
    QCOMPARE(all.size(), size_t(101));
}

void TestMeshQueries::gridCellKeys()
{
    ElementMesh mesh;
    // XY extent 0.5 x 3.2 on base cell 1: level 1, centre (0.25, 1.6), key 0x00008000.
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(0.5f, 0, 0), QVector3D(0, 3.2f, 0));
    // Centre x = -0.5 on level 0 falls into column 0.
    mesh.addTriangle(QVector3D(-0.7f, 5.1f, 0), QVector3D(-0.3f, 5.1f, 0), QVector3D(-0.5f, 5.4f, 0));
    mesh.preProcessSliceXY(1.0, nullptr, 0, 100);
    MeshElement* e = mesh.elements[0];
    int slot = 0;
    QVERIFY(e->_m_gridCells[1].find(0x00008000u, slot));
    // The corner box runs from 5.1 to 5.4 in y, so its centre 5.25 falls into row 5, the amount by
    // which this key exceeds the one above.
    QVERIFY(e->_m_gridCells[0].find(0x00008005u, slot));
    QCOMPARE(e->_m_gridMinLevel, 0);
    QCOMPARE(e->_m_gridMaxLevel, 1);

    // A single point finds the triangles whose corner box holds it; touching counts.
    const QVector2D point[2] = {QVector2D(0.5f, 0), QVector2D(0.5f, 0)};
    // The point is the triangle's own corner at (0.5, 0), on the edge of its corner box.
    const TriangleSet found = queried(mesh, [&point](MeshIterator& it, QVector3D* v) {
        return it.nextTriangleInColumn(point, v);
    });
    QCOMPARE(found, TriangleSet{0});
    // A z range that misses the cells finds nothing.
    const QVector3D above[2] = {QVector3D(-5, -5, 1), QVector3D(5, 10, 2)};
    // In x and y the box covers both triangles, so only its z range from 1 to 2 can rule them out,
    // as they lie at z = 0.
    const TriangleSet none = queried(mesh, [&above](MeshIterator& it, QVector3D* v) {
        return it.nextTriangleInBox(above, v);
    });
    QVERIFY(none.empty());
}

void TestMeshQueries::queriesWithoutTablesFindNothing()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QVector3D v[3];
    {
        // The inner scope destroys the iterator before the mesh is changed. The announced warning
        // must appear word for word, or the test fails.
        MeshIterator it(&mesh);
        QTest::ignoreMessage(QtWarningMsg, "Error! Do you forget preProcessSlicer() 0 ?");
        QVERIFY(!it.nextTriangleOnPlane(0.5, v));
    }
    mesh.preProcessSlicer(2, 0.1);
    {
        // Plane tables do not serve box queries: after preProcessSlicer() alone the box query
        // still warns and finds nothing.
        MeshIterator it(&mesh);
        const QVector3D box[2] = {QVector3D(0, 0, 0), QVector3D(1, 1, 1)};
        QTest::ignoreMessage(QtWarningMsg, "Error! Do you forget preProcessSliceXY() 1 ?");
        QVERIFY(!it.nextTriangleInBox(box, v));
    }
}

void TestMeshQueries::plainWalks()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    mesh.switchToNewElement();
    mesh.switchToNewElement();
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(2, 0, 0), 1));
    // Removal sets a flag and leaves the triangle in place, which is why nextTriangle() still
    // counts 24 while nextLiveTriangle() gives 23.
    mesh.removeTriangle(TriangleRef(2, 3));

    MeshIterator triangles(&mesh);
    QVector3D v[3];
    int flags = -1, count = 0, removed = 0;
    while (triangles.nextTriangle(v, nullptr, &flags)) {
        ++count;
        removed += flags == 1;
    }
    QCOMPARE(count, 24);
    QCOMPARE(removed, 1);
    QVERIFY(!triangles.nextTriangle(v));

    MeshIterator live(&mesh);
    count = 0;
    bool refsFollow = true;
    while (live.nextLiveTriangle(v, nullptr, &flags)) {
        // The reference must belong to the triangle just returned even when the walk has stepped
        // over a removed one.
        refsFollow = refsFollow && flags != 1 && live.currentTriangleRef() != TriangleRef(2, 3);
        ++count;
    }
    QCOMPARE(count, 23);
    QVERIFY(refsFollow);

    MeshIterator vertices(&mesh);
    QVector3D p;
    int words = 0;
    while (vertices.nextVertex(&p)) {
        ++words;
        // The fifth word has index 4, and 4 / 3 = 1 in whole numbers, so it belongs to the second
        // triangle of element 0.
        if (words == 5)
            QCOMPARE(vertices.currentTriangleRef(), TriangleRef(0, 1));
    }
    // Two cubes of 12 triangles with 3 corners each. The vertex walk includes the removed
    // triangle's corners.
    QCOMPARE(words, 72);

    MeshIterator blocks(&mesh);
    MeshElement* element = nullptr;
    int elementsWalked = 0;
    while (blocks.nextElement(&element))
        ++elementsWalked;
    QCOMPARE(elementsWalked, 2); // the empty element is passed over

    // The iterator works on the element list as it was at construction, so the triangle added next
    // does not raise the count to 25.
    MeshIterator flat(&mesh);
    mesh.switchToNewElement(); // elements added after the iterator was built are not visited
    mesh.addTriangle(QVector3D(9, 9, 9), QVector3D(10, 9, 9), QVector3D(9, 10, 9));
    QVector2D xy[3];
    int flatCount = 0;
    while (flat.nextTriangle2D(xy))
        ++flatCount;
    QCOMPARE(flatCount, 24);
}

void TestMeshQueries::invalidElementsAreSkipped()
{
    ElementMesh mesh;
    for (int i = 0; i < 3; ++i) {
        mesh.switchToNewElement();
        MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(2 * i, 0, 0), 1));
    }
    mesh.preProcessSlicer(2, 0.1);
    MeshIterator it(&mesh);
    // The arguments are a start and a count, so these two calls exclude elements 0 and 2 and leave
    // only the middle cube.
    it.setElementInvalid(0, 1);
    it.setElementInvalid(2, 1);
    QVector3D v[3];
    int count = 0;
    while (it.nextTriangleOnPlane(0.5, v)) {
        QCOMPARE(it.currentTriangleRef().element, 1);
        ++count;
    }
    // Each side face has two triangles crossing z = 0.5; the top and bottom faces lie at 1 and 0
    // and are not met.
    QCOMPARE(count, 8); // the four side faces of the middle cube

    MeshIterator none(&mesh);
    none.setElementInvalid(0, 3);
    QVERIFY(!none.nextTriangle(v));
    QVERIFY(!none.nextTriangleOnPlane(0.5, v));
    QVERIFY(mesh.mutex.tryLock()); // the query released the lock before returning
    mesh.mutex.unlock();
}

void TestMeshQueries::badElementRangeIsRefused_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::newRow("one past the end") << 0 << 4;
    QTest::newRow("starting past the end") << 3 << 1;
    QTest::newRow("negative start") << -1 << 2;
    QTest::newRow("empty") << 1 << 0;
    QTest::newRow("negative count") << 2 << -1;
    // Here start + count does not fit an int, so a range check that adds them would overflow
    // instead of refusing.
    QTest::newRow("sum beyond int") << 2 << std::numeric_limits<int>::max();
}

// A caller's bad range is refused and leaves the walk whole: the program
// goes on, every triangle is still visited.
void TestMeshQueries::badElementRangeIsRefused()
{
    QFETCH(int, start);
    QFETCH(int, count);
    ElementMesh mesh;
    for (int i = 0; i < 3; ++i) {
        mesh.switchToNewElement();
        MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(2 * i, 0, 0), 1));
    }
    MeshIterator it(&mesh);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setElementInvalid"));
    QVERIFY(!it.setElementInvalid(start, count));
    QVector3D v[3];
    int walked = 0;
    while (it.nextTriangle(v))
        ++walked;
    QCOMPARE(walked, 36);
    // A range that ends exactly at the last element is accepted, also after a refusal and a
    // finished walk.
    QVERIFY(it.setElementInvalid(1, 2));
}

void TestMeshQueries::lockIsHeldUntilExhaustedOrDestroyed()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    mesh.preProcessSlicer(2, 0.1);
    QVector3D v[3];
    {
        // The scope ends with the query half done, so the destructor has to give the lock back.
        MeshIterator it(&mesh);
        QVERIFY(it.nextTriangleOnPlane(0.5, v));
        QVERIFY(it.locked);
        // tryLock() fails even on the thread that holds the lock, so a second query started here
        // on the same thread would wait forever.
        QVERIFY(!mesh.mutex.tryLock());
    }
    QVERIFY(mesh.mutex.tryLock()); // the destructor released it
    mesh.mutex.unlock();

    MeshIterator it(&mesh);
    while (it.nextTriangleOnPlane(0.5, v)) {
    }
    QVERIFY(!it.locked);
    QVERIFY(mesh.mutex.tryLock());
    // The test itself holds the mutex now. If the exhausted iterator tried to lock again, this
    // call would never return.
    QVERIFY(!it.nextTriangleOnPlane(0.5, v)); // again: false, and the mutex is left alone
    mesh.mutex.unlock();

    MeshIterator fresh(&mesh);
    // Assigning a new iterator starts the walk over. The mutex is free at this point and neither
    // iterator holds it, so the next query can take it.
    it = fresh;
    QVERIFY(it.nextTriangleOnPlane(0.5, v));
}

void TestMeshQueries::emptyMeshTakesNoLock()
{
    ElementMesh mesh;
    MeshIterator it(&mesh);
    QVector3D v[3];
    const QVector3D box[2] = {QVector3D(0, 0, 0), QVector3D(1, 1, 1)};
    // With no elements there is nothing to search, so the query ends before locking and without a
    // warning about missing tables.
    QVERIFY(!it.nextTriangleInBox(box, v));
    QVERIFY(!it.locked);
    QVERIFY(!it.nextTriangle(v));
    QVERIFY(mesh.mutex.tryLock());
    mesh.mutex.unlock();
}

void TestMeshQueries::queriesFromSeveralThreadsTakeTurns()
{
    // The walk state lives in the elements, so concurrent queries on one mesh
    // are only right because the mesh lock makes them take turns.
    ElementMesh mesh;
    buildScene(mesh);
    mesh.preProcessSlicer(2, 0.01);
    const auto tris = allTriangles(mesh);
    std::vector<float> heights;
    for (float z = -20.0f; z <= 20.0f; z += 0.5f)
        heights.push_back(z);
    // Worker 0 takes the even heights and worker 1 the odd ones. The outcome is returned as a
    // bool, because QVERIFY leaves its function with a plain return and does not fit a lambda that
    // yields a value.
    auto sweep = [&mesh, &heights, &tris](int worker) {
        bool right = true;
        for (int round = 0; round < 5; ++round)
            for (size_t i = size_t(worker); i < heights.size(); i += 2) {
                QVector<QVector3D> points;
                // A new iterator for each height gives up the lock between queries, which lets the
                // other thread in.
                MeshIterator it(&mesh);
                QVector3D v[3];
                it.nextTriangleOnPlane(heights[i], v, nullptr, &points);
                // Two points per hit, so mixed-up walk state would show as a wrong number of
                // points.
                right = right && size_t(points.size()) == 2 * bruteForcePlane(tris, 2, heights[i]).size();
            }
        return right;
    };
    QFuture<bool> first = QtConcurrent::run(sweep, 0);
    QFuture<bool> second = QtConcurrent::run(sweep, 1);
    QVERIFY(first.result());
    QVERIFY(second.result());
}

// The renderer uploads buffers from the mesh's list while a job walks it: were
// the list shared with the walk, the renderer's access would reallocate it
// under the walk (and the walk's under the renderer).
void TestMeshQueries::walkLeavesTheElementListUnshared()
{
    ElementMesh mesh;
    buildScene(mesh);
    MeshIterator it(&mesh);
    // Qt lists share storage when copied, and a shared copy would make isDetached() false. The
    // iterator therefore needs storage of its own, holding the same element pointers.
    QVERIFY(mesh.elements.isDetached());
    QCOMPARE(it.elements, mesh.elements);
    QVector3D v[3];
    QVERIFY(it.nextTriangle(v));
    // Stepping must not bring the sharing back either.
    QVERIFY(mesh.elements.isDetached());
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestMeshQueries)
#include "tst_MeshQueries.moc"
