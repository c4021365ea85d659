#pragma once
// Vertex welding: points at exactly the same position become one vertex
// and the triangles are re-indexed. Sorting instead of hashing keeps equal
// positions (0 and -0 included) together.

#include "trimesh/TriMesh.h"

#include <cstdint>
#include <vector>

struct Vertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t index = 0;  // position in the list the record was made from

    // Ordered by x, then y, then z; the index takes no part.
    bool operator<(const Vertex& o) const
    {
        if (x != o.x) return x < o.x;
        if (y != o.y) return y < o.y;
        return z < o.z;
    }
    bool same_position(const Vertex& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Sorts in place, splitting into halves on up to about `threads` threads.
void parallel_sort(std::vector<Vertex>::iterator first, std::vector<Vertex>::iterator last, int threads);

namespace deduplicate_verts_funcs {

trimesh::TriMesh* convert_trimesh(const std::vector<float>& verts, const std::vector<int>& indices);
// The soup is three records per triangle; null when fewer than three
// distinct positions remain. The list keeps the distinct positions, sorted.
trimesh::TriMesh* deduplicate_vertexs(std::vector<Vertex>& soup);
void deduplicate_trimesh(trimesh::TriMesh* mesh);
bool deduplicate_mesh_verts(std::vector<float>& verts, std::vector<int>& indices, trimesh::TriMesh* mesh = nullptr);

} // namespace deduplicate_verts_funcs
