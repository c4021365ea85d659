#pragma once
// A support piece of a model instance; it keeps its placement relative to
// the instance's main node from the moment it was attached.

#include "scene/inst_node.h"

class support_node : public inst_node
{
public:
    explicit support_node(std::shared_ptr<mesh_object> mesh);
    // The mesh object's file name becomes "inner_support".
    support_node(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& type, unsigned flags);
    support_node(const support_node& other) = default;
    ~support_node() override = default;

    std::shared_ptr<support_node> clone() const;

    // T(p) * R * S without centring; the mirror is not used.
    void set_transform(const trimesh::Vec<3, float>& wpos, const trimesh::Vec<3, float>& wscale,
                       const trimesh::Vec<4, float>& wquater, const trimesh::Vec<3, float>& mirror) override;
    std::shared_ptr<tool_node_info> get_toolnode_info() override;
    // With hide_low, supports other than "top" pieces below z = -1 fade out.
    trimesh::Vec<4, float> fresh_color(const trimesh::Vec<3, float>& point, bool hide_low) override;
    bool render(RenderInstInterface* r) override;

protected:
    // Stores the record and fills it from the node and its instance.
    std::shared_ptr<tool_node_info> adopt_record_(std::shared_ptr<tool_node_info> record);
};
