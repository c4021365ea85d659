#pragma once
// Mesh file adapter for OFF; the callbacks are passed on and never called.

#include "driver/DynamicCreate.h"
#include "formats/model_file_adapter.h"

class off_file_base : public model_file_adapter, public DynamicCreate<off_file_base> {
protected:
    bool read_stream(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel) override;
    bool write_stream(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel) override;
};
