/*
 * Sets up support nodes, places them and supplies their tool records. Both mesh constructors apply
 * the support colours, and set_transform rebuilds the local matrix before passing on to the
 * host-following step. The tool record is created on first request and then cached.
 */
#include "scene/support_node.h"

#include "scene/InstObjectColors.h"
#include "scene/RenderInstInterface.h"
#include "scene/SceneMatrix.h"
#include "scene/tool_suppnode_info.h"

support_node::support_node(std::shared_ptr<mesh_object> mesh)
{
    pick_id = next_pick_id_();
    meshobj = std::move(mesh);
    wpos = trimesh::Vec<3, float>();
    mirror = wscale = trimesh::Vec<3, float>(1.0f, 1.0f, 1.0f);
    wquater = basequater = trimesh::Vec<4, float>(0.0f, 0.0f, 0.0f, 1.0f);
    SceneMatrix::identity(local_matrix);
    SceneMatrix::identity(host_invmatrix);
    SceneMatrix::identity(nodeverts.matrix);
    nodeverts.bbox = meshobj->bbox;
    colors[0] = InstObjectColors::SUPPORT_NORMAL;
    colors[1] = InstObjectColors::SUPPORT_SELECT;
    // An invalid box has no usable centre, so the origin is used instead.
    const trimesh::Vec<3, float> c = meshobj->bbox.valid ? meshobj->bbox.center() : trimesh::Vec<3, float>();
    // Elements 12 to 14 hold the translation. A box centred at (1, 2, 3) gives 1, 2, 3 there, as
    // wpos is still zero.
    for (int i = 0; i < 3; ++i) local_matrix[12 + i] = c[i] + wpos[i];
    set_visiable(true);
    alpha = 1.0f;
}

support_node::support_node(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& type, unsigned flags)
    : inst_node(std::move(mesh), "inner_support", flags)
{
    type_name = type;
    // Set after the base constructor has run, so the support colours win.
    colors[0] = InstObjectColors::SUPPORT_NORMAL;
    colors[1] = InstObjectColors::SUPPORT_SELECT;
}

std::shared_ptr<support_node> support_node::clone() const
{
    return std::make_shared<support_node>(*this);
}

void support_node::set_transform(const trimesh::Vec<3, float>& p, const trimesh::Vec<3, float>& s,
                                 const trimesh::Vec<4, float>& q, const trimesh::Vec<3, float>&)
{
    SceneMatrix::translate_rotate_scale(p, q, s, local_matrix);
    follow_host_(nodeverts.matrix);
}

std::shared_ptr<tool_node_info> support_node::adopt_record_(std::shared_ptr<tool_node_info> record)
{
    toolnode_info = std::move(record);
    toolnode_info->main_id = instance_main_id_();
    // The texts are copied once; a later rename of the node does not reach a cached record.
    toolnode_info->type_name = type_name;
    toolnode_info->name = name;
    return toolnode_info;
}

std::shared_ptr<tool_node_info> support_node::get_toolnode_info()
{
    if (toolnode_info) return toolnode_info;
    return adopt_record_(std::make_shared<tool_suppnode_info>());
}

trimesh::Vec<4, float> support_node::fresh_color(const trimesh::Vec<3, float>& point, bool hide_low)
{
    // The limit is strict: with hide_low, a point at z = -1.5 hides the support and one at z = -1
    // does not.
    const bool hide = hide_low && name.find("top") == std::string::npos && point[2] < -1.0f;
    // Both branches set alpha and visibility, so a hidden support comes back once the condition no
    // longer holds.
    alpha = hide ? 0.002f : 1.0f;
    set_visiable(!hide);
    return inst_node::fresh_color(point, hide_low);
}

bool support_node::render(RenderInstInterface* r)
{
    return r->render_node(*this);
}
