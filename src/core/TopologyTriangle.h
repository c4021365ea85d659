#pragma once

#include "core/TriangleRef.h"

// One triangle of a MeshTopology: where it came from in the mesh ((-1, -1)
// for triangles a tool added) and its three vertex indices in source winding.
struct TopologyTriangle
{
    TriangleRef source{-1, -1};
    int v[3] = {0, 0, 0};
    bool mark = false; // free for the users' graph walks
};
