/*
 * Exercises ElementMesh's edits and bounds functions on generated meshes: the tests build their
 * own meshes, apply an operation and read the outcome from the vertex array, the index words, the
 * lookup tables or the returned box. Two rules recur: a bounding box covers only vertices that
 * index words name, and a rotation drops the lookup tables while a shift keeps them. Two tests use
 * elements with hundreds of thousands of corners, where the sign of a zero bound must not depend
 * on how the folding is split among threads.
 */
#include <QMatrix4x4>
#include <QQuaternion>
#include <QTest>

#include "core/ElementMesh.h"
#include "core/MeshElement.h"
#include "support/MeshGenerators.h"

#include <cmath>
#include <utility>

namespace {

// Joins the raw vertex arrays in element order, including vertices that no index word names, so
// comparing two results also compares vertex order.
QVector<QVector3D> allVertices(const ElementMesh& mesh)
{
    QVector<QVector3D> out;
    for (const MeshElement* e : mesh.elements)
        out += e->_m_vertexDat;
    return out;
}

// The tolerance applies to the distance between the points, not to each component.
bool near(const QVector3D& a, const QVector3D& b, float tol = 1e-4f)
{
    return (a - b).length() <= tol;
}

} // namespace

// Qt Test runs the private slots as tests; lowestVertices_data() is not one itself but fills the
// rows that lowestVertices() is run with.
class TestMeshGeometry : public QObject
{
    Q_OBJECT
private slots:
    void identityTransform();
    void translationIsDropped();
    void linearTransformIntoTarget();
    void rotationsClearTables();
    void translateAndTranslateZ();
    void mirror();
    void reverseNormals();
    void boundingBoxOfUsedVertices();
    void transformedBounds();
    void largeElementBoundsAsOneByOne();
    void zeroBoundTakesSignInVertexOrder();
    void lowestVertices_data();
    void lowestVertices();
    void lowestVerticesAcrossElements();
};

void TestMeshGeometry::identityTransform()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(1, 2, 3), 2));
    // Tables are built first so that the check below can tell a true no-op from a transform that
    // rewrites the vertices and drops the tables.
    mesh.preProcessSliceXY(0.5, nullptr, 0, 100);
    mesh.transform(QMatrix4x4(), nullptr);
    QVERIFY(mesh.hasXYPreprocess()); // untouched, tables included

    // The target starts with a triangle of its own: transform() has to replace that content, so a
    // single element equal to the source's remains, without the source's tables.
    ElementMesh target;
    target.addTriangle(QVector3D(9, 9, 9), QVector3D(8, 9, 9), QVector3D(9, 8, 9));
    mesh.transform(QMatrix4x4(), &target);
    QCOMPARE(target.elements.size(), 1);
    QCOMPARE(allVertices(target), allVertices(mesh));
    QCOMPARE(target.elements[0]->_m_indexDat, mesh.elements[0]->_m_indexDat);
    QVERIFY(!target.hasXYPreprocess());
}

void TestMeshGeometry::translationIsDropped()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(1, 2, 3), 2));
    const QVector<QVector3D> before = allVertices(mesh);
    QMatrix4x4 m;
    m.translate(10, -4, 7);
    mesh.transform(m, nullptr);
    const QVector<QVector3D> after = allVertices(mesh);
    for (int i = 0; i < before.size(); ++i)
        QVERIFY(near(after[i], before[i]));
}

void TestMeshGeometry::linearTransformIntoTarget()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QMatrix4x4 m;
    // QMatrix4x4 multiplies on the right, so points are scaled first and then shifted by 5. If the
    // shift were applied, lo would be (5, 5, 5) instead of the origin.
    m.translate(5, 5, 5);
    m.scale(2, 3, 4);
    ElementMesh target;
    mesh.transform(m, &target);
    QVector3D lo, hi;
    const QVector3D size = target.boundingBox(&lo, &hi);
    QVERIFY(near(lo, QVector3D(0, 0, 0)));
    QVERIFY(near(size, QVector3D(2, 3, 4)));
    QCOMPARE(mesh.boundingBox(nullptr, nullptr), QVector3D(1, 1, 1)); // source untouched
}

