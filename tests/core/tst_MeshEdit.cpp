/*
 * Exercises undoable edits of an ElementMesh together with its triangle numbering. An edit begins
 * with switchToNewElement, which opens an element for added triangles; removals then mark
 * triangles in older elements, and backupToSimpleVertex pushes a record of both onto a stack.
 * restoreFromSimpleVertex takes the newest record off, drops the elements that edit added and
 * appends the removed triangles again. Because they return at the end of their element, most
 * comparisons of mesh states sort the triangles first.
 */
#include <QTest>

#include "core/ElementMesh.h"
#include "core/MeshElement.h"
#include "core/SimpleVertexBackup.h"
#include "support/MeshGenerators.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Every present triangle as its three corners, for comparing mesh states.
QVector<QVector3D> presentCorners(const ElementMesh& mesh)
{
    // A removed triangle keeps its slot until the element is compacted and is reported with flag
    // 1, so counting slots alone would include it.
    QVector<QVector3D> out;
    for (int e = 0; e < mesh.elements.size(); ++e)
        for (int t = 0; t < mesh.elements[e]->triangleSlots(); ++t) {
            QVector3D c[3];
            int flag = 0;
            mesh.elements[e]->triangle(t, c, nullptr, &flag);
            if (flag != 1)
                out << c[0] << c[1] << c[2];
        }
    return out;
}

void sortCorners(QVector<QVector3D>& corners)
{
    // Sorts whole triangles by their nine coordinates. The corners inside a triangle keep their
    // order, so one that came back turned over or started at another corner would still show as
    // different.
    QVector<std::array<float, 9>> tris;
    for (int i = 0; i + 2 < corners.size(); i += 3)
        tris.append({corners[i].x(), corners[i].y(), corners[i].z(), corners[i + 1].x(), corners[i + 1].y(),
                     corners[i + 1].z(), corners[i + 2].x(), corners[i + 2].y(), corners[i + 2].z()});
    std::sort(tris.begin(), tris.end());
    corners.clear();
    for (const auto& t : tris)
        corners << QVector3D(t[0], t[1], t[2]) << QVector3D(t[3], t[4], t[5]) << QVector3D(t[6], t[7], t[8]);
}

} // namespace

// Tests of the edit, backup and restore cycle, and of the numbers that follow triangles through
// it.
class TestMeshEdit : public QObject
{
    Q_OBJECT
private slots:
    void addOnlyEditIsUndoneByDroppingItsElements();
    void removeOnlyEditReaddsTriangles();
    void stackedEditsUndoNewestFirst();
    void emptyStackRestoresNothing();
    void recordWithoutSwitchIsReported();
    void numberingSurvivesFinalizedUndo();
    void stackedEditsRecordOnlyTheirOwnRemovals();
    void numbersBeyondTheCountDropNumbering();
    void triangleNumbers();
    void numberIndexInvertsNumbering();
    void restoredIndexOutOfRangeStaysOut();
    void clearBackupStackDestroysRecords();
    void batchRemovalLeavesWhatSingleRemovalsLeave();
};

void TestMeshEdit::addOnlyEditIsUndoneByDroppingItsElements()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    const QVector<QVector3D> before = presentCorners(mesh);
    QVector<SimpleVertexBackup*> stack;
    mesh.switchToNewElement();
    // Element 0 holds the first cube, so whatever this edit adds starts at element 1.
    QCOMPARE(mesh.editFirstElement, 1);
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(5, 0, 0), 1));
    mesh.backupToSimpleVertex(&stack);
    QCOMPARE(stack.size(), 1);
    // The added range runs from firstAddedElement up to, but not including, elementCount: element
    // 1 alone.
    QCOMPARE(stack[0]->firstAddedElement, 1);
    QCOMPARE(stack[0]->elementCount, 2);
    // The record has one list per element, empty where nothing was removed.
    QVERIFY(stack[0]->vertexIndices[0]->isEmpty() && stack[0]->vertexIndices[1]->isEmpty());
    QVERIFY(mesh.restoreFromSimpleVertex(&stack));
    QVERIFY(stack.isEmpty());
    QCOMPARE(mesh.elements.size(), 1);
    QCOMPARE(mesh.current, mesh.elements[0]);
    // Compared unsorted: nothing was removed from element 0, so its order must not change either.
    QCOMPARE(presentCorners(mesh), before);
}

