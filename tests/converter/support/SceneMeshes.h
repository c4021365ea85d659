#pragma once
// Small meshes with known boxes for the scene graph's tests.

#include "trimesh/TriMesh.h"

#include <memory>

// Axis-aligned box mesh from lo to hi: 8 corners, 12 outward faces, stored box set.
std::shared_ptr<trimesh::TriMesh> boxMesh(const trimesh::vec3& lo, const trimesh::vec3& hi);
// One triangle (0,0,0), (1,0,0), (0,1,0) shifted by offset, stored box set.
std::shared_ptr<trimesh::TriMesh> triangleMesh(const trimesh::vec3& offset = trimesh::vec3());
