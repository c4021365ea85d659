#include "scene/maininst_subnode.h"

#include "scene/InstObjectColors.h"
#include "scene/RenderInstInterface.h"
#include "scene/SceneMatrix.h"

maininst_subnode::maininst_subnode(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& type, unsigned flags)
    : inst_node(std::move(mesh), "inner_main", flags)
{
    type_name = type;
    colors[0] = InstObjectColors::SUPPORT_NORMAL;
    colors[1] = InstObjectColors::SUPPORT_SELECT;
}

std::shared_ptr<maininst_subnode> maininst_subnode::clone() const
{
    return std::make_shared<maininst_subnode>(*this);
}

void maininst_subnode::set_transform(const trimesh::Vec<3, float>& p, const trimesh::Vec<3, float>& s,
                                     const trimesh::Vec<4, float>& q, const trimesh::Vec<3, float>&)
{
    SceneMatrix::translate_rotate_scale(p, q, s, local_matrix);
    follow_host_(nodeverts.matrix);
}

bool maininst_subnode::render(RenderInstInterface* r)
{
    return r->render_node(*this);
}
