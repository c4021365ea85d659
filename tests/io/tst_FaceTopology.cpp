/*
 * Checks how corners are welded into vertices on a grid and how faces and edges are then built
 * over them. The order is fixed: weldCorners groups the corners by cell key, and only then can
 * FaceTopology::build turn three corners at a time into a face whose sides become shared edges.
 * The mesh points into the corner floats and the topology points to the mesh, so the tests hold
 * them as locals that outlive their users. The expected vertex indices follow the order in which
 * cells first appear.
 */
#include <QTest>

#include <vector>

#include "io/FaceSetMesh.h"
#include "io/FaceTopology.h"

namespace {

// Corner arrays of 6 floats (position, normal) per corner.
struct Corners
{
    std::vector<float> floats;

    Corners& add(float x, float y, float z)
    {
        floats.insert(floats.end(), {x, y, z, 0.0f, 0.0f, 1.0f});
        return *this;
    }
};

FaceSetMesh weldedMesh(const Corners& corners, float tolerance)
{
    // The corners, their count and the tolerance must be set before weldCorners reads them.
    FaceSetMesh mesh;
    mesh.corners = corners.floats.data();
    mesh.cornerCount = int(corners.floats.size() / 6);
    mesh.tolerance = tolerance;
    mesh.weldCorners();
    return mesh;
}

// Two triangles over the square (0,0)-(1,1), sharing the diagonal; the first
// lists it as corner 0 to corner 1, the second as corner 2 to corner 0 the
// other way round.
Corners twoTriangles()
{
    Corners c;
    c.add(0, 0, 0).add(1, 1, 0).add(0, 1, 0);
    c.add(0, 0, 0).add(1, 0, 0).add(1, 1, 0);
    return c;
}

Corners tetrahedron()
{
    Corners c;
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    for (const auto& f : faces)
        for (int k : f)
            c.add(p[k][0], p[k][1], p[k][2]);
    return c;
}

quint64 key(quint64 kx, quint64 ky, quint64 kz)
{
    // A cell number has 21 bits here and must stay below 2097152. x takes the top field, z the
    // lowest.
    return (kx << 42) | (ky << 21) | kz;
}

} // namespace

class TestFaceTopology : public QObject
{
    Q_OBJECT
private slots:
    void weldKey_data();
    void weldKey();
    void weldKeyFieldsMeetAtTheBound();
    void coincidentCornersWeld();
    void weldedPositionsSnapToTheGrid();
    void sharedEdgeHasBothFaceRefs();
    void tetrahedronIsClosed();
    void degenerateTriangleIsSkipped();
    void reserveFollowsTheCornerCount();
    void edgeKeyOrdersTheVertices();
};

void TestFaceTopology::weldKey_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<quint64>("expected");
    // A cell is (value + 1000) / tolerance cut to a whole number: 1.2 gives 2002.4 and so 2002, -3
    // gives 1994 and 10 gives 2020.
    QTest::newRow("cells of 0.5") << 1.2f << -3.0f << 10.0f << 0.5f << key(2002, 1994, 2020);
    // Tolerance 0 selects a fixed grid of 0.001, so the value 0 falls in cell 1000000.
    QTest::newRow("fixed grid, origin") << 0.0f << 0.0f << 0.0f << 0.0f << key(1000000, 1000000, 1000000);
    QTest::newRow("fixed grid, last cell apart") << 1097.0f << -1000.0f << 0.0f << 0.0f
                                                  << key(2097000, 0, 1000000);
}

void TestFaceTopology::weldKey()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    QFETCH(float, tolerance);
    QFETCH(quint64, expected);
    QCOMPARE(FaceSetMesh::weldKey(x, y, z, tolerance), expected);
}

// Cells are not masked: a cell number of 2^21 spills into the next field.
void TestFaceTopology::weldKeyFieldsMeetAtTheBound()
{
    // The z cell is 2096152 + 1000 = 2^21, and that bit is the lowest of the y field. In the
    // second key y = -999 gives cell 1 and sets the same bit.
    const quint64 spilled = FaceSetMesh::weldKey(-1000.0f, -1000.0f, 2096152.0f, 1.0f);
    const quint64 nextRow = FaceSetMesh::weldKey(-1000.0f, -999.0f, -1000.0f, 1.0f);
    QCOMPARE(spilled, quint64(1) << 21);
    QCOMPARE(spilled, nextRow);
}

void TestFaceTopology::coincidentCornersWeld()
{
    const Corners corners = twoTriangles();
    FaceSetMesh mesh = weldedMesh(corners, 0.0f);
    QCOMPARE(int(mesh.weldGroups.size()), 4);
    QCOMPARE(mesh.weldGroups[0], (QVector<qint32>{0, 3}));
    QCOMPARE(mesh.weldGroups[1], (QVector<qint32>{1, 5}));
    QCOMPARE(mesh.weldGroups[3], (QVector<qint32>{4}));
    QCOMPARE(mesh.weldedIndexOf(QVector3D(1, 1, 0)), 1);
    // 0 is also the index of a real vertex, so the answer alone does not tell a miss from a hit on
    // vertex 0.
    QCOMPARE(mesh.weldedIndexOf(QVector3D(5, 5, 5)), 0); // unknown cell
}

