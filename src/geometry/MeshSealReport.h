#pragma once

#include <array>
#include <vector>

class ElementMesh;

// How the live triangles of a mesh close up when their corners are welded by
// equal coordinates: edges used by one triangle only (open), by more than two
// (non-manifold), and edges two neighbours run the same way (misoriented).
// A mesh with none of them bounds a solid a boolean can take.
struct MeshSealReport
{
    int open = 0;
    int nonManifold = 0;
    int misoriented = 0;
    int triangles = 0;
    // Enclosed volume by the divergence theorem, positive for a solid whose
    // triangles face out; only meaningful when sealed.
    double volume = 0.0;

    bool sealed() const { return open == 0 && nonManifold == 0 && misoriented == 0; }
    int faults() const { return open + nonManifold + misoriented; }

    static MeshSealReport of(ElementMesh* mesh);
    // The same count on triangles of corner indices, one index a point (no
    // volume: the points are not given).
    static MeshSealReport ofIndexed(const std::vector<std::array<int, 3>>& triangles);
};
