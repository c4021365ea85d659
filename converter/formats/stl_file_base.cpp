#include "formats/stl_file_base.h"

#include "formats/mesh_file_io.h"

bool stl_file_base::read_stream(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel)
{
    return read_stl(f, mesh, status, cancel);
}

bool stl_file_base::write_stream(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel)
{
    return write_stl(mesh, f, status, cancel);
}
