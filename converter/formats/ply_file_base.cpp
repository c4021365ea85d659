#include "formats/ply_file_base.h"

#include "formats/mesh_file_io.h"

bool ply_file_base::read_stream(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel)
{
    return read_ply(f, mesh, status, cancel);
}

bool ply_file_base::write_stream(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel)
{
    return write_ply(mesh, f, status, cancel);
}
