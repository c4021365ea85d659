#pragma once
// Mesh file adapter for STL: binary or ASCII read (told apart by content), binary written.

#include "driver/DynamicCreate.h"
#include "formats/model_file_adapter.h"

class stl_file_base : public model_file_adapter, public DynamicCreate<stl_file_base> {
protected:
    bool read_stream(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel) override;
    bool write_stream(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel) override;
};
