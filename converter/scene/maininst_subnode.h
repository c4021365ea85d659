#pragma once
// A further mesh of a model instance (hollowing, text); placed relative to
// the instance's main node so that it follows every move of the model.

#include "scene/inst_node.h"

class maininst_subnode : public inst_node
{
public:
    // The mesh object's file name becomes "inner_main".
    maininst_subnode(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& type, unsigned flags);
    maininst_subnode(const maininst_subnode& other) = default;
    ~maininst_subnode() override = default;

    std::shared_ptr<maininst_subnode> clone() const;

    // T(p) * R * S without centring; the mirror is ignored.
    void set_transform(const trimesh::Vec<3, float>& wpos, const trimesh::Vec<3, float>& wscale,
                       const trimesh::Vec<4, float>& wquater, const trimesh::Vec<3, float>& mirror) override;
    bool render(RenderInstInterface* r) override;
};
