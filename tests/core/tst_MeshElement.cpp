/*
 * Checks how a MeshElement stores triangles as vertices and index words, and what finalizeVertices
 * makes of them. Without a weld tolerance, corners merge only if their bytes are equal; with one,
 * corners in the same grid cell share a vertex, which finalizing moves to their average. The top
 * four bits of an index word carry its state: 0 for a plain index, 1 for a removed triangle, 3 for
 * a vertex held by another element. Finalizing resolves the last two, so most tests add or remove
 * first, then finalize, then read the arrays.
 */
#include <QTest>

#include "core/ElementMesh.h"
#include "core/MeshElement.h"

#include <cfloat>
#include <cmath>

// Most tests read the element's arrays directly, so a change in their layout or order shows up
// here.
class TestMeshElement : public QObject
{
    Q_OBJECT
private slots:
    void exactModeMergesByBytes();
    void exactModeKeepsRepeatedCorners();
    void weldCells_data();
    void weldCells();
    void weldedTriangleInOneCellIsDropped();
    void weldAcrossElementsResolvesOnFinalize();
    void weldThatTurnsTriangleOverIsUndone();
    void finalizeTwiceChangesNothing();
    void removalWithNumbering();
    void removalFromLargeElementKeepsOrderAndNumbers();
    void removedCrossCornerKeepsLaterCornersMatched();
    void addingAfterFinalizeKeepsWeldCounts();
    void triangleReportsNormalAndFlag();
    void markUsedVertices();
};

static MeshElement* onlyElement(ElementMesh& mesh)
{
    // Gives null unless there is exactly one element, so an unexpected split shows up as a failed
    // check and not as a look at the wrong element.
    return mesh.elements.size() == 1 ? mesh.elements[0] : nullptr;
}

