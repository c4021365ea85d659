#pragma once

#include <vector>

// One undirected edge of a MeshTopology: per triangle that uses it, the
// triangle and its corner off the edge. One entry is a border edge, more than
// two a non-manifold one; the topology records both without judging.
struct EdgeRecord
{
    std::vector<int> opposite;
    std::vector<int> triangles;
    bool mark = false; // free for the users' edge walks
};
