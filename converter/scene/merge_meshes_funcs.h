#pragma once
// Appending the vertices and faces of several meshes into one mesh or into
// flat arrays.

#include "scene/mesh_triverts_constptr.h"
#include "trimesh/TriMesh.h"

#include <memory>

namespace merge_meshes_funcs {

// Into caller-sized arrays; the counts grow by what was copied.
bool pushToTriMesh(float* verts, long& vcount, int* faces, long& fcount, std::shared_ptr<trimesh::TriMesh> mesh);
// Appends and grows the mesh's stored box; the other per-vertex lists are
// not extended.
bool pushToTriMesh(std::shared_ptr<trimesh::TriMesh> mesh, const float* verts, long nverts, const int* faces,
                   long nfaces, bool keep_winding);
bool pushToTriMesh(std::shared_ptr<trimesh::TriMesh> mesh, mesh_triverts_constptr view);

} // namespace merge_meshes_funcs
