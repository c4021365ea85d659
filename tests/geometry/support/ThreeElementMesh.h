#pragma once

#include "core/ElementMesh.h"
#include "support/MeshGenerators.h"

// A triangle list spread over three elements of a mesh, with an empty one
// between the first two: the thirds share the vertices along their borders,
// each element its own copy of them.
inline void addInThreeElements(ElementMesh& m, const MeshGenerators::TriangleList& list)
{
    using MeshGenerators::TriangleList;
    const size_t third = (list.size() / 9) * 3;
    MeshGenerators::addTo(m, TriangleList(list.begin(), list.begin() + long(third)));
    m.switchToNewElement();
    m.switchToNewElement();
    MeshGenerators::addTo(m, TriangleList(list.begin() + long(third), list.begin() + long(2 * third)));
    m.switchToNewElement();
    MeshGenerators::addTo(m, TriangleList(list.begin() + long(2 * third), list.end()));
}
