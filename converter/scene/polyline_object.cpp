#include "scene/polyline_object.h"

#include "scene/SceneMatrix.h"

polyline_object::polyline_object(std::shared_ptr<Points> pts, bool uniform)
    : points(std::move(pts))
{
    const std::size_t n = points->size();
    indices.reserve(n);
    values.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        indices.push_back(int(i));
        values.push_back(uniform ? 1.0f : float(i) / float(n));
    }
    SceneMatrix::identity(matrix);
}

polyline_object::~polyline_object()
{
    if (gl_created && delOpt_func) delOpt_func(*this);
}

polyline_verts_constptr polyline_object::getVerts() const
{
    polyline_verts_constptr view;
    view.verts = points->empty() ? nullptr : &(*points)[0][0];
    view.nverts = int32_t(points->size());
    view.indices = indices.data();
    view.values = values.data();
    return view;
}

bool polyline_object::create_gl_resource(std::function<bool(polyline_object&)> f)
{
    return f(*this);
}

bool polyline_object::render(std::function<bool(const polyline_object&)> f) const
{
    return f(*this);
}

bool polyline_object::set_delOpt_Func(std::function<bool(polyline_object&)> f)
{
    delOpt_func = std::move(f);
    return bool(delOpt_func);
}
