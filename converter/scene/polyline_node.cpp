#include "scene/polyline_node.h"

#include "scene/RenderPolyLineInterface.h"
#include "scene/SceneMatrix.h"

polyline_node::polyline_node(std::shared_ptr<polyline_object::Points> points, bool uniform)
    : object(std::make_shared<polyline_object>(std::move(points), uniform))
{
    reset_matrix(matrices[0]);
    reset_matrix(matrices[1]);
    set_visiable(true);
}

bool polyline_node::render(RenderPolyLineInterface* r)
{
    return r->render_polyline(*this);
}

void polyline_node::update_points(std::shared_ptr<polyline_object::Points> points, bool uniform)
{
    object = std::make_shared<polyline_object>(std::move(points), uniform);
    reset_matrix(matrices[0]);
    reset_matrix(matrices[1]);
}

void polyline_node::qdebug_points(bool write, std::ostream& out) const
{
    if (!write) return;
    const polyline_object::Points& points = *object->points;
    out << "polyline_node: count = " << points.size() << "\n";
    for (const trimesh::Vec<3, float>& p : points)
        out << "point(" << double(p[0]) << "," << double(p[1]) << "," << double(p[2]) << ")\n";
    out << "polyline_node: end";
}

void polyline_node::reset_matrix(float* m)
{
    SceneMatrix::identity(m);
}
