#pragma once
// Turns a polygon's vertex indices into triangles of a mesh.

#include <cstdio>
#include <vector>

namespace trimesh { class TriMesh; }

class PolygonFaces {
public:
    // Fewer than 3 corners give nothing; 4 corners are split along the
    // shorter diagonal; more corners give a fan. False, adding nothing, when
    // an index names no vertex of the mesh.
    [[nodiscard]] static bool append(trimesh::TriMesh& mesh, const std::vector<int>& corners);
    // Reads `count` blank-separated indices from a text stream and appends
    // that polygon; false when one cannot be read or names no vertex.
    [[nodiscard]] static bool append_scanned(std::FILE* f, int count, trimesh::TriMesh& mesh);
    // A mesh without faces gets them from its strips, or else its grid.
    static void need_faces(trimesh::TriMesh& mesh);
};
