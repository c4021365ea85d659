#pragma once
// Writers of the mesh formats known only to writing by path: RAY, SM, a
// C++ source file that rebuilds the mesh, and a COLLADA document.

#include <cstdio>
#include <string>

namespace trimesh {

class TriMesh;

class OtherFormatWriters {
public:
    static bool write_ray(TriMesh* mesh, std::FILE* f);
    static bool write_sm(TriMesh* mesh, std::FILE* f);
    static bool write_cc(TriMesh* mesh, std::FILE* f, const std::string& function_suffix,
                         bool write_norm, bool float_color);
    static bool write_dae(TriMesh* mesh, std::FILE* f);
};

} // namespace trimesh
