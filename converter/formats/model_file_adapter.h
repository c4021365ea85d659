#pragma once
// What the mesh file adapters share: the stream and the two callbacks, and
// the forwarding to the format's read and write functions.

#include "formats/model_file_interface.h"

#include <cstdio>

class model_file_adapter : public model_file_interface {
public:
    ~model_file_adapter() override;
    bool open_filemem(void* buffer, uint64_t size, const char* mode) override;
    bool open_file(const std::string& path, int mode) override;
    trimesh::TriMesh* read() override;
    bool write(trimesh::TriMesh* mesh) override;
    void close_file() override;
    void set_progress_callback(StatusFunc* status) override { status_func = status; }
    void set_progress_cancel(CancelFunc* cancel) override { cancel_func = cancel; }

protected:
    virtual bool read_stream(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel) = 0;
    virtual bool write_stream(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel) = 0;

    std::FILE* stream = nullptr;
    StatusFunc* status_func = nullptr;
    CancelFunc* cancel_func = nullptr;
};
