#pragma once
// Reading and writing triangle meshes on an open stdio stream. The caller
// opens and closes the stream. STL and OBJ report progress and poll for
// cancel; OFF and PLY take the callbacks and ignore them. Readers append to
// what the mesh already holds.

#include <cstdio>

namespace trimesh { class TriMesh; }
class StatusFunc;
class CancelFunc;

extern "C" {
[[nodiscard]] bool read_stl(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel);
[[nodiscard]] bool read_obj(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel);
[[nodiscard]] bool read_off(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel);
[[nodiscard]] bool read_ply(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel);
[[nodiscard]] bool write_stl(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel);
[[nodiscard]] bool write_obj(trimesh::TriMesh* mesh, std::FILE* f, bool write_norm, StatusFunc* status,
               CancelFunc* cancel);
[[nodiscard]] bool write_off(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel);
[[nodiscard]] bool write_ply(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel);
}