void TestMeshEdit::removeOnlyEditReaddsTriangles()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::sphere(5, 8, 16));
    QVector<QVector3D> before = presentCorners(mesh);
    QVector<SimpleVertexBackup*> stack;
    mesh.switchToNewElement();
    for (int t : {3, 10, 11, 40})
        mesh.removeTriangle(TriangleRef(0, t));
    mesh.backupToSimpleVertex(&stack);
    // Four removed triangles are recorded as three vertex indices each.
    QCOMPARE(stack[0]->vertexIndices[0]->size(), 12);
    mesh.finalizeVertices();
    QCOMPARE(mesh.triangleCount(), qint64(before.size() / 3 - 4));
    QVERIFY(mesh.restoreFromSimpleVertex(&stack));
    QCOMPARE(mesh.elements.size(), 1); // the empty edit element is gone
    QVector<QVector3D> after = presentCorners(mesh);
    // The four triangles come back at the end of the element, not in slots 3, 10, 11 and 40.
    sortCorners(before);
    sortCorners(after);
    QCOMPARE(after, before);
}

void TestMeshEdit::stackedEditsUndoNewestFirst()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QVector<SimpleVertexBackup*> stack;

    mesh.switchToNewElement();
    mesh.removeTriangle(TriangleRef(0, 0));
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(3, 0, 0), 1));
    mesh.backupToSimpleVertex(&stack);
    mesh.finalizeVertices();
    const QVector<QVector3D> afterFirst = presentCorners(mesh);

    mesh.switchToNewElement();
    // This removes a triangle that the first edit added, so the second record refers to element 1.
    // Undoing the edits in the opposite order would drop that element while the record still needs
    // it.
    mesh.removeTriangle(TriangleRef(1, 5));
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(6, 0, 0), 1));
    mesh.backupToSimpleVertex(&stack);
    mesh.finalizeVertices();
    QCOMPARE(mesh.elements.size(), 3);

    QVERIFY(mesh.restoreFromSimpleVertex(&stack));
    QCOMPARE(mesh.elements.size(), 2);
    // Element 1 has its triangle back, but in another slot, hence the sorting of both states.
    QVector<QVector3D> now = presentCorners(mesh), expected = afterFirst;
    sortCorners(now);
    sortCorners(expected);
    QCOMPARE(now, expected);

    QVERIFY(mesh.restoreFromSimpleVertex(&stack));
    QCOMPARE(mesh.elements.size(), 1);
    // The second undo drops element 1, with the triangle just returned to it, and gives element 0
    // its own one back: 11 + 1 = 12.
    QCOMPARE(mesh.triangleCount(), qint64(12));
}

void TestMeshEdit::emptyStackRestoresNothing()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QVector<SimpleVertexBackup*> stack;
    // With no record left the call returns false and the mesh stays as it is.
    QVERIFY(!mesh.restoreFromSimpleVertex(&stack));
    QCOMPARE(mesh.triangleCount(), qint64(12));
}

void TestMeshEdit::recordWithoutSwitchIsReported()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QVector<SimpleVertexBackup*> stack;
    mesh.removeTriangle(TriangleRef(0, 2));
    mesh.backupToSimpleVertex(&stack); // no switchToNewElement: no added range
    mesh.finalizeVertices();
    // The expected warning has to be announced before the call that prints it; the test also fails
    // if it never appears.
    QTest::ignoreMessage(QtWarningMsg,
                         "Error!!!! Do you forget switchToNewElement() before backupToSimpleVertex()?");
    QVERIFY(mesh.restoreFromSimpleVertex(&stack));
    QVERIFY(stack.isEmpty());
    // Without an added range no element may be dropped, as the only one holds the cube itself.
    QCOMPARE(mesh.elements.size(), 1);
    QCOMPARE(mesh.triangleCount(), qint64(12)); // the removal is still undone
}

void TestMeshEdit::numberingSurvivesFinalizedUndo()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    mesh.startTriangleNumbering();
    QVector<SimpleVertexBackup*> stack;
    mesh.switchToNewElement();
    mesh.removeTriangle(TriangleRef(0, 4));
    mesh.removeTriangle(TriangleRef(0, 7));
    mesh.backupToSimpleVertex(&stack);
    // The record keeps the numbers beside the vertex indices, in order of removal, since
    // compaction takes them out of the element.
    QCOMPARE(*stack[0]->numbers[0], (QVector<int>{4, 7}));
    mesh.finalizeVertices();
    QCOMPARE(mesh.elements[0]->_m_triIds.size(), 10);
    QVERIFY(mesh.restoreFromSimpleVertex(&stack));
    QVERIFY(mesh.numbering);
    // Ten triangles are left in slots 0..9, so the restored ones land in slots 10 and 11 and must
    // carry their old numbers 4 and 7, not their slot numbers.
    QCOMPARE(mesh.triangleNumber(0, 10), 4);
    QCOMPARE(mesh.triangleNumber(0, 11), 7);
}

