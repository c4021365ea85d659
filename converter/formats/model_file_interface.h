#pragma once
// Reading and writing one mesh file format on a stdio stream, chosen by file
// suffix through the factory.

#include <cstdint>
#include <string>

namespace trimesh { class TriMesh; }
class StatusFunc;
class CancelFunc;

class model_file_interface {
public:
    virtual ~model_file_interface() = default;
    // A stream over the caller's buffer, which must outlive it.
    [[nodiscard]] virtual bool open_filemem(void* buffer, uint64_t size, const char* mode) = 0;
    // Mode 1 writes, every other mode reads.
    [[nodiscard]] virtual bool open_file(const std::string& path, int mode) = 0;
    // A new mesh owned by the caller, or null when the file did not read.
    virtual trimesh::TriMesh* read() = 0;
    [[nodiscard]] virtual bool write(trimesh::TriMesh* mesh) = 0;
    virtual void close_file() = 0;
    // The callbacks stay the caller's.
    virtual void set_progress_callback(StatusFunc* status) = 0;
    virtual void set_progress_cancel(CancelFunc* cancel) = 0;
};
