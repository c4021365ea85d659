#pragma once

#include <QVector3D>

#include <cstddef>
#include <vector>

#include "core/MeshIterator.h"

class ElementMesh;

// The triangle slots of a mesh, all elements' one after the other as its
// walk gives them, read by number: threads can read any of them side by
// side while nothing changes the mesh. Only whole triangles have slots.
class MeshSlotWalk
{
public:
    explicit MeshSlotWalk(ElementMesh* mesh);

    size_t slotCount() const { return firstOfElement_.back(); }
    // False for a removed triangle's slot.
    bool live(size_t slot) const;
    void corners(size_t slot, QVector3D* out) const;

    // The stored positions of all elements, one after the other, each
    // element's followed by the origin, which a corner naming no stored
    // position reads.
    size_t pointCount() const { return firstPointOfElement_.back(); }
    QVector3D point(size_t index) const;
    // The points the corners of a slot read, as corners() gives them.
    void cornerPoints(size_t slot, uint32_t* out) const;

private:
    size_t elementOf_(size_t slot) const;

    const MeshIterator walk_;
    std::vector<size_t> firstOfElement_;
    std::vector<size_t> firstPointOfElement_;
};
