#pragma once
// Readers of the mesh formats known only to reading by path: 3DS, VVD, RAY
// and SM. Each gets the stream at the start of the file.

#include <cstdio>

namespace trimesh {

class TriMesh;

class OtherFormatReaders {
public:
    static bool read_3ds(std::FILE* f, TriMesh* mesh);
    static bool read_vvd(std::FILE* f, TriMesh* mesh);
    static bool read_ray(std::FILE* f, TriMesh* mesh);
    static bool read_sm(std::FILE* f, TriMesh* mesh);
};

} // namespace trimesh