void TestFaceTopology::weldedPositionsSnapToTheGrid()
{
    Corners corners;
    corners.add(1.1f, 2.3f, 0.2f).add(1.4f, 2.2f, 0.4f).add(3.2f, -0.7f, 0.1f);
    FaceSetMesh mesh = weldedMesh(corners, 0.5f);
    QCOMPARE(int(mesh.weldGroups.size()), 2); // the first two share a cell
    // Points snap to the lower bound of their cell before averaging: (1, 2, 0) and (3, -1, 0) give
    // (2, 0.5, 0), not the midpoint of the raw points.
    QCOMPARE(mesh.edgeMidpoint(QVector3D(1.4f, 2.2f, 0.4f), QVector3D(3.2f, -0.7f, 0.1f)),
             QVector3D(2.0f, 0.5f, 0.0f));
    QCOMPARE(mesh.weldedPositions[0], QVector3D(1.0f, 2.0f, 0.0f));
    QCOMPARE(mesh.boundsMin, QVector3D(1.0f, -1.0f, 0.0f));
    QCOMPARE(mesh.boundsMax, QVector3D(3.0f, 2.0f, 0.0f));
}

void TestFaceTopology::sharedEdgeHasBothFaceRefs()
{
    const Corners corners = twoTriangles();
    FaceSetMesh mesh = weldedMesh(corners, 0.0f);
    FaceTopology topology;
    topology.build(mesh);
    QCOMPARE(topology.mesh, &mesh);
    QCOMPARE(int(topology.faces.size()), 2);
    QCOMPARE(topology.faces[1].firstCorner, 3);
    QCOMPARE(int(topology.edges.size()), 5);

    const qint32 shared = topology.edgeIndex.value(FaceTopology::edgeKey(1, 0), -1);
    QVERIFY(shared >= 0);
    const FaceTopology::EdgeRecord& edge = topology.edges[size_t(shared)];
    QCOMPARE(edge.first, 0);
    QCOMPARE(edge.second, 1);
    // A ref carries the face number and the side. The second face has the vertices 0, 3, 1, so its
    // third side, 1 to 0, is this edge.
    QCOMPARE(edge.faceRefs, (QVector<qint32>{0, qint32(1u | FaceTopology::kTagThirdEdge)}));
}

void TestFaceTopology::tetrahedronIsClosed()
{
    const Corners corners = tetrahedron();
    FaceSetMesh mesh = weldedMesh(corners, 0.0f);
    FaceTopology topology;
    topology.build(mesh);
    QCOMPARE(int(topology.faces.size()), 4);
    QCOMPARE(int(topology.edges.size()), 6);
    QCOMPARE(topology.edgeIndex.size(), 6);
    for (const FaceTopology::EdgeRecord& edge : topology.edges) {
        QCOMPARE(edge.faceRefs.size(), 2);
        // Each ref names a face and the side it sits on; both must agree.
        for (qint32 ref : edge.faceRefs) {
            // Unsigned, because the tag of the third side sets the top bit, and a signed shift
            // would give a negative side.
            const quint32 bits = quint32(ref);
            const FaceTopology::FaceRecord& face = topology.faces[bits & FaceTopology::kFaceMask];
            const qint32 sides[3][2] = {{face.a, face.b}, {face.b, face.c}, {face.c, face.a}};
            const int side = int(bits >> 30);
            QVERIFY(side < 3);
            QCOMPARE(FaceTopology::edgeKey(sides[side][0], sides[side][1]),
                     FaceTopology::edgeKey(edge.first, edge.second));
        }
    }
}

void TestFaceTopology::degenerateTriangleIsSkipped()
{
    Corners corners = twoTriangles();
    corners.add(0, 0, 0).add(0.1f, 0, 0).add(1, 0, 0); // two corners in one cell
    // With cells of 0.5 the x values 0 and 0.1 fall together while 0 and 1 stay apart, so only the
    // added triangle collapses.
    FaceSetMesh mesh = weldedMesh(corners, 0.5f);
    FaceTopology topology;
    topology.build(mesh);
    QCOMPARE(int(topology.faces.size()), 2);
    QCOMPARE(int(topology.edges.size()), 5);
}

void TestFaceTopology::reserveFollowsTheCornerCount()
{
    const FaceTopology::Reserve hundred = FaceTopology::reserveFor(100);
    // A closed mesh has a third as many faces as corners and half as many edges: 33 and 50 for 100
    // corners, which these reserves hold.
    QCOMPARE(hundred.edgeIndex, 70);
    QCOMPARE(hundred.edges, 51);
    QCOMPARE(hundred.faces, 34);
    QCOMPARE(FaceTopology::reserveFor(0).edgeIndex, 1);
}

void TestFaceTopology::edgeKeyOrdersTheVertices()
{
    // The larger vertex goes into the high 32 bits, so both directions of a side give one key.
    QCOMPARE(FaceTopology::edgeKey(7, 3), (quint64(7) << 32) | 3u);
    QCOMPARE(FaceTopology::edgeKey(3, 7), FaceTopology::edgeKey(7, 3));
}

QTEST_APPLESS_MAIN(TestFaceTopology)
#include "tst_FaceTopology.moc"
