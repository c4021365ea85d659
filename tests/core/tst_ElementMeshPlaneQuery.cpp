// The mesh's lock-free plane query must give what the iterator's plane query
// gives: the same triangles, corners and normals, in the same order, since
// the order in which a section's points are met shapes its contours.
#include "core/ElementMesh.h"
#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "../support/MeshGenerators.h"

#include <QtTest>

#include <algorithm>
#include <array>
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

// A triangle's corners turned (keeping the winding) to start at the least.
using Corners = std::array<std::array<float, 3>, 3>;
Corners normalized(const QVector3D* v)
{
    Corners c;
    for (int k = 0; k < 3; ++k)
        c[size_t(k)] = {v[k].x(), v[k].y(), v[k].z()};
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    return c;
}

// The triangles whose height range holds z, each with its corners in order.
std::multiset<Corners> crossing(const Triangles& triangles, double z)
{
    std::multiset<Corners> out;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const QVector3D* v = &triangles[t];
        const float low = std::min({v[0].z(), v[1].z(), v[2].z()});
        const float high = std::max({v[0].z(), v[1].z(), v[2].z()});
        if (double(low) <= z && z <= double(high))
            out.insert(normalized(v));
    }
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
    void largeMeshMeetsEveryCrossingTriangle();
    void walkLeavesTheArraysShared();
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

// A mesh of many triangles is binned in parts side by side: a plane still
// meets each triangle that reaches its height once, and no other.
void tst_ElementMeshPlaneQuery::largeMeshMeetsEveryCrossingTriangle()
{
    const Triangles triangles = MeshGenerators::torus(12.0f, 4.0f, 500, 200, QVector3D(0, 0, 4));
    QVERIFY(triangles.size() / 3 > 8 * 16384);
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, triangles);
    mesh.preProcessSlicer(2, 0.01);
    for (const double z : {0.0, 0.013, 1.5, 4.0, 6.77, 7.999, 8.0}) {
        const std::vector<QVector3D> answer = queryAnswer(mesh, z);
        std::multiset<Corners> met;
        for (size_t i = 0; i + 3 < answer.size(); i += 4)
            met.insert(normalized(&answer[i]));
        const std::multiset<Corners> expected = crossing(triangles, z);
        QVERIFY(!expected.empty());
        QVERIFY2(met == expected, qPrintable(QStringLiteral("at %1: %2 met, %3 expected")
                                                 .arg(z)
                                                 .arg(met.size())
                                                 .arg(expected.size())));
    }
}

// A plane walk only reads: arrays shared with a copy (a snapshot another
// thread takes) stay shared, so the walk writes nothing the copy reads.
void tst_ElementMeshPlaneQuery::walkLeavesTheArraysShared()
{
    const Triangles triangles = MeshGenerators::torus(12.0f, 4.0f, 60, 30, QVector3D(0, 0, 4));
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, triangles);
    mesh.preProcessSlicer(2, 0.5);
    QVERIFY(!mesh.elements.isEmpty());
    std::vector<QVector<uint32_t>> indexCopies;
    std::vector<QVector<QVector3D>> vertexCopies;
    for (const MeshElement* element : mesh.elements) {
        indexCopies.push_back(element->_m_indexDat);
        vertexCopies.push_back(element->_m_vertexDat);
    }
    QVERIFY(!iteratorAnswer(mesh, 4.0).empty());
    for (int e = 0; e < mesh.elements.size(); ++e) {
        QVERIFY(mesh.elements[e]->_m_indexDat.isSharedWith(indexCopies[size_t(e)]));
        QVERIFY(mesh.elements[e]->_m_vertexDat.isSharedWith(vertexCopies[size_t(e)]));
    }
}

QTEST_APPLESS_MAIN(tst_ElementMeshPlaneQuery)
#include "tst_ElementMeshPlaneQuery.moc"