void TestMeshElement::exactModeMergesByBytes()
{
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    mesh.addTriangle(QVector3D(-0.0f, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    MeshElement* e = onlyElement(mesh);
    QVERIFY(e);
    // -0 equals 0 when compared as a float but differs in its sign bit.
    QCOMPARE(e->vertexCount(), 4); // -0 is a vertex of its own
    QCOMPARE(e->_m_indexDat, (QVector<uint32_t>{0, 1, 2, 3, 1, 2}));
}

void TestMeshElement::exactModeKeepsRepeatedCorners()
{
    ElementMesh mesh;
    const QVector3D p(1, 2, 3);
    // All three corners are the same point, yet without welding the triangle is kept: three index
    // words, all naming one vertex.
    mesh.addTriangle(p, p, p);
    QCOMPARE(mesh.indexCount(), qint64(3));
    QCOMPARE(mesh.vertexCount(), qint64(1));
}

void TestMeshElement::weldCells_data()
{
    QTest::addColumn<float>("x1");
    QTest::addColumn<float>("x2");
    QTest::addColumn<bool>("weld");
    // Coordinates are divided by the tolerance and cut towards zero, so 0.4 and -0.4 both fall
    // into cell 0, which is therefore twice as wide as the others.
    QTest::newRow("both sides of zero share cell 0") << 0.004f << -0.004f << true;
    QTest::newRow("same positive cell") << 0.012f << 0.018f << true;
    // The cell decides, not the distance: these two are 0.002 apart but lie in cells 1 and 2,
    // while the pair above is 0.006 apart and welds.
    QTest::newRow("neighbouring cells") << 0.019f << 0.021f << false;
}

void TestMeshElement::weldCells()
{
    QFETCH(float, x1);
    QFETCH(float, x2);
    QFETCH(bool, weld);
    ElementMesh mesh;
    mesh.weldTolerance = 0.01f;
    mesh.addTriangle(QVector3D(x1, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    mesh.addTriangle(QVector3D(x2, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1));
    // The triangles share (0, 1, 0) in any case; the first corners make the difference between 4
    // and 5 vertices.
    QCOMPARE(mesh.vertexCount(), qint64(weld ? 4 : 5));
    mesh.finalizeVertices();
    if (weld) // the welded vertex sits at the average of its positions
        QCOMPARE(mesh.elements[0]->_m_vertexDat[0].x(), (x1 + x2) / 2.0f);
}

void TestMeshElement::weldedTriangleInOneCellIsDropped()
{
    ElementMesh mesh;
    mesh.weldTolerance = 0.1f;
    // All three corners lie in cell (0, 0, 0), so no triangle is left, but its corners still count
    // towards the vertex.
    mesh.addTriangle(QVector3D(0.01f, 0.01f, 0), QVector3D(0.04f, 0.01f, 0), QVector3D(0.01f, 0.07f, 0));
    MeshElement* e = onlyElement(mesh);
    QCOMPARE(e->indexCount(), 0);
    QCOMPARE(e->vertexCount(), 1);
    QCOMPARE(e->_m_weldCount, QVector<int>{3});
    e->finalizeVertices();
    // (0.01 + 0.04 + 0.01) / 3 = 0.02 and (0.01 + 0.01 + 0.07) / 3 = 0.03.
    QVERIFY(qFuzzyCompare(e->_m_vertexDat[0], QVector3D(0.02f, 0.03f, 0)));
}

void TestMeshElement::weldAcrossElementsResolvesOnFinalize()
{
    ElementMesh mesh;
    mesh.weldTolerance = 0.01f;
    // Lets corners of a later element find the vertices of earlier ones.
    mesh.keepVertexHash = true;
    mesh.addTriangle(QVector3D(0.001f, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    mesh.switchToNewElement();
    mesh.addTriangle(QVector3D(0.003f, 0, 0), QVector3D(0, 0, 1), QVector3D(0, 1, 1));
    MeshElement* second = mesh.elements[1];
    // The corner is marked as held elsewhere, and _m_crossElement names the element that holds it.
    QCOMPARE(second->_m_indexDat[0] >> 28, 3u);
    QCOMPARE(second->_m_crossElement, QVector<int16_t>{0});
    mesh.finalizeVertices();
    QCOMPARE(second->_m_indexDat[0] >> 28, 0u);
    QVERIFY(second->_m_crossElement.isEmpty());
    QVector3D corners[3];
    second->triangle(0, corners, nullptr, nullptr);
    // (0.001 + 0.003) / 2: the later element's corner counts in the average too, and both elements
    // must end with the same position or a gap would open between them.
    QCOMPARE(corners[0], QVector3D(0.002f, 0, 0)); // the earlier element's average
    QCOMPARE(corners[0], mesh.elements[0]->_m_vertexDat[0]);
}

void TestMeshElement::weldThatTurnsTriangleOverIsUndone()
{
    ElementMesh mesh;
    mesh.weldTolerance = 1.0f;
    // The first corner welds with (2.5, 0.9), pulling it below the line of
    // the thin triangle's other two corners.
    mesh.addTriangle(QVector3D(2.1f, 0, 0), QVector3D(1.5f, -3, 0), QVector3D(2.9f, -3, 0));
    // The last corner shares cell (2, 0) with the first triangle's (2.1, 0). Their average is
    // (2.3, 0.45), just under the line y = 0.5, which turns the triangle's normal to -z.
    mesh.addTriangle(QVector3D(0.5f, 0.5f, 0), QVector3D(4.5f, 0.5f, 0), QVector3D(2.5f, 0.9f, 0));
    mesh.finalizeVertices();
    MeshElement* e = mesh.elements[0];
    QCOMPARE(e->triangleSlots(), 2);
    QVector3D c[3], n;
    e->triangle(1, c, &n, nullptr);
    QVERIFY(c[2].y() < 0.5f); // the welded corner lies below the other two
    QCOMPARE(n, QVector3D(0, 0, 1)); // turned back by swapping its first two corners
    // The words were 3, 4, 0 before the swap. The weld itself stays; only the corner order
    // changes.
    QCOMPARE(e->_m_indexDat[3], 4u);
    QCOMPARE(e->_m_indexDat[4], 3u);
}

void TestMeshElement::finalizeTwiceChangesNothing()
{
    ElementMesh mesh;
    mesh.weldTolerance = 0.5f;
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(2, 0, 0), QVector3D(0, 2, 0));
    mesh.addTriangle(QVector3D(0.1f, 0, 0), QVector3D(0, 2.1f, 0), QVector3D(0, 0, 2));
    mesh.removeTriangle(TriangleRef(0, 1));
    mesh.finalizeVertices();
    // These copies share data with the element until it writes to its arrays, which then detach,
    // so they keep the state after the first call.
    const QVector<QVector3D> vertices = mesh.elements[0]->_m_vertexDat;
    const QVector<uint32_t> words = mesh.elements[0]->_m_indexDat;
    mesh.finalizeVertices();
    // Averaging a second time would move the welded vertices, and compacting again could drop
    // further words.
    QCOMPARE(mesh.elements[0]->_m_vertexDat, vertices);
    QCOMPARE(mesh.elements[0]->_m_indexDat, words);
    QCOMPARE(words.size(), 3);
}

void TestMeshElement::removalWithNumbering()
{
    ElementMesh mesh;
    for (int i = 0; i < 3; ++i)
        mesh.addTriangle(QVector3D(i, 0, 0), QVector3D(i + 1, 0, 0), QVector3D(i, 1, 0));
    mesh.startTriangleNumbering();
    mesh.removeTriangle(TriangleRef(0, 1));
    MeshElement* e = mesh.elements[0];
    // Word 3 is the first word of triangle 1. Removal only marks it; the words stay in place until
    // the element is finalized.
    QCOMPARE(e->_m_indexDat[3] >> 28, 1u);
    QCOMPARE(e->_m_removedTris, QVector<int>{1});
    QCOMPARE(e->_m_removedTriIds, QVector<int>{1});
    e->finalizeVertices();
    QCOMPARE(e->indexCount(), 6);
    // The numbers are compacted along with the triangles, so slot 1 now carries number 2.
    QCOMPARE(e->_m_triIds, (QVector<int>{0, 2}));
    QVERIFY(e->_m_removedTris.isEmpty());
}

// Large enough to be compacted in several stretches at once: runs of removed
// triangles cross the stretches' bounds, and what is kept must come out in
// its order with its numbers, as from one pass.
void TestMeshElement::removalFromLargeElementKeepsOrderAndNumbers()
{
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    MeshElement* e = mesh.elements[0];
    e->finalizeVertices();
    const int triangles = 400000;
    // The arrays are filled directly, with three vertices per triangle and each word naming its
    // own vertex, so that any word out of place can be recognized.
    e->_m_vertexDat = QVector<QVector3D>(3 * triangles);
    e->_m_indexDat.resize(3 * triangles);
    for (int w = 0; w < 3 * triangles; ++w)
        e->_m_indexDat[w] = uint32_t(w);
    // Called after the arrays have grown, so that all 400000 triangles get a number.
    mesh.startTriangleNumbering();
    // Single triangles throughout, one run of 80000 in the middle and the last ten, so gaps of
    // very different length have to be closed.
    const auto removed = [](int t) { return t % 7 == 3 || (t >= 60000 && t < 140000) || t >= 399990; };
    QVector<uint32_t> expectedWords;
    QVector<int> expectedIds;
    for (int t = 0; t < triangles; ++t) {
        if (removed(t)) {
            e->removeTriangle(t);
            continue;
        }
        // The words keep their values: only triangles are dropped, and the vertices are not
        // renumbered even where none of them is used any more.
        expectedWords << uint32_t(3 * t) << uint32_t(3 * t + 1) << uint32_t(3 * t + 2);
        expectedIds << t;
    }
    e->finalizeVertices();
    QCOMPARE(e->_m_indexDat, expectedWords);
    QCOMPARE(e->_m_triIds, expectedIds);
    QVERIFY(e->_m_removedTris.isEmpty());
    QVERIFY(e->_m_removedTriIds.isEmpty());
}

void TestMeshElement::removedCrossCornerKeepsLaterCornersMatched()
{
    // Three elements; element 2 welds to vertices of elements 0 and 1. Removing
    // the triangle that refers to element 0 must not shift the reference of the
    // one that refers to element 1.
    ElementMesh mesh;
    mesh.weldTolerance = 0.01f;
    mesh.keepVertexHash = true;
    mesh.addTriangle(QVector3D(10, 0, 0), QVector3D(11, 0, 0), QVector3D(10, 1, 0));
    mesh.switchToNewElement();
    mesh.addTriangle(QVector3D(20, 0, 0), QVector3D(21, 0, 0), QVector3D(20, 1, 0));
    mesh.switchToNewElement();
    mesh.addTriangle(QVector3D(10, 0, 0), QVector3D(0, 5, 0), QVector3D(0, 6, 0));
    mesh.addTriangle(QVector3D(20, 0, 0), QVector3D(0, 7, 0), QVector3D(0, 8, 0));
    // Both references are to vertex 0 of their element. If the removed triangle's entry stayed in
    // the list, the remaining corner would be matched with element 0 and come out at (10, 0, 0).
    mesh.removeTriangle(TriangleRef(2, 0));
    mesh.finalizeVertices();
    QVector3D c[3];
    mesh.elements[2]->triangle(0, c, nullptr, nullptr);
    QCOMPARE(c[0], QVector3D(20, 0, 0));
}

void TestMeshElement::addingAfterFinalizeKeepsWeldCounts()
{
    ElementMesh mesh;
    mesh.weldTolerance = 0.5f;
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(4, 0, 0), QVector3D(0, 4, 0));
    mesh.finalizeVertices();
    // The last corner, 4.2, falls into cell 8 together with the finalized vertex at 4, so welding
    // has to go on after finalizing.
    mesh.addTriangle(QVector3D(8, 0, 0), QVector3D(8, 4, 0), QVector3D(4.2f, 0, 0));
    mesh.finalizeVertices();
    const QVector<QVector3D>& v = mesh.elements[0]->_m_vertexDat;
    QCOMPARE(v.size(), 5);
    QCOMPARE(v[0], QVector3D(0, 0, 0)); // untouched vertices keep their places
    QCOMPARE(v[2], QVector3D(0, 4, 0));
    // (4 + 4.2) / 2 = 4.1 comes out only if the vertex still knows that it stands for one corner
    // so far.
    QVERIFY(qFuzzyCompare(v[1], QVector3D(4.1f, 0, 0)));
}

void TestMeshElement::triangleReportsNormalAndFlag()
{
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(2, 0, 0), QVector3D(0, 2, 0));
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 1, 1), QVector3D(2, 2, 2));
    mesh.removeTriangle(TriangleRef(0, 0));
    QVector3D c[3], n;
    // A value that is neither of the two flags, so a call that does not write it is noticed.
    int flag = -1;
    mesh.elements[0]->triangle(0, c, &n, &flag);
    // The normal has unit length, and a removed triangle still reports it together with its
    // corners.
    QCOMPARE(n, QVector3D(0, 0, 1));
    QCOMPARE(flag, 1);
    mesh.elements[0]->triangle(1, c, &n, &flag);
    // Corners on one line span no area, and the normal is then the zero vector.
    QCOMPARE(n, QVector3D(0, 0, 0)); // degenerate
    QCOMPARE(flag, 0);
}

void TestMeshElement::markUsedVertices()
{
    ElementMesh mesh;
    mesh.addTriangle(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    MeshElement* e = mesh.elements[0];
    // A vertex that no index word refers to; the mask still has an entry for it, set to 0.
    e->_m_vertexDat.append(QVector3D(100, 100, 100));
    QVector<char> mask;
    e->markUsedVertices(&mask);
    QCOMPARE(mask, (QVector<char>{1, 1, 1, 0}));
}

QTEST_APPLESS_MAIN(TestMeshElement)
#include "tst_MeshElement.moc"
