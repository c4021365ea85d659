// The mesh's lock-free plane query must give what the iterator's plane query
// gives: the same triangles, corners and normals, in the same order, since
// the order in which a section's points are met shapes its contours.
#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "../support/MeshGenerators.h"

#include <QtTest>

#include <memory>
#include <set>

namespace {

using Triangles = MeshGenerators::TriangleList;

// Corners then normal, four vectors per triangle.
std::vector<QVector3D> iteratorAnswer(ElementMesh& mesh, double z)
{
    std::vector<QVector3D> out;
    MeshIterator it(&mesh);
    QVector3D v[3], normal;
    while (it.nextTriangleOnPlane(z, v, &normal))
        out.insert(out.end(), {v[0], v[1], v[2], normal});
    return out;
}

std::vector<QVector3D> queryAnswer(const ElementMesh& mesh, double z)
{
    std::vector<QVector3D> out;
    mesh.appendTrianglesOnPlane(z, out);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Triangles)

class tst_ElementMeshPlaneQuery : public QObject
{
    Q_OBJECT

private slots:
    void sameTrianglesAsTheIterator_data();
    void sameTrianglesAsTheIterator();
};

void tst_ElementMeshPlaneQuery::sameTrianglesAsTheIterator_data()
{
    QTest::addColumn<Triangles>("triangles");
    QTest::addColumn<double>("binStep");
    const Triangles cubes = [] {
        Triangles t = MeshGenerators::cube(QVector3D(-5, -5, 0), 10.0f);
        const Triangles high = MeshGenerators::cube(QVector3D(2, 2, 3.25f), 4.0f);
        t.insert(t.end(), high.begin(), high.end());
        return t;
    }();
    QTest::newRow("torus") << MeshGenerators::torus(12.0f, 4.0f, 60, 30, QVector3D(0, 0, 4)) << 0.5;
    QTest::newRow("sphere, fine bins") << MeshGenerators::sphere(6.0f, 24, 32, QVector3D(1, 2, 6)) << 0.05;
    // Flat faces and corners lying exactly on the cut heights.
    QTest::newRow("cubes") << cubes << 0.25;
}

void tst_ElementMeshPlaneQuery::sameTrianglesAsTheIterator()
{
    QFETCH(Triangles, triangles);
    QFETCH(double, binStep);
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, triangles);
    mesh.preProcessSlicer(2, binStep);
    // Every corner height, and heights between and beyond them.
    std::set<double> heights;
    float low = 1e9f, high = -1e9f;
    for (const QVector3D& p : triangles) {
        heights.insert(double(p.z()));
        low = std::min(low, p.z());
        high = std::max(high, p.z());
    }
    for (double z = double(low) - 1.0; z <= double(high) + 1.0; z += 0.37)
        heights.insert(z);
    int met = 0;
    for (const double z : heights) {
        const std::vector<QVector3D> expected = iteratorAnswer(mesh, z);
        QCOMPARE(queryAnswer(mesh, z), expected);
        met += expected.empty() ? 0 : 1;
    }
    QVERIFY(met > 10);
}

QTEST_APPLESS_MAIN(tst_ElementMeshPlaneQuery)
#include "tst_ElementMeshPlaneQuery.moc"
