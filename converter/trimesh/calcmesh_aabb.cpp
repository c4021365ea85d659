/*
 * Computes the bounding box of packed points and can move the points in the same pass. The affine
 * route goes through split_over_tasks, which hands disjoint ranges of the array to range_box and
 * joins the partial boxes, so the tasks need no locks. The projective route works on the whole
 * array through Eigen matrices and starts no tasks. Both transforms overwrite the caller's points,
 * and the returned box is that of the moved points.
 */
#include "trimesh/calcmesh_aabb.h"

#include <Eigen/Core>

#include <algorithm>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace calc_aabb_funcs {

namespace {

using Box = trimesh::Box<3, float>;
constexpr int64_t kMinPointsPerTask = 1024;

// The system may report 0 hardware threads; one is always there.
int64_t hardware_threads()
{
    return std::max<int64_t>(1, int64_t(std::thread::hardware_concurrency()));
}

void affine(float* p, const float* m)
{
    // The inputs are copied first because p[0] is already overwritten when p[1] and p[2] are
    // computed from x.
    const float x = p[0], y = p[1], z = p[2];
    p[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    p[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    p[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// Box of points [first, last), each optionally transformed first.
Box range_box(float* verts, int64_t first, int64_t last, const float* matrix)
{
    Box box;
    for (int64_t i = first; i < last; ++i) {
        float* p = verts + 3 * i;
        if (matrix) affine(p, matrix);
        box += trimesh::point(p[0], p[1], p[2]);
    }
    return box;
}

// One task per hardware thread when each gets more than 1024 points; the
// calling thread takes the rest.
Box split_over_tasks(float* verts, int64_t n, const float* matrix)
{
    const int64_t h = hardware_threads();
    const int64_t chunk = n / h;
    // With 8 threads, 8192 points give a chunk of 1024 and stay on the calling thread; 10003
    // points give a chunk of 1250, so eight tasks run and 3 points are left for the last loop.
    if (chunk <= kMinPointsPerTask) return range_box(verts, 0, n, matrix);

    std::vector<std::future<Box>> tasks;
    tasks.reserve(std::size_t(h));
    for (int64_t t = 0; t < h; ++t)
        tasks.push_back(std::async(std::launch::async, range_box, verts, t * chunk, (t + 1) * chunk, matrix));
    Box result;
    for (int64_t t = 0; t < h; ++t) {
        const Box part = tasks[std::size_t(t)].get();
        if (t == 0) result = part;
        else result += part;
    }
    for (int64_t i = h * chunk; i < n; ++i) {
        float* p = verts + 3 * i;
        if (matrix) affine(p, matrix);
        result += trimesh::point(p[0], p[1], p[2]);
    }
    return result;
}

} // namespace

trimesh::Box<3, float> aabb_vertsptr(const float* verts, int64_t n)
{
    // Without a matrix the points are only read.
    return split_over_tasks(const_cast<float*>(verts), n, nullptr);
}

trimesh::Box<3, float> aabb_trimesh(const trimesh::TriMesh& mesh)
{
    // An empty vector has no first element whose address could be taken.
    if (mesh.vertices.empty()) return Box();
    return aabb_vertsptr(&mesh.vertices[0][0], int64_t(mesh.vertices.size()));
}

trimesh::Box<3, float> update_mesh_verts(float* verts, int64_t n, const float* matrix)
{
    return split_over_tasks(verts, n, matrix);
}

trimesh::Box<3, float> update_mesh_verts_eigen(float* verts, int64_t n, const float* matrix)
{
    Box box;
    // minCoeff and maxCoeff need at least one column, so empty input leaves with the default box.
    if (n <= 0) return box;
    const Eigen::Map<const Eigen::Matrix4f> m(matrix);
    Eigen::Map<Eigen::Matrix<float, 3, Eigen::Dynamic>> points(verts, 3, Eigen::Index(n));
    Eigen::Matrix<float, 4, Eigen::Dynamic> homogeneous(4, Eigen::Index(n));
    homogeneous.topRows<3>() = points;
    homogeneous.row(3).setOnes();
    const Eigen::Matrix<float, 4, Eigen::Dynamic> moved = m * homogeneous;
    // A moved point (2, 4, 6) with w = 2 is stored as (1, 2, 3).
    points = moved.topRows<3>().array().rowwise() / moved.row(3).array();

    const Eigen::Vector3f lo = points.rowwise().minCoeff();
    const Eigen::Vector3f hi = points.rowwise().maxCoeff();
    for (int k = 0; k < 3; ++k) {
        box.min[k] = std::min(lo[k], hi[k]);
        box.max[k] = std::max(lo[k], hi[k]);
    }
    box.valid = true;
    return box;
}

} // namespace calc_aabb_funcs
