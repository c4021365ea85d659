// PLY: every encoding read, binary little-endian written.

#include "formats/mesh_file_io.h"

#include "formats/PlyReader.h"
#include "formats/PlyWriter.h"
#include "trimesh/TriMesh.h"

bool read_ply(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc*, CancelFunc*)
{
    return PlyReader(f, *mesh).read();
}

bool write_ply(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc*, CancelFunc*)
{
    return PlyWriter(*mesh, PlyWriter::Options()).write(f);
}
