#pragma once
// Preview of a split: the source mesh with the faces being cut shown in a
// translucent red over the support colour.

#include "scene/inst_node.h"

#include <vector>

class split_dynamic_node : public inst_node
{
public:
    std::shared_ptr<trimesh::TriMesh> source_mesh; // never modified

    explicit split_dynamic_node(std::shared_ptr<trimesh::TriMesh> mesh);
    ~split_dynamic_node() override = default;

    // Recolours from the source mesh; an id outside the faces (or a face
    // with a vertex outside the vertices) throws std::out_of_range and
    // leaves the shown mesh as it was.
    void reset_faceids(std::vector<int>& face_ids);
};