// The edits are not finalized by hand between them: the second record holds
// its own removal only, so undoing both gives the cube back once.
void TestMeshEdit::stackedEditsRecordOnlyTheirOwnRemovals()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QVector<QVector3D> before = presentCorners(mesh);
    QVector<SimpleVertexBackup*> stack;
    mesh.switchToNewElement();
    mesh.removeTriangle(TriangleRef(0, 4));
    mesh.backupToSimpleVertex(&stack);
    // The backup has already compacted the element and emptied its removal list. If the list
    // stayed filled, the next record would contain triangle 4 as well, and two undos would add it
    // twice.
    QCOMPARE(mesh.elements[0]->triangleSlots(), 11);
    QVERIFY(mesh.elements[0]->_m_removedTris.isEmpty());
    mesh.switchToNewElement();
    mesh.removeTriangle(TriangleRef(0, 0));
    mesh.backupToSimpleVertex(&stack);
    // Three indices are one triangle, the second edit's own.
    QCOMPARE(stack[1]->vertexIndices[0]->size(), 3);
    QVERIFY(mesh.restoreFromSimpleVertex(&stack));
    QVERIFY(mesh.restoreFromSimpleVertex(&stack));
    QVector<QVector3D> after = presentCorners(mesh);
    sortCorners(before);
    sortCorners(after);
    QCOMPARE(after, before);
}

// More numbers than the element has room for: the numbering goes off for
// the whole mesh rather than name triangles twice.
void TestMeshEdit::numbersBeyondTheCountDropNumbering()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    mesh.startTriangleNumbering();
    QVector<SimpleVertexBackup*> stack;
    // Makes element 1 exist, so that the range in the handmade record below fits the mesh.
    mesh.switchToNewElement();
    // Built by hand, because the record claims a removal that never took place: element 0 still
    // has its 12 triangles and all of its numbers.
    auto* record = new SimpleVertexBackup;
    record->firstAddedElement = 1;
    record->elementCount = 2;
    record->vertexIndices.append(new QVector<int>{0, 1, 2});
    record->numbers.append(new QVector<int>{4});
    stack.append(record);
    QVERIFY(mesh.restoreFromSimpleVertex(&stack)); // 12 ids + 1 restored exceeds the count
    QVERIFY(!mesh.numbering);
    QCOMPARE(mesh.triangleNumber(0, 0), -1);
    QVERIFY(!mesh.elements[0]->_m_triIdOn);
}

void TestMeshEdit::triangleNumbers()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QCOMPARE(mesh.triangleNumber(0, 0), -1); // numbering off
    mesh.switchToNewElement();
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(3, 0, 0), 1));
    mesh.startTriangleNumbering();
    // Numbers run on across elements: the 12 triangles of element 0 take 0..11, so triangle 2 of
    // element 1 is 12 + 2.
    QCOMPARE(mesh.triangleNumber(1, 2), 14);
    // A slot past the end, a missing element and a negative element all give -1 instead of an
    // invalid read.
    QCOMPARE(mesh.triangleNumber(1, 12), -1);
    QCOMPARE(mesh.triangleNumber(2, 0), -1);
    QCOMPARE(mesh.triangleNumber(-1, 0), -1);
    mesh.clearTriangleNumbering();
    QCOMPARE(mesh.triangleNumber(1, 2), -1);
}

void TestMeshEdit::numberIndexInvertsNumbering()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    mesh.startTriangleNumbering();
    // Takes out number 1, so numbers 2..11 move down to slots 1..10 when the element is compacted.
    mesh.removeTriangle(TriangleRef(0, 1));
    mesh.finalizeVertices();
    std::vector<std::vector<int>*> index;
    mesh.buildNumberIndex(&index);
    QCOMPARE(index.size(), size_t(1));
    // The index has an entry for each number given out, including the removed one: the number is
    // the position, the current slot the value.
    QCOMPARE(index[0]->size(), size_t(12));
    QCOMPARE((*index[0])[0], 0);
    // A removed number reads 0, the same as the triangle in slot 0, so the entry alone does not
    // tell the two apart.
    QCOMPARE((*index[0])[1], 0); // gone
    QCOMPARE((*index[0])[2], 1);
    QCOMPARE((*index[0])[11], 10);
    // The lists are allocated by buildNumberIndex and belong to the caller.
    delete index[0];

    // 99 does not fit an index of 12 entries and has to end in an exception, not in a write past
    // the list.
    mesh.elements[0]->_m_triIds[0] = 99;
    std::vector<std::vector<int>*> broken;
    QVERIFY_EXCEPTION_THROWN(mesh.buildNumberIndex(&broken), std::out_of_range);
    // Lists made before the exception are still the caller's to delete.
    for (auto* list : broken)
        delete list;
}