void TestMeshGeometry::rotationsClearTables()
{
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(1, 0, 0.3f), QVector3D(0, 1, 0.3f), QVector3D(1, 1, 0.3f));
    mesh.preProcessSlicer(2, 0.1);
    // A quarter turn, in radians here, takes (1, 0) to (0, 1). The quaternion further down is
    // built from degrees and turns the triangle back.
    mesh.rotateZ(M_PI / 2);
    QVERIFY(mesh.elements[0]->_m_axisBins.empty());
    const QVector3D v = mesh.elements[0]->_m_vertexDat[0];
    QVERIFY(near(v, QVector3D(0, 1, 0.3f), 1e-6f));
    QCOMPARE(v.z(), 0.3f); // bit-identical

    mesh.preProcessSliceXY(1, nullptr, 0, 100);
    mesh.rotate(QQuaternion::fromAxisAndAngle(0, 0, 1, -90));
    QVERIFY(!mesh.hasXYPreprocess());
    QVERIFY(near(mesh.elements[0]->_m_vertexDat[0], QVector3D(1, 0, 0.3f)));
}

void TestMeshGeometry::translateAndTranslateZ()
{
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    mesh.preProcessSlicer(2, 0.1);
    mesh.translate(QVector3D(1, 2, 3));
    // translateZ() subtracts its argument: z goes from 0 to 3 by translate() and then to 3 - 0.5 =
    // 2.5.
    mesh.translateZ(0.5f);
    QCOMPARE(mesh.elements[0]->_m_vertexDat[0], QVector3D(1, 2, 2.5f));
    QVERIFY(!mesh.elements[0]->_m_axisBins.empty()); // tables left as they are
}

void TestMeshGeometry::mirror()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0.5f, 1, 2), 1));
    const QVector<QVector3D> vertices = allVertices(mesh);
    const QVector<uint32_t> words = mesh.elements[0]->_m_indexDat;
    // Axes outside 0 to 2 leave the mesh as it is.
    mesh.mirror(3);
    mesh.mirror(-1);
    QCOMPARE(allVertices(mesh), vertices);

    // Negating x alone would turn the faces inside out, so the corner order has to change with it.
    // The second call undoes both, which brings back the same index words.
    mesh.mirror(0);
    QCOMPARE(mesh.elements[0]->_m_vertexDat[0].x(), -0.5f);
    // Still facing outwards: the bottom face keeps pointing down.
    QCOMPARE(*mesh.faceNormalAt(0), QVector3D(0, 0, -1));
    mesh.mirror(0);
    QCOMPARE(allVertices(mesh), vertices);
    QCOMPARE(mesh.elements[0]->_m_indexDat, words);
}

void TestMeshGeometry::reverseNormals()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    // Removal only marks the triangle and keeps its words. The top four bits of a word hold the
    // flags, and the 1 set here must still be found after the corners are reversed.
    mesh.removeTriangle(TriangleRef(0, 0));
    mesh.reverseNormals();
    QCOMPARE(*mesh.faceNormalAt(3), QVector3D(0, 0, 1)); // bottom now faces up
    QCOMPARE(mesh.elements[0]->_m_indexDat[0] >> 28, 1u);  // flags move with the words
}

