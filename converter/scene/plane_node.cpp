#include "scene/plane_node.h"

#include "scene/RenderPlaneInterface.h"
#include "scene/SceneMatrix.h"

#include <Eigen/Geometry>

plane_node::plane_node(float w, float h)
    : width(w)
    , height(h)
{
    SceneMatrix::identity(matrix);
    set_visiable(true);
    set_pickable(false);
}

plane_node::~plane_node()
{
    if (gl_created && gpu.gpu_id != 0 && delOpt_func) delOpt_func(*this);
}

bool plane_node::render(RenderPlaneInterface* r)
{
    return r->render_node(*this);
}

void plane_node::update(trimesh::Vec<3, float>& normal, trimesh::Vec<3, float>& point, bool visible)
{
    SceneMatrix::identity(matrix);
    set_visiable(visible);
    if (verts.empty()) {
        const float w = width, h = height;
        // The texture repeats every 10 units.
        verts.push_back(VertexBlock{-w / 2, -h / 2, 0, -w / 20, -h / 20,
                                    w / 2, -h / 2, 0, w / 20, -h / 20,
                                    -w / 2, h / 2, 0, -w / 20, h / 20,
                                    w / 2, h / 2, 0, w / 20, h / 20});
    }

    Eigen::Vector3f n(normal[0], normal[1], normal[2]);
    if (n.squaredNorm() > 0.0f) n /= n.norm();
    const Eigen::Quaternionf q = Eigen::Quaternionf::FromTwoVectors(Eigen::Vector3f::UnitZ(), n);
    const Eigen::Matrix3f r = q.toRotationMatrix();
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) matrix[4 * c + row] = r(row, c);
    matrix[12] = point[0];
    matrix[13] = point[1];
    matrix[14] = point[2];
}

std::pair<const float*, uint32_t> plane_node::get_vertsptr() const
{
    if (verts.empty()) return {nullptr, 0u};
    return {verts[0].data(), uint32_t(4 * verts.size())};
}

bool plane_node::create_gl_resource(std::function<bool(plane_node&)> f)
{
    return f(*this);
}

bool plane_node::set_delOpt_Func(std::function<bool(plane_node&)> f)
{
    delOpt_func = std::move(f);
    return bool(delOpt_func);
}
