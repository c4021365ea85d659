#pragma once
// Mesh file adapter for Wavefront OBJ; normals are not written.

#include "driver/DynamicCreate.h"
#include "formats/model_file_adapter.h"

class obj_file_base : public model_file_adapter, public DynamicCreate<obj_file_base> {
protected:
    bool read_stream(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel) override;
    bool write_stream(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel) override;
};
