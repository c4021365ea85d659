/*
 * Checks a triangle mesh that is split into elements, where an element holds merged vertices and a
 * list of index words, three to a triangle. Triangles go into the current element until its index
 * list reaches a limit, and then a new element is opened. Triangles can be addressed by a global
 * number across the elements or by an element and triangle pair. The batched add is tested against
 * adding triangles one at a time, which serves as the reference. Other tests cover copying,
 * preprocessing for slicing, and finding triangles at a height.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/ElementMesh.h"
#include "core/SliceTri.h"
#include "core/MeshElement.h"
#include "jobs/Job.h"
#include "support/MeshGenerators.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <limits>

class TestElementMesh : public QObject
{
    Q_OBJECT
private slots:
    void emptyMesh();
    void nanXOrYIsRejected();
    void elementLimitOpensNextElement();
    void copyFromOpensFreshElementOnNextAdd();
    void appendElementsFromKeepsCurrent();
    void globalIndexAndRefAreInverse();
    void addressingOutOfRange();
    void vertexAtIndexPositionMasksFlags();
    void removeEmptyTailElements();
    void dedupReservationFollowsExpectedSize();
    void largeMeshNumbersVerticesInFirstSeenOrder_data();
    void largeMeshNumbersVerticesInFirstSeenOrder();
    void batchedAddMatchesOneByOne_data();
    void batchedAddMatchesOneByOne();
    void laterCornersMergeWithALargeBatch();
    void weldedSphereSharesVertices();
    void onePreprocessKindAtATime();
    void xyPreprocessReportsProgress();
    void highlightAndDirtyFlags();
    void trianglesAtHeight_data();
    void trianglesAtHeight();
};

void TestElementMesh::emptyMesh()
{
    ElementMesh mesh;
    // The counts are 64-bit, and QCOMPARE wants both sides to have the same type, hence the casts.
    QCOMPARE(mesh.triangleCount(), qint64(0));
    QCOMPARE(mesh.indexCount(), qint64(0));
    QCOMPARE(mesh.vertexCount(), qint64(0));
    TriangleRef ref;
    QVERIFY(!mesh.triangleRefOf(0, &ref));
    // Looking something up in an empty mesh is allowed and reports failure through false, a null
    // pointer or an empty optional.
    QVERIFY(mesh.vertexAtIndexPosition(0) == nullptr);
    QVERIFY(!mesh.faceNormalAt(0).has_value());
    QVERIFY(!mesh.hasXYPreprocess());
}

void TestElementMesh::nanXOrYIsRejected()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(nan, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(1, nan, 0), QVector3D(0, 1, 0));
    // One bad corner discards the whole triangle. The next one has its NaN in z and is kept.
    QCOMPARE(mesh.triangleCount(), qint64(0));
    mesh.addTriangle(QVector3D(0, 0, nan), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    QCOMPARE(mesh.triangleCount(), qint64(1));
}

void TestElementMesh::elementLimitOpensNextElement()
{
    ElementMesh mesh;
    const QVector3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // Rounds up to whole triangles: a limit of 10 would give (10 + 2) / 3 = 4 triangles, or 12
    // words.
    const int perElement = (ElementMesh::elementIndexLimit + 2) / 3; // first multiple of 3 at or above
    for (int i = 0; i < perElement; ++i)
        mesh.addTriangle(a, b, c);
    // The element may run slightly past the limit, because fullness is judged before a triangle
    // goes in and a triangle is never split. The same triangle is repeated on purpose: it is the
    // number of index words, not of vertices, that fills an element.
    QCOMPARE(mesh.elements.size(), 1);
    QCOMPARE(mesh.elements[0]->indexCount(), 3 * perElement);
    QVERIFY(3 * perElement >= ElementMesh::elementIndexLimit);
    mesh.addTriangle(a, b, c);
    QCOMPARE(mesh.elements.size(), 2);
    QCOMPARE(mesh.elements[1]->indexCount(), 3);
    // The closed element gave its merge table back.
    QVERIFY(mesh.elements[0]->_m_vertexHash.isEmpty());
}

void TestElementMesh::copyFromOpensFreshElementOnNextAdd()
{
    ElementMesh source;
    MeshGenerators::addTo(source, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    ElementMesh copy;
    copy.copyFrom(source);
    QCOMPARE(copy.elements.size(), 1);
    // The copy has no current element, so the triangle added below opens a second one and the
    // copied element stays equal to its source.
    QVERIFY(copy.current == nullptr);
    QCOMPARE(copy.elements[0]->_m_vertexDat, source.elements[0]->_m_vertexDat);
    QCOMPARE(copy.elements[0]->_m_indexDat, source.elements[0]->_m_indexDat);
    // A copied element has to point to the mesh it now belongs to and not to the source.
    QVERIFY(copy.elements[0]->_m_owner == &copy);
    copy.addTriangle(QVector3D(5, 5, 5), QVector3D(6, 5, 5), QVector3D(5, 6, 5));
    QCOMPARE(copy.elements.size(), 2);
}

void TestElementMesh::appendElementsFromKeepsCurrent()
{
    ElementMesh a, b;
    a.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    b.addTriangle(QVector3D(0, 0, 1), QVector3D(1, 0, 1), QVector3D(0, 1, 1));
    MeshElement* before = a.current;
    a.appendElementsFrom(b);
    QCOMPARE(a.elements.size(), 2);
    // Appended elements go behind the existing ones, but new triangles still go to the element
    // that was current before.
    QCOMPARE(a.current, before);
    // Appending a mesh to itself must take the two elements present at the start; a loop over the
    // growing list would not end at four.
    a.appendElementsFrom(a);
    QCOMPARE(a.elements.size(), 4);
    QCOMPARE(a.triangleCount(), qint64(4));
}

void TestElementMesh::globalIndexAndRefAreInverse()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    mesh.switchToNewElement();
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(3, 0, 0), 1));
    // Removal does not close the gap: the triangle keeps its number and still counts, so the total
    // below is 36 and not 35.
    mesh.removeTriangle(TriangleRef(1, 4));
    mesh.switchToNewElement(); // an empty element in between
    mesh.switchToNewElement();
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(6, 0, 0), 1));
    QCOMPARE(mesh.triangleCount(), qint64(36));
    for (int index = 0; index < 36; ++index) {
        TriangleRef ref;
        QVERIFY(mesh.triangleRefOf(index, &ref));
        QCOMPARE(mesh.globalTriangleIndex(ref), index);
        QVector3D byIndex[3], byRef[3];
        mesh.triangleAt(index, byIndex, nullptr, nullptr);
        mesh.triangleByRef(ref, byRef, nullptr, nullptr);
        QCOMPARE(byIndex[0], byRef[0]);
    }
    TriangleRef ref;
    QVERIFY(mesh.triangleRefOf(16, &ref));
    // Element 0 holds the numbers 0 to 11, so 16 is triangle 16 - 12 = 4 of element 1, the removed
    // one.
    QCOMPARE(ref, TriangleRef(1, 4));
    QVERIFY(mesh.triangleRefOf(24, &ref));
    // Element 2 is empty and takes up no numbers, so 24 goes straight on to element 3.
    QCOMPARE(ref, TriangleRef(3, 0));
    // A reference past the last element yields the total count, which is not a valid triangle
    // number.
    QCOMPARE(mesh.globalTriangleIndex(TriangleRef(99, 0)), 36);
}

void TestElementMesh::addressingOutOfRange()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    TriangleRef ref;
    QVERIFY(!mesh.triangleRefOf(12, &ref));
    QVERIFY(!mesh.triangleRefOf(-1, &ref));
    QVector3D v[3];
    QVERIFY(mesh.triangleVertices(11, v));
    QVERIFY(!mesh.triangleVertices(12, v));
    // Index positions count corners, not triangles: 12 triangles have the positions 0 to 35.
    QVERIFY(mesh.vertexAtIndexPosition(35) != nullptr);
    QVERIFY(mesh.vertexAtIndexPosition(36) == nullptr);
    QVERIFY(mesh.faceNormalAt(35).has_value());
    QVERIFY(!mesh.faceNormalAt(36).has_value());
    QCOMPARE(*mesh.faceNormalAt(0), QVector3D(0, 0, -1));
}

void TestElementMesh::vertexAtIndexPositionMasksFlags()
{
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    mesh.addTriangle(QVector3D(0, 0, 1), QVector3D(1, 0, 1), QVector3D(0, 1, 1));
    mesh.removeTriangle(TriangleRef(0, 1));
    // Position 4 is corner 1 of triangle 1. Its vertex must still be found after the triangle has
    // been removed, so a removal mark in the index word may not leak into the vertex number.
    QCOMPARE(*mesh.vertexAtIndexPosition(4), QVector3D(1, 0, 1));
    QCOMPARE(mesh.vertexOf(0, 5), QVector3D(0, 1, 1));
}

void TestElementMesh::removeEmptyTailElements()
{
    ElementMesh mesh;
    mesh.switchToNewElement();
    mesh.switchToNewElement();
    mesh.removeEmptyTailElements();
    QVERIFY(mesh.elements.isEmpty());
    // With no element left, current has to be null, or the add below would write to a deleted
    // element.
    QVERIFY(mesh.current == nullptr);

    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    mesh.switchToNewElement();
    mesh.removeEmptyTailElements();
    QCOMPARE(mesh.elements.size(), 1);
    // The current element was the empty one just removed, so current must fall back to the last
    // one that remains.
    QCOMPARE(mesh.current, mesh.elements[0]);
    // A second call finds a filled element at the end and changes nothing.
    mesh.removeEmptyTailElements();
    QCOMPARE(mesh.elements.size(), 1);
}

void TestElementMesh::dedupReservationFollowsExpectedSize()
{
    ElementMesh unknown;
    unknown.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    QVERIFY(unknown.elements[0]->_m_vertexHash.capacity() < 1000);

    ElementMesh expected;
    expected.expectedTriangles = 5000;
    expected.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    QVERIFY(expected.elements[0]->_m_vertexHash.capacity() >= 5000);
    // The upper bound keeps the table in proportion to the 5000 expected triangles, so a small
    // mesh does not reserve room for a full element.
    QVERIFY(expected.elements[0]->_m_vertexHash.capacity() < 100000);
}

void TestElementMesh::largeMeshNumbersVerticesInFirstSeenOrder_data()
{
    QTest::addColumn<bool>("sizeKnown");
    QTest::addColumn<bool>("batched");
    QTest::newRow("size known") << true << false;
    QTest::newRow("size unknown, table grows") << false << false;
    QTest::newRow("size known, added in batches") << true << true;
}

// A grid of 300,000 triangles whose corners repeat in a scattered order,
// with -0 beside 0: the vertices are the distinct positions in the order
// they first come, and every triangle keeps its corners.
void TestElementMesh::largeMeshNumbersVerticesInFirstSeenOrder()
{
    QFETCH(bool, sizeKnown);
    QFETCH(bool, batched);
    const int side = 388, triangles = 300000;
    // Scatters the corner numbers over 388 * 388 = 150544 grid cells; the product wraps at 32
    // bits. For n = 1 the cell is 43953, which is column 109 and row 113, so the corner is about
    // (40.33, 46.33, 3). Since z follows from the cell too, a repeated cell gives the same
    // position again, except where n is a multiple of 17 and x becomes -0.
    auto corner = [side](uint32_t n) {
        const uint32_t cell = (n * 2654435761u) % uint32_t(side * side);
        const float x = float(cell % side) * 0.37f, y = float(cell / side) * 0.41f;
        return QVector3D(n % 17 == 0 ? -0.0f : x, y, float(cell % 5));
    };
    ElementMesh mesh;
    if (sizeKnown)
        mesh.expectedTriangles = triangles;
    // Keyed by the bits of the coordinates and not by their float values, so that -0 and 0 are two
    // different vertices in the expected result.
    std::map<std::array<uint32_t, 3>, uint32_t> seen;
    std::vector<uint32_t> wantIndices;
    std::vector<QVector3D> wantVertices;
    std::vector<QVector3D> batch;
    for (uint32_t t = 0; t < uint32_t(triangles); ++t) {
        const QVector3D c[3] = {corner(3 * t), corner(3 * t + 1), corner(3 * t + 2)};
        if (batched)
            batch.insert(batch.end(), c, c + 3);
        else
            mesh.addTriangleArray(c);
        for (const QVector3D& p : c) {
            std::array<uint32_t, 3> bits;
            const float xyz[3] = {p.x(), p.y(), p.z()};
            std::memcpy(bits.data(), xyz, sizeof xyz);
            // The number offered is the current list size, taken before the push below. If the
            // position is known, emplace changes nothing and returns the entry with its first
            // number.
            const auto added = seen.emplace(bits, uint32_t(wantVertices.size()));
            if (added.second)
                wantVertices.push_back(p);
            wantIndices.push_back(added.first->second);
        }
    }
    if (batched)
        mesh.addTriangles(batch.data(), qint64(batch.size() / 3));
    // All 900,000 index words must be in one element, because the loops below compare element 0
    // with the complete expected lists.
    QCOMPARE(mesh.elements.size(), 1);
    const MeshElement& e = *mesh.elements[0];
    QCOMPARE(size_t(e._m_vertexDat.size()), wantVertices.size());
    QCOMPARE(size_t(e._m_indexDat.size()), wantIndices.size());
    for (size_t i = 0; i < wantVertices.size(); ++i)
        QVERIFY(std::memcmp(&e._m_vertexDat[int(i)], &wantVertices[i], sizeof(QVector3D)) == 0);
    for (size_t i = 0; i < wantIndices.size(); ++i)
        QCOMPARE(e._m_indexDat[int(i)], wantIndices[i]);
}

void TestElementMesh::batchedAddMatchesOneByOne_data()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QVector3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(1, 1, 0), negZero(-0.0f, 0, 0);
    QTest::addColumn<QVector<QVector3D>>("corners");
    // Lets a row start close to the element limit without adding that many triangles.
    QTest::addColumn<int>("filledWords"); // index words already in the element
    QTest::addColumn<float>("weld");
    QTest::newRow("shared corners, -0 beside 0") << QVector<QVector3D>{a, b, c, b, d, c, negZero, b, d} << 0 << FLT_MIN;
    QTest::newRow("repeated and degenerate triangles")
        << QVector<QVector3D>{a, b, c, a, b, c, a, a, b, d, d, d} << 0 << FLT_MIN;
    QTest::newRow("NaN in x or y left out, in z kept")
        << QVector<QVector3D>{a, b, c, QVector3D(nan, 0, 0), b, c, a, QVector3D(1, nan, 0), c,
                              QVector3D(0, 0, nan), b, d, a, c, d}
        << 0 << FLT_MIN;
    // Two triangles still fit; the third opens the next element.
    QTest::newRow("element fills up inside the batch")
        << QVector<QVector3D>{a, b, c, b, d, c, a, b, d, c, d, a} << ElementMesh::elementIndexLimit - 4 << FLT_MIN;
    // The fourth corner is 0.001 away from a, well within this row's tolerance of 0.01. The other
    // rows use FLT_MIN, which is practically zero.
    QTest::newRow("welding tolerance") << QVector<QVector3D>{a, b, c, QVector3D(0.001f, 0, 0), d, c} << 0 << 0.01f;
    // Looked over on several threads: NaNs first, side by side, where the
    // parts meet and last.
    QVector<QVector3D> many;
    // The count is even, so the batch has a clear middle between triangles 74999 and 75000, where
    // two of the NaNs are placed.
    const int manyTriangles = 150000;
    for (int n = 0; n < 3 * manyTriangles; ++n)
        many.append(QVector3D(float(n % 97), float((n / 97) % 89), float(n % 5)));
    // The term t % 3 moves the NaN between the corners: triangles 0, 1 and 74999 get it in corner
    // 0, 1 and 2, so the check of each corner place is exercised.
    for (int t : {0, 1, manyTriangles / 2 - 1, manyTriangles / 2, manyTriangles - 1})
        many[3 * t + t % 3] = QVector3D(nan, 0, 0);
    QTest::newRow("NaNs in a large batch") << many << 0 << FLT_MIN;
}

// Adding corner triples as one batch gives the same elements, vertices and
// index words as adding them one at a time, and leaves the merge tables so
// that a later triangle merges the same way.
void TestElementMesh::batchedAddMatchesOneByOne()
{
    QFETCH(QVector<QVector3D>, corners);
    QFETCH(int, filledWords);
    QFETCH(float, weld);
    ElementMesh single, batched;
    for (ElementMesh* mesh : {&single, &batched}) {
        // The tolerance is set before the first triangle so that all merging in both meshes
        // follows it.
        mesh->weldTolerance = weld;
        if (filledWords > 0) {
            mesh->addTriangle(QVector3D(5, 5, 5), QVector3D(6, 5, 5), QVector3D(5, 6, 5));
            // Stretches the index list directly. From limit - 4 words, one triangle gives limit -
            // 1, the next limit + 2, and the one after that no longer fits.
            mesh->elements[0]->_m_indexDat.resize(filledWords);
        }
    }
    for (int t = 0; t + 2 < corners.size(); t += 3)
        single.addTriangleArray(corners.constData() + t);
    batched.addTriangles(corners.constData(), corners.size() / 3);
    // The first two corners occur in several of the rows and should merge there, while (2, 2, 2)
    // is new. A merge table left in a wrong state by the batch would show up as different index
    // words.
    const QVector3D later[3] = {QVector3D(0, 0, 0), QVector3D(1, 1, 0), QVector3D(2, 2, 2)};
    single.addTriangleArray(later);
    batched.addTriangleArray(later);
    single.finalizeVertices();
    batched.finalizeVertices();

    QCOMPARE(batched.elements.size(), single.elements.size());
    for (int e = 0; e < single.elements.size(); ++e) {
        const MeshElement& want = *single.elements[e];
        const MeshElement& got = *batched.elements[e];
        QCOMPARE(got.vertexCount(), want.vertexCount());
        // Compares bytes because float equality would fail here in two ways: it treats -0 and 0 as
        // equal, and a NaN, which one row keeps in z, never equals itself.
        QVERIFY(std::memcmp(got._m_vertexDat.constData(), want._m_vertexDat.constData(),
                            size_t(want.vertexCount()) * sizeof(QVector3D))
                == 0);
        QCOMPARE(got._m_indexDat, want._m_indexDat);
    }
}

// A batch large enough to be merged on several threads leaves the element
// as adding its triangles one by one does: corners added afterwards merge
// with its vertices.
void TestElementMesh::laterCornersMergeWithALargeBatch()
{
    const int triangles = 70000, positions = 40000;
    std::vector<QVector3D> corners;
    for (uint32_t n = 0; n < uint32_t(3 * triangles); ++n) {
        // Gives 40,000 cells on a 200 by 200 grid for 210,000 corners, so positions repeat often.
        const uint32_t cell = (n * 2654435761u) % uint32_t(positions);
        corners.push_back(QVector3D(n % 11 == 0 ? -0.0f : float(cell % 200), float(cell / 200), 0.5f));
    }
    // Mixes corners from the batch with a new point that both triangles use. Corner 0 of the batch
    // is (-0, 0, 0.5), as 0 is a multiple of 11, so the last two corners here are the same
    // position bit for bit.
    const QVector3D later[6] = {corners[5], corners[7], QVector3D(-1, -1, -1),
                                QVector3D(-1, -1, -1), corners[0], QVector3D(-0.0f, 0, 0.5f)};
    ElementMesh single, batched;
    for (int t = 0; t < triangles; ++t)
        single.addTriangleArray(corners.data() + 3 * t);
    batched.addTriangles(corners.data(), triangles);
    for (ElementMesh* mesh : {&single, &batched}) {
        // The first later triangle goes in alone and the second as a batch of one, so both ways of
        // adding have to continue from the table that the large batch left.
        mesh->addTriangleArray(later);
        mesh->addTriangles(later + 3, 1);
    }
    QCOMPARE(batched.elements.size(), 1);
    const MeshElement& want = *single.elements[0];
    const MeshElement& got = *batched.elements[0];
    QCOMPARE(got.vertexCount(), want.vertexCount());
    QVERIFY(std::memcmp(got._m_vertexDat.constData(), want._m_vertexDat.constData(),
                        size_t(want.vertexCount()) * sizeof(QVector3D))
            == 0);
    QCOMPARE(got._m_indexDat, want._m_indexDat);
}

void TestElementMesh::weldedSphereSharesVertices()
{
    const MeshGenerators::TriangleList sphere = MeshGenerators::sphere(10, 20, 40);
    ElementMesh exact, welded;
    welded.weldTolerance = 0.001f;
    MeshGenerators::addTo(exact, sphere);
    MeshGenerators::addTo(welded, sphere);
    // The counts are read after finalizeVertices, so that welding is complete when they are
    // compared.
    welded.finalizeVertices();
    // A closed sphere has slices * (stacks - 1) + 2 distinct positions.
    QCOMPARE(exact.vertexCount(), qint64(40 * 19 + 2));
    // Welding may lower the number of vertices but must not drop triangles.
    QCOMPARE(welded.triangleCount(), exact.triangleCount());
    QVERIFY(welded.vertexCount() <= exact.vertexCount());
}

void TestElementMesh::onePreprocessKindAtATime()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    mesh.preProcessSliceXY(0.5, nullptr, 0, 100);
    QVERIFY(mesh.hasXYPreprocess());
    mesh.preProcessSlicer(2, 0.01);
    // The two kinds of preprocessing exclude each other: starting one throws away the data of the
    // other, in both directions. Code that needs the first kind again has to run it again.
    QVERIFY(!mesh.hasXYPreprocess());
    QVERIFY(!mesh.elements[0]->_m_axisBins.empty());
    mesh.preProcessSliceXY(0.5, nullptr, 0, 100);
    QVERIFY(mesh.elements[0]->_m_axisBins.empty());
}

void TestElementMesh::xyPreprocessReportsProgress()
{
    ElementMesh mesh;
    for (int i = 0; i < 4; ++i) {
        mesh.switchToNewElement();
        MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(2 * i, 0, 0), 1));
    }
    Job job;
    QSignalSpy spy(&job, &Job::pogressSig);
    mesh.preProcessSliceXY(0.5, &job, 10, 50);
    // One signal per element. The range 10 to 50 is split into four steps of 10 and sent as a
    // fraction of 1, so the first value is 20 / 100 = 0.2 and the last 50 / 100 = 0.5.
    QCOMPARE(spy.count(), 4);
    QCOMPARE(spy.last().at(0).toFloat(), 0.5f);
    QCOMPARE(spy.first().at(0).toFloat(), 0.2f);
}

void TestElementMesh::highlightAndDirtyFlags()
{
    ElementMesh mesh;
    for (int i = 0; i < 3; ++i) {
        mesh.switchToNewElement();
        mesh.addTriangle(QVector3D(i, 0, 0), QVector3D(i + 1, 0, 0), QVector3D(i, 1, 0));
    }
    mesh.setHighlightFrom(1, QVector3D(0, 0.6f, 0.6f));
    // The highlight starts at element 1, so element 0 keeps its zero colour.
    QCOMPARE(mesh.elements[0]->_m_highlightColor, QVector3D(0, 0, 0));
    QCOMPARE(mesh.elements[2]->_m_highlightColor, QVector3D(0, 0.6f, 0.6f));
    mesh.setElementsDirty(true);
    QVERIFY(mesh.elements[0]->_m_needUpload && mesh.elements[2]->_m_needUpload);
}

void TestElementMesh::trianglesAtHeight_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("found");
    // A triangle spanning x 0..2, y 0..4, z 0..8 and one lying at z = 10.
    QTest::newRow("z through the first") << 0 << 4.0f << 1;
    // A triangle lying flat in the cutting plane is found as well. The two rows below show a small
    // tolerance: 0.0001 above it still matches, 0.001 does not.
    QTest::newRow("z at the flat one") << 0 << 10.0f << 1;
    QTest::newRow("z just above the flat one") << 0 << 10.0001f << 1;
    QTest::newRow("z beyond both") << 0 << 10.001f << 0;
    QTest::newRow("x through both") << 1 << 1.0f << 2;
    // Falls into the gap between the triangles, which cover y from 0 to 4 and from 5 to 6.
    QTest::newRow("y past the first") << 2 << 4.5f << 0;
    QTest::newRow("y at the first's edge") << 2 << 4.0f << 1;
}

void TestElementMesh::trianglesAtHeight()
{
    QFETCH(int, axis);
    QFETCH(float, height);
    QFETCH(int, found);
    ElementMesh mesh;
    mesh.addTriangle({0, 0, 0}, {2, 0, 8}, {0, 4, 4});
    mesh.addTriangle({0, 5, 10}, {2, 5, 10}, {0, 6, 10});
    std::vector<SliceTri*> tris;
    // The axis numbers are 0 for z, 1 for x and 2 for y, not the usual x, y, z order.
    mesh.getTrisAtHeight(height, axis, tris);
    QCOMPARE(int(tris.size()), found);
    for (SliceTri* tri : tris) {
        QVERIFY(!tri->normal.isNull());
        // The found triangles are allocated on the heap and belong to the caller, who has to
        // delete them.
        delete tri;
    }
}

QTEST_GUILESS_MAIN(TestElementMesh)
#include "tst_ElementMesh.moc"
