/*
 * Checks how a triangle mesh is turned into shared vertices, triangle records and an edge map,
 * using generated shapes whose counts are known in advance. Most tests fill an ElementMesh, call
 * build() to weld the vertices and copy the triangles, then buildEdgeMap() to link triangles
 * through their common edges. Others skip the mesh and add vertices and triangles by hand, or pick
 * triangles by box. Each test makes its own mesh and topology, so no state passes between them.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/Box3f.h"
#include "core/ElementMesh.h"
#include "core/MeshTopology.h"
#include "core/printerHelper.h"
#include "jobs/Job.h"
#include "support/MeshGenerators.h"

namespace {

// Adds the comparison result, 0 or 1, for each edge, so the sum is the number of edges used by
// exactly one triangle. Edges shared by three or more are not counted here;
// everyEdgeHasTwoTriangles() catches those.
int borderEdges(const MeshTopology& topology)
{
    int count = 0;
    for (const auto& entry : topology.edges)
        count += entry.second->triangles.size() == 1;
    return count;
}

// Returns true for an empty edge map as well, so a caller must also check the triangle or edge
// count to know that something was built.
bool everyEdgeHasTwoTriangles(const MeshTopology& topology)
{
    for (const auto& entry : topology.edges)
        if (entry.second->triangles.size() != 2)
            return false;
    return true;
}

} // namespace

class TestMeshTopology : public QObject
{
    Q_OBJECT
private slots:
    void closedMeshesHaveNoBorderEdges_data();
    void closedMeshesHaveNoBorderEdges();
    void openMeshHasBorder();
    void buildAcrossElementsMergesVertices();
    void buildKeepsRemovedSlotsWithTheirSource();
    void buildFromBoxes();
    void addTriangleRefusesDegenerate();
    void sharedEdgeGivesOneRecord();
    void addVertexComparesBytes();
    void faceNormalsAndMarks();
    void progress();
};

// Qt Test pairs this slot with the test of the same name without "_data" and runs that test once
// per row.
void TestMeshTopology::closedMeshesHaveNoBorderEdges_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("cube") << 0;
    QTest::newRow("sphere") << 1;
    QTest::newRow("torus") << 2;
}

void TestMeshTopology::closedMeshesHaveNoBorderEdges()
{
    QFETCH(int, shape);
    const MeshGenerators::TriangleList list = shape == 0 ? MeshGenerators::cube(QVector3D(0, 0, 0), 1)
                                            : shape == 1 ? MeshGenerators::sphere(10, 30, 60)
                                                         : MeshGenerators::torus(20, 5, 60, 30);
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, list);
    MeshTopology topology;
    topology.build(&mesh, nullptr, 0, 100);
    topology.buildEdgeMap(nullptr, 0, 100);
    // The generators return a flat list with three points per triangle, hence the division. The
    // cube's 36 points give 12 triangles.
    QCOMPARE(topology.triangles.size(), list.size() / 3);
    QCOMPARE(borderEdges(topology), 0);
    QVERIFY(everyEdgeHasTwoTriangles(topology));
    // Euler: V - E + F is 2 for a sphere-like surface and 0 for a torus.
    const int euler = int(topology.vertices.size()) - int(topology.edges.size()) + int(topology.triangles.size());
    // For the cube this is 8 - 18 + 12 = 2. A vertex that failed to weld would raise V and split
    // edges, so the sum also guards the merging.
    QCOMPARE(euler, shape == 2 ? 0 : 2);
    QVERIFY(topology.vertexIndex.isEmpty()); // the key table served the build only
}

void TestMeshTopology::openMeshHasBorder()
{
    MeshGenerators::TriangleList list = MeshGenerators::cube(QVector3D(0, 0, 0), 1);
    // Six points are two triangles. The 10 left have 30 sides: 13 edges shared by two triangles
    // and the 4 sides of the open square. The diagonal of the removed face vanishes with both its
    // triangles.
    list.erase(list.begin(), list.begin() + 6); // without the bottom face
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, list);
    MeshTopology topology;
    topology.build(&mesh, nullptr, 0, 100);
    topology.buildEdgeMap(nullptr, 0, 100);
    QCOMPARE(borderEdges(topology), 4);
}

void TestMeshTopology::buildAcrossElementsMergesVertices()
{
    // The two halves of a sphere in two elements: only the topology joins them.
    const MeshGenerators::TriangleList list = MeshGenerators::sphere(4, 10, 20);
    ElementMesh mesh;
    // Dividing by 6 before multiplying by 3 keeps the cut on a triangle boundary, even for an odd
    // number of triangles.
    const size_t half = (list.size() / 6) * 3;
    MeshGenerators::addTo(mesh, MeshGenerators::TriangleList(list.begin(), list.begin() + long(half)));
    mesh.switchToNewElement();
    MeshGenerators::addTo(mesh, MeshGenerators::TriangleList(list.begin() + long(half), list.end()));
    MeshTopology topology;
    topology.build(&mesh, nullptr, 0, 100);
    topology.buildEdgeMap(nullptr, 0, 100);
    QCOMPARE(borderEdges(topology), 0);
    // Nine rings of 20 vertices plus two poles make 182. Seam vertices stored once per element
    // would push the count above that.
    QCOMPARE(topology.vertices.size(), size_t(20 * 9 + 2));
    // A source is the element index and the triangle's index within that element, not a running
    // number. The 360 triangles split into 180 and 180, so the last one is (1, 179).
    QCOMPARE(topology.triangles.back().source, TriangleRef(1, int(list.size() / 3 - half / 3 - 1)));
}

void TestMeshTopology::buildKeepsRemovedSlotsWithTheirSource()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    // The topology must not close the gap: with 12 records kept, record 5 still stands for slot 5,
    // and the records after it keep matching their slots too.
    mesh.removeTriangle(TriangleRef(0, 5));
    MeshTopology topology;
    topology.build(&mesh, nullptr, 0, 100);
    QCOMPARE(topology.triangles.size(), size_t(12));
    QCOMPARE(topology.triangles[5].source, TriangleRef(0, 5));
    QVERIFY(!topology.triangles[5].mark);
}

void TestMeshTopology::buildFromBoxes()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(5, 0, 0), 1));
    MeshTopology topology;
    const Box3f nearFirst = Box3f::fromTwoPoints(QVector3D(-1, -1, -1), QVector3D(0, 2, 2), true);
    topology.buildFromBox(&mesh, &nearFirst); // touching the left face counts
    // The box ends at x = 0. The other four faces of the first cube have an edge on that plane, so
    // their triangles touch it too; the second cube starts at x = 5 and adds nothing.
    QCOMPARE(topology.triangles.size(), size_t(10)); // all but the two right-face triangles
    const std::vector<Box3f> none;
    // The same topology is reused on purpose. An empty box list must leave it empty, which shows
    // that each call replaces the earlier result instead of adding to it.
    topology.buildFromBoxes(&mesh, &none);
    QVERIFY(topology.triangles.empty());
    const std::vector<Box3f> overlapping{Box3f::fromTwoPoints(QVector3D(-1, -1, -1), QVector3D(2, 2, 2), true),
                                         Box3f::fromTwoPoints(QVector3D(0, 0, 0), QVector3D(6, 1, 1), true)};
    // The first cube touches both boxes and the second cube just the latter. Collecting per box
    // without a check for repeats would give 36 triangles instead of 24.
    topology.buildFromBoxes(&mesh, &overlapping);
    QCOMPARE(topology.triangles.size(), size_t(24)); // each once
}

void TestMeshTopology::addTriangleRefusesDegenerate()
{
    MeshTopology topology;
    const int a = topology.addVertex(QVector3D(0, 0, 0));
    const int b = topology.addVertex(QVector3D(1, 0, 0));
    // Two equal corners leave no area and would make an edge from a vertex to itself. The refusal
    // has to come before anything is stored, so both containers are checked afterwards.
    const int repeated[3] = {a, b, a};
    QCOMPARE(topology.addTriangle(repeated, true), -1);
    QVERIFY(topology.triangles.empty());
    QVERIFY(topology.edges.empty());
}

void TestMeshTopology::sharedEdgeGivesOneRecord()
{
    MeshTopology topology;
    int v[4];
    v[0] = topology.addVertex(QVector3D(0, 0, 0));
    v[1] = topology.addVertex(QVector3D(1, 0, 0));
    v[2] = topology.addVertex(QVector3D(1, 1, 0));
    v[3] = topology.addVertex(QVector3D(0, 1, 0));
    const int first[3] = {v[0], v[1], v[2]};
    const int second[3] = {v[0], v[2], v[3]};
    QCOMPARE(topology.addTriangle(first, true), 0);
    QCOMPARE(topology.addTriangle(second, true), 1);
    // Two triangles have six sides, and the shared diagonal counts once. No buildEdgeMap() call is
    // needed here, as addTriangle() has already recorded the edges.
    QCOMPARE(topology.edges.size(), size_t(5));
    // The first triangle runs along the diagonal from v[2] to v[0] and the second from v[0] to
    // v[2], yet both land in one record.
    const EdgeRecord* diagonal = topology.edges.at(quint64(printerHelper::edgeKey(v[2], v[0])));
    QCOMPARE(diagonal->triangles, (std::vector<int>{0, 1}));
    // The two lists run in parallel: opposite[i] is the corner of triangles[i] that is not on the
    // edge.
    QCOMPARE(diagonal->opposite, (std::vector<int>{v[1], v[3]}));
    // A triangle added by hand comes from no mesh, which is marked by -1 for both parts of the
    // source.
    QCOMPARE(topology.triangles[1].source, TriangleRef(-1, -1));
}

void TestMeshTopology::addVertexComparesBytes()
{
    MeshTopology topology;
    QCOMPARE(topology.addVertex(QVector3D(0, 0, 0)), 0);
    // -0.0f equals 0.0f in a float comparison but differs in its sign bit, so it becomes a new
    // vertex. Welding therefore needs coordinates that are identical bit for bit.
    QCOMPARE(topology.addVertex(QVector3D(-0.0f, 0, 0)), 1);
    QCOMPARE(topology.addVertex(QVector3D(0, 0, 0)), 0);
}

void TestMeshTopology::faceNormalsAndMarks()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    MeshTopology topology;
    topology.clearEdgeMarks(); // empty map: nothing to do
    topology.build(&mesh, nullptr, 0, 100);
    topology.buildEdgeMap(nullptr, 0, 100);
    topology.computeFaceNormals();
    QCOMPARE(topology.faceNormals.size(), size_t(12));
    // Triangles 0 and 1 form the bottom and 2 and 3 the top. The exact comparison also fixes the
    // winding, since reversed corners would flip the sign.
    QCOMPARE(topology.faceNormals[0], QVector3D(0, 0, -1));
    QCOMPARE(topology.faceNormals[2], QVector3D(0, 0, 1));
    for (auto& entry : topology.edges)
        entry.second->mark = true;
    topology.clearEdgeMarks();
    for (const auto& entry : topology.edges)
        QVERIFY(!entry.second->mark);
}

void TestMeshTopology::progress()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::sphere(5, 20, 40));
    Job job;
    QSignalSpy spy(&job, &Job::pogressSig);
    MeshTopology topology;
    topology.build(&mesh, &job, 0, 50);
    QVERIFY(spy.count() > 10);
    // Progress is sent as a fraction of the whole job, so the range 0 to 50 ends at 0.5 and the
    // first step of 2 arrives as 0.02.
    QCOMPARE(spy.first().at(0).toFloat(), 0.02f);
    // The last step of exactly one hundredth is too small for the job to send.
    QVERIFY(spy.last().at(0).toFloat() >= 0.48f && spy.last().at(0).toFloat() <= 0.5f);
    // Without clearing, the signals from build() would satisfy the count check for buildEdgeMap().
    spy.clear();
    topology.buildEdgeMap(&job, 50, 100);
    QVERIFY(spy.count() > 10);
    QVERIFY(spy.last().at(0).toFloat() >= 0.98f);
}

QTEST_GUILESS_MAIN(TestMeshTopology)
#include "tst_MeshTopology.moc"