void TestMeshEdit::restoredIndexOutOfRangeStaysOut()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QVector<SimpleVertexBackup*> stack;
    mesh.switchToNewElement();
    mesh.removeTriangle(TriangleRef(0, 0));
    mesh.backupToSimpleVertex(&stack);
    (*stack[0]->vertexIndices[0])[1] = 500;
    mesh.finalizeVertices();
    // The cube has 8 vertices, and the warning names that count and the index that does not fit.
    // One bad corner keeps the whole triangle out, so 11 remain.
    QTest::ignoreMessage(QtWarningMsg, "Error!restoreFromSimpleVertex 8 500");
    QVERIFY(mesh.restoreFromSimpleVertex(&stack));
    QCOMPARE(mesh.triangleCount(), qint64(11));
}

void TestMeshEdit::clearBackupStackDestroysRecords()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 1));
    QVector<SimpleVertexBackup*> stack;
    for (int i = 0; i < 3; ++i) {
        mesh.switchToNewElement();
        mesh.backupToSimpleVertex(&stack);
    }
    // Only the stack is passed, not the mesh: the records go without any edit being undone.
    clearBackupStack(&stack);
    QVERIFY(stack.isEmpty());
}

// A batch large enough to be shared out to threads, over two numbered
// elements, out of order and with one triangle listed twice: the same words,
// lists and undo record as one removal after the other.
void TestMeshEdit::batchRemovalLeavesWhatSingleRemovalsLeave()
{
    // Two meshes built alike: one takes the removals singly, the other as a batch.
    ElementMesh meshes[2];
    for (ElementMesh& mesh : meshes) {
        MeshGenerators::addTo(mesh, MeshGenerators::sphere(5, 300, 300));
        mesh.switchToNewElement();
        MeshGenerators::addTo(mesh, MeshGenerators::sphere(2, 100, 100, QVector3D(20, 0, 0)));
        mesh.startTriangleNumbering();
        mesh.switchToNewElement();
    }
    std::vector<TriangleRef> refs;
    // Runs from the last slot down in steps of two, so the batch arrives in descending order, with
    // entries for element 1 mixed in towards the end.
    for (int t = meshes[0].elements[0]->triangleSlots() - 1; t >= 0; t -= 2) {
        refs.emplace_back(0, t);
        if (t % 6 == 1 && t < meshes[0].elements[1]->triangleSlots())
            refs.emplace_back(1, t);
    }
    refs.push_back(refs[refs.size() / 2]);
    QVERIFY(refs.size() > 80000);
    for (const TriangleRef& ref : refs)
        meshes[0].removeTriangle(ref);
    meshes[1].removeTriangles(refs);
    // Compared before the backup, which compacts the elements and empties the removal lists. The
    // third element is the empty one opened for the edit.
    for (int e = 0; e < 3; ++e) {
        const MeshElement* single = meshes[0].elements[e];
        const MeshElement* batch = meshes[1].elements[e];
        QVERIFY(single->_m_indexDat == batch->_m_indexDat);
        QVERIFY(single->_m_removedTris == batch->_m_removedTris);
        QVERIFY(single->_m_removedTriIds == batch->_m_removedTriIds);
    }
    QVector<SimpleVertexBackup*> stacks[2];
    for (int m = 0; m < 2; ++m)
        meshes[m].backupToSimpleVertex(&stacks[m]);
    for (int e = 0; e < 3; ++e) {
        QVERIFY(*stacks[0][0]->vertexIndices[e] == *stacks[1][0]->vertexIndices[e]);
        QVERIFY(*stacks[0][0]->numbers[e] == *stacks[1][0]->numbers[e]);
    }
    const auto ofFirst = std::count_if(refs.begin(), refs.end(), [](const TriangleRef& r) { return r.element == 0; });
    // Counts entries, not distinct triangles: a triangle listed twice is recorded twice, as six
    // indices.
    QCOMPARE(stacks[1][0]->vertexIndices[0]->size(), 3 * int(ofFirst));
    QVERIFY(presentCorners(meshes[0]) == presentCorners(meshes[1]));
    for (QVector<SimpleVertexBackup*>& stack : stacks)
        clearBackupStack(&stack);
}

QTEST_APPLESS_MAIN(TestMeshEdit)
#include "tst_MeshEdit.moc"