void TestMeshGeometry::boundingBoxOfUsedVertices()
{
    // Both outputs are written even with nothing to fold, so the 7s must disappear. The infinite
    // negative size fits a hi of -FLT_MAX, since -FLT_MAX - FLT_MAX overflows.
    ElementMesh empty;
    QVector3D lo(7, 7, 7), hi(7, 7, 7);
    const QVector3D none = empty.boundingBox(&lo, &hi);
    QVERIFY(std::isinf(none.x()) && none.x() < 0);
    QCOMPARE(lo, QVector3D(FLT_MAX, FLT_MAX, FLT_MAX));

    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(-1, 0, 2), 3));
    mesh.elements[0]->_m_vertexDat.append(QVector3D(1000, 1000, 1000)); // named by no index word
    QCOMPARE(mesh.boundingBox(&lo, &hi), QVector3D(3, 3, 3));
    QCOMPARE(lo, QVector3D(-1, 0, 2));
    QCOMPARE(hi, QVector3D(2, 3, 5));
}

void TestMeshGeometry::transformedBounds()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QMatrix4x4 m;
    m.translate(0, 0, 10); // the translation plays no part in the box
    m.scale(2, 1, 1);
    QVector3D lo, hi;
    QCOMPARE(mesh.boundingBoxTransformed(m, &lo, &hi), QVector3D(2, 1, 1));
    QCOMPARE(lo, QVector3D(0, 0, 0));
    QCOMPARE(mesh.minZTransformed(m), 10.0f); // but it does in the lowest z
    QMatrix4x4 p;
    p(3, 3) = 2; // projective divisor
    QCOMPARE(mesh.minZTransformed(p), 0.0f);
    ElementMesh empty;
    QCOMPARE(empty.minZTransformed(m), FLT_MAX);
}

// Bounds of an element large enough to be folded on several threads are
// those of folding its used vertices one by one, to the bit: the first of
// equal values stays (here a +0 before many -0, a -0 before many +0) and
// vertices no word names play no part wherever they lie.
void TestMeshGeometry::largeElementBoundsAsOneByOne()
{
    const int triangles = 200000;
    MeshGenerators::TriangleList list;
    list.reserve(size_t(triangles) * 3);
    for (int t = 0; t < triangles; ++t) {
        // Only triangle 0 starts with z = +0 and y = -0. Zero is both the lowest z and the highest
        // y, so keeping the first of equals gives +0 for lo.z and -0 for hi.y.
        const float z = t == 0 ? 0.0f : -0.0f;
        const float y = t == 0 ? -0.0f : 0.0f;
        const float x = float(t);
        list.insert(list.end(), {QVector3D(x, y, z), QVector3D(x + 0.5f, y - 1.0f, z + 1.0f),
                                 QVector3D(x, y - 2.0f, z + 2.0f)});
    }
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, list);
    QCOMPARE(mesh.elements.size(), 1);
    QVector<QVector3D>& vertices = mesh.elements[0]->_m_vertexDat;
    const int used = vertices.size();
    vertices.insert(used / 2, QVector3D(-1e9f, 1e9f, -1e9f)); // named by no index word
    // The inserted vertex pushes the later half up one place, so the words naming that half must
    // follow. The mask keeps flag bits out of the comparison.
    for (uint32_t& word : mesh.elements[0]->_m_indexDat)
        if ((word & MeshElement::vertexMask) >= uint32_t(used / 2))
            ++word;
    vertices.append(QVector3D(1e9f, -1e9f, 1e9f));

    QVector3D lo, hi;
    mesh.boundingBox(&lo, &hi);
    const QVector3D expectedLo(0.0f, -2.0f, 0.0f), expectedHi(float(triangles - 1) + 0.5f, -0.0f, 2.0f);
    // Compared as bytes, because QCOMPARE on vectors is tolerant and treats -0 and +0 as equal.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&lo), sizeof lo),
             QByteArray(reinterpret_cast<const char*>(&expectedLo), sizeof expectedLo));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&hi), sizeof hi),
             QByteArray(reinterpret_cast<const char*>(&expectedHi), sizeof expectedHi));
    QVERIFY(!std::signbit(mesh.minZTransformed(QMatrix4x4())));
}

