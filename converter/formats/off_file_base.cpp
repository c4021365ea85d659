#include "formats/off_file_base.h"

#include "formats/mesh_file_io.h"

bool off_file_base::read_stream(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel)
{
    return read_off(f, mesh, status, cancel);
}

bool off_file_base::write_stream(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel)
{
    return write_off(mesh, f, status, cancel);
}
