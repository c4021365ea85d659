#include "formats/model_file_adapter.h"

#include "formats/dummy_cancel_func.h"
#include "formats/dummy_status_func.h"
#include "trimesh/TriMesh.h"

#include <memory>

// An adapter dropped while open would otherwise leak its stream.
model_file_adapter::~model_file_adapter()
{
    close_file();
}

bool model_file_adapter::open_filemem(void* buffer, uint64_t size, const char* mode)
{
    close_file();
    stream = fmemopen(buffer, size, mode);
    return stream != nullptr;
}

bool model_file_adapter::open_file(const std::string& path, int mode)
{
    close_file();
    stream = std::fopen(path.c_str(), mode == 1 ? "wb" : "rb");
    return stream != nullptr;
}

// Without a stream nothing is read; callbacks never set are replaced by the
// no-op ones.
trimesh::TriMesh* model_file_adapter::read()
{
    if (!stream) return nullptr;
    dummy_status_func no_status;
    dummy_cancel_func no_cancel;
    std::unique_ptr<trimesh::TriMesh> mesh(new trimesh::TriMesh);
    if (!read_stream(stream, mesh.get(), status_func ? status_func : &no_status,
                     cancel_func ? cancel_func : &no_cancel))
        return nullptr;
    return mesh.release();
}

bool model_file_adapter::write(trimesh::TriMesh* mesh)
{
    if (!stream || !mesh) return false;
    dummy_status_func no_status;
    dummy_cancel_func no_cancel;
    return write_stream(mesh, stream, status_func ? status_func : &no_status, cancel_func ? cancel_func : &no_cancel);
}

void model_file_adapter::close_file()
{
    if (stream) std::fclose(stream);
    stream = nullptr;
}
