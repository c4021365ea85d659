#pragma once
// One polyline's points (shared with the caller) with the per-point arrays
// and the GPU record a renderer needs.

#include "scene/gpu_resource.h"
#include "scene/polyline_verts_constptr.h"
#include "trimesh/TriMesh.h"

#include <functional>
#include <memory>
#include <vector>

class polyline_object
{
public:
    using Points = std::vector<trimesh::Vec<3, float>>;

    struct polyline_path_t
    {
        std::shared_ptr<Points> points;
        bool marked = false; // drawn red rather than blue
    };

    gpu_resource gpu;
    bool gl_created = false;
    std::function<bool(polyline_object&)> delOpt_func;
    std::shared_ptr<Points> points;
    std::vector<int> indices;
    std::vector<float> values; // 1 each when uniform, else i / n along the line
    float matrix[16];

    // points must not be null and must keep its size while the object uses it.
    polyline_object(std::shared_ptr<Points> points, bool uniform);
    polyline_object(const polyline_object&) = delete;
    polyline_object& operator=(const polyline_object&) = delete;
    virtual ~polyline_object();

    polyline_verts_constptr getVerts() const;
    bool create_gl_resource(std::function<bool(polyline_object&)> f);
    bool render(std::function<bool(const polyline_object&)> f) const;
    bool set_delOpt_Func(std::function<bool(polyline_object&)> f);
};
