// The in-place edit protocol of ElementMesh: edits flag removed triangles and
// add triangles only to elements they open themselves, so an undo record needs
// just the removed corners and the range of added elements.
#include "core/CoreLog.h"
#include "core/ElementMesh.h"

#include "core/MeshElement.h"
#include "core/ParallelParts.h"
#include "core/SimpleVertexBackup.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Triangles a thread is worth starting for.
const long long kTrianglesPerPart = 1 << 16;

// work(begin, end) over stretches of [0, count), on several threads where
// the count is worth it.
void inStretches(long long count, const std::function<void(long long begin, long long end)>& work)
{
    const int parts = ParallelParts::partsFor(count, kTrianglesPerPart);
    ParallelParts::run(parts, [&](int part) {
        work(ParallelParts::partBegin(count, parts, part), ParallelParts::partBegin(count, parts, part + 1));
    });
}

} // namespace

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

void ElementMesh::removeTriangles(const std::vector<TriangleRef>& refs)
{
    // A corner still waiting for its vertex in another element gives its
    // entry up when removed, at a place the removals before it decide: such
    // a mesh is edited one removal after the other.
    const bool crossCornersPending = std::any_of(elements.cbegin(), elements.cend(), [](const MeshElement* element) {
        return !element->_m_crossElement.isEmpty();
    });
    if (crossCornersPending || qint64(refs.size()) < kTrianglesPerPart) {
        for (const TriangleRef& ref : refs)
            removeTriangle(ref);
        return;
    }
    // The lists of removed triangles grow in the given order, as single
    // removals leave them; the flags do not depend on the order and are set
    // on the threads.
    std::vector<uint32_t*> words(size_t(elements.size()));
    for (int e = 0; e < elements.size(); ++e)
        words[size_t(e)] = elements[e]->_m_indexDat.data();
    for (const TriangleRef& ref : refs) {
        MeshElement* element = elements.at(ref.element);
        element->_m_removedTris.append(ref.triangle);
        if (element->_m_triIdOn)
            element->_m_removedTriIds.append(ref.triangle < element->_m_triIds.size()
                                                 ? element->_m_triIds.at(ref.triangle)
                                                 : -1);
    }
    inStretches(qint64(refs.size()), [&](long long begin, long long end) {
        for (long long i = begin; i < end; ++i) {
            const TriangleRef& ref = refs[size_t(i)];
            uint32_t* corner = words[size_t(ref.element)] + 3 * size_t(ref.triangle);
            for (int k = 0; k < 3; ++k) {
                // A triangle listed twice can be flagged by two threads at
                // once: both store the same word.
                const uint32_t word = __atomic_load_n(corner + k, __ATOMIC_RELAXED);
                __atomic_store_n(corner + k, (word & MeshElement::vertexMask) | MeshElement::removedFlag,
                                 __ATOMIC_RELAXED);
            }
        }
    });
}

void ElementMesh::backupToSimpleVertex(QVector<SimpleVertexBackup*>* stack)
{
    auto* record = new SimpleVertexBackup;
    record->firstAddedElement = editFirstElement;
    record->elementCount = elements.size();
    for (const MeshElement* element : elements) {
        // A large edit removes hundreds of thousands: read on the threads.
        const int removedCount = element->_m_removedTris.size();
        auto* corners = new QVector<int>(3 * removedCount);
        const int* removed = element->_m_removedTris.constData();
        const uint32_t* words = element->_m_indexDat.constData();
        int* out = corners->data();
        inStretches(removedCount, [&](long long begin, long long end) {
            for (long long i = begin; i < end; ++i)
                for (int k = 0; k < 3; ++k)
                    out[3 * i + k] = int(words[3 * size_t(removed[i]) + size_t(k)] & MeshElement::vertexMask);
        });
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