// The sign of a zero bound follows the vertex order, not the order the
// triangles name the vertices in: vertex 0 holds the only -0 and only the
// last triangle, far from the first thread's stretch, names it.
void TestMeshGeometry::zeroBoundTakesSignInVertexOrder()
{
    const int triangles = 100000;
    MeshGenerators::TriangleList list;
    list.reserve(size_t(triangles) * 3);
    for (int t = 0; t < triangles; ++t) {
        const float x = float(t);
        list.insert(list.end(), {QVector3D(x, 1.0f, 0.0f), QVector3D(x + 0.5f, 2.0f, 1.0f),
                                 QVector3D(x, 3.0f, 2.0f)});
    }
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, list);
    QCOMPARE(mesh.elements.size(), 1);
    MeshElement& element = *mesh.elements[0];
    element._m_vertexDat[0].setZ(-0.0f);
    QVector<uint32_t>& words = element._m_indexDat;
    // Exchanges the words of the first and last triangles. A fold in triangle order would now meet
    // another vertex's +0 first and keep it.
    for (int c = 0; c < 3; ++c)
        std::swap(words[c], words[words.size() - 3 + c]);

    QVector3D lo, hi;
    mesh.boundingBox(&lo, &hi);
    // Equality cannot tell the two zeros apart, hence the separate check of the sign bit.
    QCOMPARE(lo.z(), 0.0f);
    QVERIFY(std::signbit(lo.z()));
    QCOMPARE(hi.z(), 2.0f);
    QCOMPARE(lo.x(), 0.0f);
    QVERIFY(!std::signbit(lo.x()));
}

void TestMeshGeometry::lowestVertices_data()
{
    // The number selects the mesh in lowestVertices(). A corner shared by several triangles counts
    // once, so the cube gives 4 and the pole 1.
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("expected");
    QTest::newRow("flat triangle: all three corners") << 0 << 3;
    QTest::newRow("cube on the plate: four bottom corners") << 1 << 4;
    QTest::newRow("sphere: the south pole") << 2 << 1;
}

void TestMeshGeometry::lowestVertices()
{
    QFETCH(int, shape);
    QFETCH(int, expected);
    ElementMesh mesh;
    if (shape == 0)
        mesh.addTriangle(QVector3D(0, 0, 1), QVector3D(1, 0, 1), QVector3D(0, 1, 1));
    else if (shape == 1)
        MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 2));
    else
        MeshGenerators::addTo(mesh, MeshGenerators::sphere(3, 10, 20));
    QVector<QVector3D> lowest;
    mesh.collectLowestVertices(&lowest);
    QCOMPARE(lowest.size(), expected);
    const float floor = mesh.minZTransformed(QMatrix4x4());
    for (const QVector3D& p : lowest)
        QCOMPARE(p.z(), floor);
}

void TestMeshGeometry::lowestVerticesAcrossElements()
{
    // The cube's bottom corners sit in element 0; element 1 holds a triangle
    // that runs below one of them, which contradicts it.
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 2));
    mesh.switchToNewElement();
    // Corners are matched by position across elements: the first corner coincides with a cube
    // corner and has two lower neighbours, so that cube corner drops out.
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(-1, -1, -1), QVector3D(-1, 0, -1));
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(5, 5, 5), 1)); // its own four
    QVector<QVector3D> lowest;
    mesh.collectLowestVertices(&lowest);
    // Lowest is judged among a vertex's neighbours, not over the whole mesh: cube corners at z = 0
    // and z = 5 count although the mesh reaches down to -1.
    QCOMPARE(lowest.size(), 3 + 2 + 4); // the triangle has two lowest corners (ties count)
    QVERIFY(!lowest.contains(QVector3D(0, 0, 0)));
    QVERIFY(lowest.contains(QVector3D(2, 2, 0)));
    QVERIFY(lowest.contains(QVector3D(5, 6, 5)));
}

// No application object is created. The moc output is included below because the Q_OBJECT class is
// declared in a source file.
QTEST_APPLESS_MAIN(TestMeshGeometry)
#include "tst_MeshGeometry.moc"
