// The in-place edit protocol of ElementMesh: edits flag removed triangles and
// add triangles only to elements they open themselves, so an undo record needs
// just the removed corners and the range of added elements.
#include "core/CoreLog.h"
#include "core/ElementMesh.h"

#include "core/MeshElement.h"
#include "core/SimpleVertexBackup.h"

#include <stdexcept>

void ElementMesh::switchToNewElement()
{
    if (current && !keepVertexHash)
        current->releaseVertexHash();
    current = nullptr;
    currentElement();
    editFirstElement = elements.size() - 1;
}

void ElementMesh::removeTriangle(const TriangleRef& ref)
{
    elements[ref.element]->removeTriangle(ref.triangle);
}

void ElementMesh::backupToSimpleVertex(QVector<SimpleVertexBackup*>* stack)
{
    auto* record = new SimpleVertexBackup;
    record->firstAddedElement = editFirstElement;
    record->elementCount = elements.size();
    for (const MeshElement* element : elements) {
        auto* corners = new QVector<int>;
        corners->reserve(3 * element->_m_removedTris.size());
        for (int t : element->_m_removedTris)
            for (int k = 0; k < 3; ++k)
                corners->append(int(element->_m_indexDat[3 * t + k] & MeshElement::vertexMask));
        record->vertexIndices.append(corners);
        if (numbering)
            record->numbers.append(new QVector<int>(element->_m_removedTriIds));
    }
    stack->append(record);
    // The record holds the removed triangles now. Left flagged in the mesh,
    // the next edit's record would hold them too, and its undo would put
    // them back beside what replaced them.
    finalizeVertices();
}

void ElementMesh::restoreElement_(int c, const SimpleVertexBackup& record)
{
    MeshElement* element = elements[c];
    const QVector<int>& corners = *record.vertexIndices[c];
    const int vertexCount = element->vertexCount();
    int restored = 0;
    for (int t = 0; t + 2 < corners.size(); t += 3) {
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const int v = corners[t + k];
            if (v < 0 || v >= vertexCount) {
                qCWarning(coreLog) << "Error!restoreFromSimpleVertex" << vertexCount << v;
                valid = false;
            }
        }
        // A triangle naming no vertex of its element would send readers past
        // the vertex array: it stays out.
        if (!valid)
            continue;
        for (int k = 0; k < 3; ++k)
            element->_m_indexDat.append(uint32_t(corners[t + k]));
        ++restored;
    }
    if (!numbering || c >= record.numbers.size())
        return;
    const QVector<int>& ids = *record.numbers[c];
    if (restored != corners.size() / 3 || element->_m_triIds.size() + ids.size() > element->_m_triIdCount) {
        clearTriangleNumbering();
        return;
    }
    element->_m_triIds += ids;
}

void ElementMesh::deleteAddedElements_(const SimpleVertexBackup& record)
{
    const int first = record.firstAddedElement;
    if (first < 0 || first >= record.elementCount || first >= elements.size()) {
        qCWarning(coreLog) << "Error!!!! Do you forget switchToNewElement() before backupToSimpleVertex()?";
        return;
    }
    const int end = std::min(record.elementCount, elements.size());
    for (int e = first; e < end; ++e)
        deleteElement_(elements[e]);
    elements.remove(first, end - first);
}

bool ElementMesh::restoreFromSimpleVertex(QVector<SimpleVertexBackup*>* stack)
{
    if (stack->isEmpty())
        return false;
    SimpleVertexBackup* record = stack->last();
    const int shared = std::min(elements.size(), record->vertexIndices.size());
    for (int c = 0; c < shared; ++c)
        restoreElement_(c, *record);
    deleteAddedElements_(*record);
    stack->removeLast();
    delete record;
    current = elements.isEmpty() ? nullptr : elements.last();
    return true;
}

void ElementMesh::startTriangleNumbering()
{
    numbering = true;
    for (MeshElement* element : elements)
        element->startNumbering();
}

void ElementMesh::clearTriangleNumbering()
{
    numbering = false;
    for (MeshElement* element : elements)
        element->stopNumbering();
}

int ElementMesh::triangleNumber(int element, int triangle) const
{
    if (element < 0 || element >= elements.size())
        return -1;
    const MeshElement* e = elements[element];
    if (triangle < 0 || triangle >= e->_m_triIds.size())
        return -1;
    int number = e->_m_triIds[triangle];
    for (int before = 0; before < element; ++before)
        number += elements[before]->_m_triIdCount;
    return number;
}

void ElementMesh::buildNumberIndex(std::vector<std::vector<int>*>* out) const
{
    out->resize(size_t(elements.size()), nullptr);
    for (int i = 0; i < elements.size(); ++i) {
        const MeshElement* element = elements[i];
        auto* index = new std::vector<int>(size_t(std::max(element->_m_triIdCount, 0)), 0);
        (*out)[size_t(i)] = index;
        for (int j = 0; j < element->_m_triIds.size(); ++j) {
            const int number = element->_m_triIds[j];
            if (number < 0 || size_t(number) >= index->size())
                throw std::out_of_range("invalid vector subscript");
            (*index)[size_t(number)] = j;
        }
    }
}
