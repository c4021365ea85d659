#pragma once
// Mesh file adapter for PLY; written binary little-endian, with the range grid when the mesh has one.

#include "driver/DynamicCreate.h"
#include "formats/model_file_adapter.h"

class ply_file_base : public model_file_adapter, public DynamicCreate<ply_file_base> {
protected:
    bool read_stream(std::FILE* f, trimesh::TriMesh* mesh, StatusFunc* status, CancelFunc* cancel) override;
    bool write_stream(trimesh::TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel) override;
};
