#include <QTest>

#include <cstring>
#include <functional>

#include "core/Box3f.h"
#include "core/ElementMesh.h"
#include "core/MeshTopology.h"
#include "geometry/ParallelMeshTopology.h"
#include "support/MeshGenerators.h"
#include "support/ThreeElementMesh.h"

using MeshGenerators::TriangleList;

namespace {

// Fills a mesh; the mesh cannot be copied, so rows name how to make it.
using MeshMaker = std::function<void(ElementMesh&)>;

bool sameBits(const QVector3D& a, const QVector3D& b)
{
    const float x[3] = {a.x(), a.y(), a.z()}, y[3] = {b.x(), b.y(), b.z()};
    return std::memcmp(x, y, sizeof x) == 0;
}

// Enough triangles for the work to be cut into many chunks.
TriangleList sphere()
{
    return MeshGenerators::sphere(10, 60, 60);
}

// Two corners that differ only in the sign of a zero, which the topology
// tells apart, and a corner repeated in both.
TriangleList signedZeros()
{
    TriangleList list = sphere();
    const QVector3D zero(0.0f, 0.0f, 0.0f), negativeZero(-0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 50; ++k) {
        const QVector3D far(1, float(k), 2);
        list.insert(list.end(), {zero, far, QVector3D(0, float(k), 3)});
        list.insert(list.end(), {negativeZero, QVector3D(0, float(k), 3), far});
    }
    return list;
}

} // namespace

Q_DECLARE_METATYPE(MeshMaker)
Q_DECLARE_METATYPE(Box3f)

class TestParallelMeshTopology : public QObject
{
    Q_OBJECT

private slots:
    void sameAsOneThread_data();
    void sameAsOneThread();
};

void TestParallelMeshTopology::sameAsOneThread_data()
{
    QTest::addColumn<MeshMaker>("make");
    QTest::addColumn<Box3f>("box");
    const Box3f everything = Box3f::fromTwoPoints(QVector3D(-20, -20, -20), QVector3D(20, 20, 20), true);
    const Box3f half = Box3f::fromTwoPoints(QVector3D(-20, -20, -20), QVector3D(20, 20, 1.5f), true);
    const Box3f nothing = Box3f::fromTwoPoints(QVector3D(50, 50, 50), QVector3D(60, 60, 60), true);
    QTest::newRow("sphere") << MeshMaker([](ElementMesh& m) { MeshGenerators::addTo(m, sphere()); }) << everything;
    QTest::newRow("part of a sphere") << MeshMaker([](ElementMesh& m) { MeshGenerators::addTo(m, sphere()); }) << half;
    QTest::newRow("nothing in the box") << MeshMaker([](ElementMesh& m) { MeshGenerators::addTo(m, sphere()); }) << nothing;
    // The halves share the vertices along their border.
    QTest::newRow("three elements") << MeshMaker([](ElementMesh& m) { addInThreeElements(m, sphere()); }) << half;
    QTest::newRow("the sphere twice") << MeshMaker([](ElementMesh& m) {
        MeshGenerators::addTo(m, sphere());
        MeshGenerators::addTo(m, sphere());
    }) << everything;
    QTest::newRow("signed zeros") << MeshMaker([](ElementMesh& m) { MeshGenerators::addTo(m, signedZeros()); })
                                  << everything;
    // Removed triangles keep their slots, and the topology takes them too.
    QTest::newRow("removed triangles") << MeshMaker([](ElementMesh& m) {
        MeshGenerators::addTo(m, sphere());
        for (int t = 0; t < 3000; t += 7)
            m.removeTriangle(TriangleRef(0, t));
    }) << half;
}

void TestParallelMeshTopology::sameAsOneThread()
{
    QFETCH(MeshMaker, make);
    QFETCH(Box3f, box);
    ElementMesh mesh;
    make(mesh);
    MeshTopology one, pool;
    one.buildFromBox(&mesh, &box);
    ParallelMeshTopology::buildFromBox(pool, &mesh, box);
    QCOMPARE(pool.vertices.size(), one.vertices.size());
    for (size_t v = 0; v < one.vertices.size(); ++v)
        QVERIFY2(sameBits(pool.vertices[v], one.vertices[v]), qPrintable(QString("vertex %1").arg(v)));
    QCOMPARE(pool.triangles.size(), one.triangles.size());
    for (size_t t = 0; t < one.triangles.size(); ++t) {
        const TopologyTriangle& a = one.triangles[t];
        const TopologyTriangle& b = pool.triangles[t];
        QVERIFY2(std::equal(a.v, a.v + 3, b.v) && a.source == b.source, qPrintable(QString("triangle %1").arg(t)));
    }
    QVERIFY(pool.edges.empty());
}

QTEST_MAIN(TestParallelMeshTopology)
#include "tst_ParallelMeshTopology.moc"
