/*
 * Lays the triangles and the positions of separate elements out as two continuous number ranges.
 * The constructor turns the element sizes into two tables of running starts, each opening with 0
 * and ending with the total; every read then finds the element by binary search and subtracts its
 * start. After construction the methods only read.
 */
#include "geometry/MeshSlotWalk.h"

#include <algorithm>

#include "core/MeshElement.h"

MeshSlotWalk::MeshSlotWalk(ElementMesh* mesh)
    : walk_(mesh)
{
    firstOfElement_.push_back(0);
    firstPointOfElement_.push_back(0);
    for (const MeshElement* element : walk_.elements) {
        firstOfElement_.push_back(firstOfElement_.back() + size_t(element->triangleSlots()));
        firstPointOfElement_.push_back(firstPointOfElement_.back() + size_t(element->vertexCount()) + 1);
    }
}

size_t MeshSlotWalk::elementOf_(size_t slot) const
{
    // Lands on the last start not above slot, which passes over empty elements: with starts 0, 4,
    // 4, 10, slot 4 gives 3 - 1 = element 2. The slot must be below slotCount().
    return size_t(std::upper_bound(firstOfElement_.begin(), firstOfElement_.end(), slot) - firstOfElement_.begin()) - 1;
}

bool MeshSlotWalk::live(size_t slot) const
{
    const size_t e = elementOf_(slot);
    const MeshElement* element = walk_.elements[int(e)];
    const uint32_t firstWord = element->_m_indexDat.at(int(3 * (slot - firstOfElement_[e])));
    return (firstWord >> 28) != (MeshElement::removedFlag >> 28);
}

void MeshSlotWalk::corners(size_t slot, QVector3D* out) const
{
    const size_t e = elementOf_(slot);
    const MeshElement* element = walk_.elements[int(e)];
    element->triangle(int(slot - firstOfElement_[e]), out, nullptr, nullptr);
}

QVector3D MeshSlotWalk::point(size_t index) const
{
    const size_t e =
        size_t(std::upper_bound(firstPointOfElement_.begin(), firstPointOfElement_.end(), index) - firstPointOfElement_.begin()) - 1;
    const MeshElement* element = walk_.elements[int(e)];
    const size_t local = index - firstPointOfElement_[e];
    return local < size_t(element->vertexCount()) ? element->_m_vertexDat.at(int(local)) : QVector3D();
}

void MeshSlotWalk::cornerPoints(size_t slot, uint32_t* out) const
{
    const size_t e = elementOf_(slot);
    const MeshElement* element = walk_.elements[int(e)];
    const size_t vertices = size_t(element->vertexCount());
    for (int k = 0; k < 3; ++k) {
        const size_t vertex = element->_m_indexDat.at(int(3 * (slot - firstOfElement_[e])) + k) & MeshElement::vertexMask;
        // An index beyond the stored positions is cut to the origin entry: with 5 vertices, 9
        // becomes 5.
        out[k] = uint32_t(firstPointOfElement_[e] + std::min(vertex, vertices));
    }
}
