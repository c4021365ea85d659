#include <QTest>

#include <functional>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "geometry/MeshSealReport.h"
#include "support/MeshGenerators.h"
#include "support/ThreeElementMesh.h"

using MeshGenerators::TriangleList;

// Names of their own: the test sources are compiled several as one.
namespace {

// Fills a mesh; the mesh cannot be copied, so rows name how to make it.
struct SealMeshMaker
{
    std::function<void(ElementMesh&)> fill;
};
// Triangles by corner indices.
struct IndexedTriangles
{
    std::vector<std::array<int, 3>> triangles;
};

// Enough triangles for the count to be cut into several chunks:
// 2 * 60 * 59 of them.
TriangleList sealSphere()
{
    return MeshGenerators::sphere(10, 60, 60);
}

constexpr int sealSphereTriangles = 2 * 60 * 59;

TriangleList sphereWithTriangleTurned(TriangleList list, size_t t)
{
    std::swap(list[3 * t + 1], list[3 * t + 2]);
    return list;
}

TriangleList sphereWithTriangleRepeated(TriangleList list, size_t t)
{
    list.insert(list.end(), {list[3 * t], list[3 * t + 1], list[3 * t + 2]});
    return list;
}

// A cube whose triangles name its corner at the origin as 0 or -0.
TriangleList cubeWithSignedZeros()
{
    TriangleList list = MeshGenerators::cube(QVector3D(0, 0, 0), 1);
    bool negative = false;
    for (QVector3D& p : list)
        if (p == QVector3D(0, 0, 0)) {
            if (negative)
                p = QVector3D(-0.0f, 0.0f, -0.0f);
            negative = !negative;
        }
    return list;
}

// The volume as the walk gives the triangles, added one after the other.
double volumeInWalkOrder(ElementMesh& mesh)
{
    double volume = 0.0;
    MeshIterator walk(&mesh);
    QVector3D c[3];
    while (walk.nextLiveTriangle(c))
        volume += double(QVector3D::dotProduct(c[0], QVector3D::crossProduct(c[1], c[2]))) / 6.0;
    return volume;
}

// Facing out.
std::vector<std::array<int, 3>> tetrahedronFacingOut()
{
    return {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
}

} // namespace

Q_DECLARE_METATYPE(SealMeshMaker)
Q_DECLARE_METATYPE(IndexedTriangles)

class TestMeshSealReport : public QObject
{
    Q_OBJECT

private slots:
    void faultsOfMesh_data();
    void faultsOfMesh();
    void faultsOfIndexed_data();
    void faultsOfIndexed();
};

void TestMeshSealReport::faultsOfMesh_data()
{
    QTest::addColumn<SealMeshMaker>("make");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("nonManifold");
    QTest::addColumn<int>("misoriented");
    QTest::newRow("empty") << SealMeshMaker{[](ElementMesh&) {}} << 0 << 0 << 0 << 0;
    QTest::newRow("sphere") << SealMeshMaker{[](ElementMesh& m) { MeshGenerators::addTo(m, sealSphere()); }}
                            << sealSphereTriangles << 0 << 0 << 0;
    // Removed triangles keep their slots but are no part of the surface.
    QTest::newRow("two triangles removed") << SealMeshMaker{[](ElementMesh& m) {
        MeshGenerators::addTo(m, sealSphere());
        m.removeTriangle(TriangleRef(0, 100));
        m.removeTriangle(TriangleRef(0, 5000));
    }} << sealSphereTriangles - 2 << 6 << 0 << 0;
    QTest::newRow("one triangle turned") << SealMeshMaker{[](ElementMesh& m) {
        MeshGenerators::addTo(m, sphereWithTriangleTurned(sealSphere(), 2000));
    }} << sealSphereTriangles << 0 << 0 << 3;
    QTest::newRow("one triangle twice") << SealMeshMaker{[](ElementMesh& m) {
        MeshGenerators::addTo(m, sphereWithTriangleRepeated(sealSphere(), 2000));
    }} << sealSphereTriangles + 1 << 0 << 3 << 0;
    QTest::newRow("0 and -0 one point") << SealMeshMaker{[](ElementMesh& m) {
        MeshGenerators::addTo(m, cubeWithSignedZeros());
    }} << 12 << 0 << 0 << 0;
    // The parts meet where one element's triangles end and the next begin.
    QTest::newRow("three elements, one removal") << SealMeshMaker{[](ElementMesh& m) {
        addInThreeElements(m, sealSphere());
        m.removeTriangle(TriangleRef(2, 10));
    }} << sealSphereTriangles - 1 << 3 << 0 << 0;
}

void TestMeshSealReport::faultsOfMesh()
{
    QFETCH(SealMeshMaker, make);
    QFETCH(int, triangles);
    QFETCH(int, open);
    QFETCH(int, nonManifold);
    QFETCH(int, misoriented);
    ElementMesh mesh;
    make.fill(mesh);
    const MeshSealReport report = MeshSealReport::of(&mesh);
    QCOMPARE(report.triangles, triangles);
    QCOMPARE(report.open, open);
    QCOMPARE(report.nonManifold, nonManifold);
    QCOMPARE(report.misoriented, misoriented);
    // To the last bit: callers compare volumes before and after an edit.
    QVERIFY2(report.volume == volumeInWalkOrder(mesh), qPrintable(QString::number(report.volume, 'g', 17)));
}

void TestMeshSealReport::faultsOfIndexed_data()
{
    QTest::addColumn<IndexedTriangles>("triangles");
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("nonManifold");
    QTest::addColumn<int>("misoriented");
    QTest::newRow("none") << IndexedTriangles{} << 0 << 0 << 0;
    QTest::newRow("tetrahedron") << IndexedTriangles{tetrahedronFacingOut()} << 0 << 0 << 0;
    IndexedTriangles missing{tetrahedronFacingOut()};
    missing.triangles.pop_back();
    QTest::newRow("a face missing") << missing << 3 << 0 << 0;
    IndexedTriangles turned{tetrahedronFacingOut()};
    std::swap(turned.triangles[0][1], turned.triangles[0][2]);
    QTest::newRow("a face turned") << turned << 0 << 0 << 3;
    IndexedTriangles fin{tetrahedronFacingOut()};
    fin.triangles.push_back({0, 1, 4});
    QTest::newRow("a fin on a side") << fin << 2 << 1 << 0;
    // A side whose two ends are one point is no side; the other two are one
    // side run both ways.
    IndexedTriangles flat{tetrahedronFacingOut()};
    flat.triangles.push_back({5, 5, 6});
    QTest::newRow("two corners one point") << flat << 0 << 0 << 0;
}

void TestMeshSealReport::faultsOfIndexed()
{
    QFETCH(IndexedTriangles, triangles);
    QFETCH(int, open);
    QFETCH(int, nonManifold);
    QFETCH(int, misoriented);
    const MeshSealReport report = MeshSealReport::ofIndexed(triangles.triangles);
    QCOMPARE(report.triangles, int(triangles.triangles.size()));
    QCOMPARE(report.open, open);
    QCOMPARE(report.nonManifold, nonManifold);
    QCOMPARE(report.misoriented, misoriented);
}

QTEST_MAIN(TestMeshSealReport)
#include "tst_MeshSealReport.moc"
