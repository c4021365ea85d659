#include "scene/Triangle3D.h"

#include <utility>

namespace {

using vec3 = trimesh::Vec<3, float>;

constexpr double kCornerSnap2 = 1e-4;

vec3 affine_point(const vec3& p, const float* m)
{
    return vec3(m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);
}

vec3 edge_direction(const vec3& from, const vec3& to)
{
    vec3 d = to - from;
    if (trimesh::len(d) == 0.0f) return vec3(0.0f, 0.0f, 1.0f);
    return trimesh::normalize(d);
}

} // namespace

Triangle3D Triangle3D::Transform(Triangle3D* source, const float* m, bool keep_winding)
{
    Triangle3D out;
    for (int i = 0; i < 3; ++i) out.verts[i] = affine_point(source->verts[i], m);
    if (!keep_winding) {
        std::swap(out.verts[1], out.verts[2]);
        out.normal = -out.normal;
    }
    return out;
}

trimesh::Vec<3, float> Triangle3D::closetToEdge(const trimesh::Vec<3, float>& p) const
{
    for (const vec3& corner : verts)
        if (double(trimesh::dist2(p, corner)) < kCornerSnap2) return corner;

    int best = -1;
    float best_d2 = 0.0f;
    for (int e = 0; e < 3; ++e) {
        const vec3& a = verts[e];
        const vec3 d = edge_direction(a, verts[(e + 1) % 3]);
        const float t = trimesh::dot(p - a, d);
        const float d2 = trimesh::dist2(a + t * d, p);
        if (best < 0 || d2 < best_d2) {
            best = e;
            best_d2 = d2;
        }
    }
    const vec3& a = verts[best];
    const vec3 d = edge_direction(a, verts[(best + 1) % 3]);
    return a + trimesh::dot(p - a, d) * d;
}
